// Renders every tab of Bolk after start-up on a new database to PNG files (screens/ in the build
// folder), so the screens can be reviewed without a display; the balance fields show the widest
// whole number whole.
#include "tests/bolk/bolk_fixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

using testsupport::BolkTest;

namespace {

TEST_F(BolkTest, RenderEveryTab) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    form->b02skB->click();  // a summary to show
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        form->pc->setActiveIndex(i);
        const QString path = QDir(out).filePath(QStringLiteral("bolk-%1.png").arg(i + 1));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
}

// The room an edit gives its text, as the line edit lays it out: its contents without the text
// margins and the two pixels on either side.
int textRoom(QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return contents.width() - m.left() - m.right() - 4;
}

TEST_F(BolkTest, BalanceFieldsShowTheWidestNumberWhole) {
    const QString widest = QStringLiteral("-2147483648");
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    for (ui::Edit* e : {form->d15zgE, form->a17zgE}) {
        SCOPED_TRACE(e->name().toStdString());
        e->setText(widest);
        auto* edit = static_cast<QLineEdit*>(e->widget());
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(widest), textRoom(edit));
    }
    for (int i : {0, 1}) {
        form->pc->setActiveIndex(i);
        const QString path = QDir(out).filePath(QStringLiteral("bolk-widest-%1.png").arg(i + 1));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
}

}  // namespace
