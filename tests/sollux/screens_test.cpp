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

// The weather panel with the focus moved by Enter into the place field, whose copied value is
// shown selected, ready to be typed over.
TEST_F(SolluxTest, RenderASelectedCopiedValue) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    testsupport::press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b13tkE"));
    const QString path = QDir(out).filePath(QStringLiteral("sollux-1-selected.png"));
    EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
}

}  // namespace
