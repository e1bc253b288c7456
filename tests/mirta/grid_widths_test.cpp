// Mirta's grids through the real window: each amount and balance column is wide enough for the
// widest whole number, each date and month column for its date, from the shipped catalog.
#include "tests/mirta/mirta_fixture.h"

#include "tests/support/grid_widths.h"

using testsupport::expectColumnsHold;
using testsupport::kWidestAmount;
using testsupport::kWidestDate;
using testsupport::kWidestMonth;
using testsupport::MirtaTest;
using testsupport::press;

namespace {

TEST_F(MirtaTest, EveryGridColumnHoldsTheWidestValueOfItsKind) {
    // The forecast grid as its tab shows it, reached by keys.
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("y01idE"));
    const QString& a = kWidestAmount;
    expectColumnsHold(*form->dg1D, {{"DT", kWidestDate}, {"UG", a}, {"NG", a}, {"HG", a}, {"ZG", a}, {"USG", a}});
    expectColumnsHold(*form->dg2M, {{"MM", kWidestMonth}, {"UMG", a}, {"NG", a}, {"HG", a}, {"ZG", a}});
    expectColumnsHold(*form->dg3Y, {{"MM", kWidestMonth}, {"YUG", a}, {"HG", a}, {"ZG", a}});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
