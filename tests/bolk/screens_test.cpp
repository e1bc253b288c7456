// Renders every tab of Bolk after start-up on a new database to PNG files (screens/ in the build
// folder), so the screens can be reviewed without a display; the amount and balance fields show
// the widest whole number whole.
#include "tests/bolk/bolk_fixture.h"
#include "tests/support/grid_widths.h"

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
    for (ui::Edit* e : {form->d13sgE, form->d14ngE, form->d15zgE, form->a15hgE, form->a16ugE, form->a17zgE}) {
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

// Every tab at the default size with representative and widest amounts: number columns
// right-aligned, amounts grouped, no caption or value cut, labels apart.
TEST_F(BolkTest, EveryTabShowsItsNumbersAlignedGroupedAndWhole) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    restartWith({QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 1234567, 0, -1234557, '摘要')"),
                 QStringLiteral("insert into AKZGIO values (3, '2022/10/09', -2147483648, 2147483647, -2147483648, NULL)"),
                 QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/08', 11, 2147483647, 999, -2147483648, '摘要')")});
    form->b02skB->click();  // a summary to show
    EXPECT_EQ(testsupport::columnAlignments(*form->dg4), QStringLiteral("DT:L SG:R NG:R ZG:R TYO:L CNT:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg1), QStringLiteral("DT:L KB:R HG:R UG:R ZG:R TYO:L CNT:R KID:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg2), QStringLiteral("SD:R KID:R KNAM:L TDT:L ZG:R TYO:L SDT:L"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg3), QStringLiteral("KID:R SD:R SYU:L KNAM:L TNO:L KZNO:L BKO:L"));
    const int cash = form->tdm().qgg.recordCount();
    ASSERT_GE(cash, 3);
    EXPECT_EQ(testsupport::shownRow(*form->dg4, cash - 2), QStringLiteral("DT=2022/10/08 SG=1,234,567 NG=0 ZG=-1,234,557 TYO=摘要 CNT=2"));
    EXPECT_EQ(testsupport::shownRow(*form->dg4, cash - 1),
              QStringLiteral("DT=2022/10/09 SG=-2,147,483,648 NG=2,147,483,647 ZG=-2,147,483,648 TYO= CNT=3"));
    const int entries = form->tdm().qkm.recordCount();
    EXPECT_EQ(testsupport::shownRow(*form->dg1, entries - 1),
              QStringLiteral("DT=2022/10/08 KB=11 HG=2,147,483,647 UG=999 ZG=-2,147,483,648 TYO=摘要 CNT=2 KID=1"));
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        form->pc->setActiveIndex(i);
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(),
                                             QDir(out).filePath(QStringLiteral("bolk-wide-tab-%1.png").arg(i + 1))));
        testsupport::expectLabelsWhole(form->window().widget());
    }
    for (ui::DbGrid* g : {form->dg4, form->dg1, form->dg2, form->dg3}) testsupport::expectGridShowsWhole(*g);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// A memo search filters the cash book, and the panel says so until Esc in the grid shows the
// whole book again.
TEST_F(BolkTest, AMemoSearchSaysSoUntilTheWholeBookIsBack) {
    restartWith({QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 5, NULL, 5, '電気代')")});
    ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
    for (int i = 0; i < 4; ++i) testsupport::press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d16tyE"));
    testsupport::type(QStringLiteral("電気"));
    testsupport::press(Qt::Key_F1);
    EXPECT_EQ(focused(), QStringLiteral("dg4"));
    EXPECT_EQ(form->tdm().qgg.recordCount(), 1);
    EXPECT_EQ(form->d18fltL->caption(), QStringLiteral("摘要に「電気」を含む行だけを表示中 (表でEscｷｰを押すと全件に戻ります)"));
    testsupport::press(Qt::Key_Escape);
    EXPECT_EQ(form->tdm().qgg.recordCount(), 2);
    EXPECT_EQ(form->d18fltL->caption(), QString());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
