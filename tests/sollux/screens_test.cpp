// Renders every tab of Sollux after start-up on a fresh database to PNG files (screens/ in the
// build folder), so the screens can be reviewed without a display.
#include "tests/sollux/sollux_fixture.h"

#include <QDir>

using testsupport::SolluxTest;

namespace {

TEST_F(SolluxTest, RenderEveryTab) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        form->pc->setActiveIndex(i);
        const QString path = QDir(out).filePath(QStringLiteral("sollux-%1.png").arg(i + 1));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
    // The daylight panel with a row loaded for correction, every derived label showing.
    form->pc->setActiveIndex(1);
    form->ud2(2);
    EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), QDir(out).filePath(QStringLiteral("sollux-2-correction.png"))));
}

}  // namespace
