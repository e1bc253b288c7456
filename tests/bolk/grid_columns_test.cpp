// Bolk's grids through the real window: each amount and balance column is wide enough for the
// widest whole number, and a grid the memo key moved to its memo column shows its first column
// again after the next reload.
#include "tests/bolk/bolk_fixture.h"

#include "tests/support/grid_widths.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

using testsupport::BolkTest;
using testsupport::expectColumnsHold;
using testsupport::kWidestAmount;
using testsupport::kWidestDate;
using testsupport::press;
using testsupport::type;

namespace {

TEST_F(BolkTest, EveryAmountColumnHoldsTheWidestWholeNumber) {
    const QString& a = kWidestAmount;
    ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
    expectColumnsHold(*form->dg4, {{"DT", kWidestDate}, {"SG", a}, {"NG", a}, {"ZG", a}});
    toTab(0, 1);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    expectColumnsHold(*form->dg1, {{"DT", kWidestDate}, {"HG", a}, {"UG", a}, {"ZG", a}});
    toTab(1, 2);
    ASSERT_EQ(focused(), QStringLiteral("b01dtE"));
    press(Qt::Key_S, Qt::AltModifier);  // the summary grid opens on the run's rows
    ASSERT_TRUE(form->tdm().qzs.active());
    expectColumnsHold(*form->dg2, {{"TDT", kWidestDate}, {"ZG", a}, {"SDT", kWidestDate}});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkTest, AGridMovedToItsMemoColumnShowsItsFirstColumnAfterTheNextReload) {
    for (int i = 0; i < 4; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d16tyE"));
    press(Qt::Key_F1);  // an empty memo: into the grid on the memo column
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    EXPECT_EQ(form->dg4->selectedField(), QStringLiteral("TYO"));
    press(Qt::Key_F1);  // the memo copied back
    ASSERT_EQ(focused(), QStringLiteral("d16tyE"));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("d14ngE"));
    type(QStringLiteral("5"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d17rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select * from AKZGIO order by CNT")),
              (QStringList{"1|2022/10/07|<null>|10|10|繰越", "2|2022/10/07|<null>|5|15|繰越"}));
    EXPECT_EQ(form->dg4->selectedField(), QStringLiteral("DT"));
    auto* view = qobject_cast<QAbstractScrollArea*>(form->dg4->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
