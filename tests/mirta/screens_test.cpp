// Renders every tab of Mirta after start-up on a fresh database to PNG files (screens/ in the
// build folder), so the screens can be reviewed without a display; the labels of balances and
// totals show the widest whole number whole.
#include "tests/mirta/mirta_fixture.h"
#include "tests/support/grid_widths.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

using testsupport::MirtaTest;

namespace {

TEST_F(MirtaTest, RenderEveryTab) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    // The forecast with its 36 months, and a daily row loaded for correction.
    form->uq3Y(3);
    form->ud2PD(2);
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        form->pc->setActiveIndex(i);
        const QString path = QDir(out).filePath(QStringLiteral("mirta-%1.png").arg(i + 1));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, BalanceAndTotalLabelsShowTheWidestNumberWhole) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    struct Case {
        const char* text;
        const char* shown;
        bool fullSize;  // shown in the label's own font size
    };
    // A short number keeps the panel's font; the widest 32-bit number fits by a smaller one.
    const Case cases[] = {{"1000203", "1,000,203", false}, {"12", "12", true}, {"-2147483648", "-2,147,483,648", false}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (ui::Label* l : {form->k04zgL, form->y04zgL, form->k17zgL, form->k18usgL, form->k37zgL}) {
            SCOPED_TRACE(l->name().toStdString() + " " + c.text);
            l->setCaption(text);
            auto* label = static_cast<QLabel*>(l->widget());
            // Shown grouped by thousands; what the program reads back is the plain number.
            EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(l->caption(), text);
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
            if (c.fullSize) {
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 23);
            }
        }
        form->pc->setActiveIndex(0);
        const QString path = QDir(out).filePath(QStringLiteral("mirta-widest-%1.png").arg(QString::fromUtf8(c.text)));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
}

// Every tab at the default size with the widest values in the grids and both panels: no caption
// or value cut, labels apart, balances and totals in the panel's own font, and every grid's
// columns side by side in the grid's width.
TEST_F(MirtaTest, NoCaptionOrValueIsCutOnAnyTab) {
    exec(QStringLiteral("insert into AUYDD values (91, 1, '2022/10/31', -2147483648, -2147483648, -2147483648, "
                        "-2147483648, -2147483648, -2147483648, NULL)"));
    exec(QStringLiteral("insert into AUYMM values (90, 1, '2022/10', -2147483648, -2147483648, -2147483648, "
                        "-2147483648, -2147483648, NULL)"));
    form->ud1P(1);
    form->uq3Y(3);
    form->ud2PD(2);  // the widest daily row in the daily panel
    form->ud3PM(2);  // the widest month in the monthly panel
    ASSERT_TRUE(dialogs.errors.isEmpty()) << errors();
    ASSERT_EQ(form->k19urL->caption(), testsupport::kWidestAmount);
    ASSERT_EQ(form->k38urL->caption(), testsupport::kWidestAmount);
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    // Each tab as a person sees it: painted, which sizes the grids' columns to what they show.
    const std::vector<ui::DbGrid*> gridsOfTab[] = {{form->dg1D, form->dg2M}, {form->dg3Y}, {form->dg4Z}, {}};
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        form->pc->setActiveIndex(i);
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(),
                                             QDir(out).filePath(QStringLiteral("mirta-whole-tab-%1.png").arg(i + 1))));
        testsupport::expectLabelsWhole(form->window().widget());
        for (ui::DbGrid* g : gridsOfTab[i]) {
            testsupport::expectGridShowsWhole(*g);
            EXPECT_TRUE(g->columnsFit()) << g->name().toStdString();
        }
    }
    for (ui::Label* l : {form->k04zgL, form->y04zgL, form->k17zgL, form->k18usgL, form->k37zgL}) {
        SCOPED_TRACE(l->name().toStdString());
        EXPECT_EQ(static_cast<QLabel*>(l->widget())->text(), QStringLiteral("-2,147,483,648"));
        EXPECT_EQ(QFontInfo(l->widget()->font()).pixelSize(), 23);
    }
    const QString& amount = testsupport::kWidestAmount;
    testsupport::expectColumnsHold(*form->dg1D, {{"DT", testsupport::kWidestDate}, {"UG", amount}, {"NG", amount},
                                                 {"HG", amount}, {"ZG", amount}, {"USG", amount}, {"UYR", amount}});
    testsupport::expectColumnsHold(*form->dg2M, {{"MM", testsupport::kWidestMonth}, {"UMG", amount}, {"NG", amount},
                                                 {"HG", amount}, {"ZG", amount}, {"UR", amount}});
    testsupport::expectColumnsHold(*form->dg3Y, {{"MM", testsupport::kWidestMonth}, {"YUR", amount}, {"YUG", amount},
                                                 {"HG", amount}, {"ZG", amount}});
}

// The account grid's text columns grow to the longest texts they show: an account name and a
// server name as long as their columns store show whole.
TEST_F(MirtaTest, TheAccountGridShowsItsLongestTextsWhole) {
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM, SVNAM, TYO) values "
                        "(2, 'XM-ACCOUNT-NAME-0020', 'SERVER-NAME-OF-THIRTY-CHARS-30', 'ﾒﾓ')"));
    form->ud4Z(1);
    form->pc->setActiveIndex(2);
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), QDir(out).filePath(QStringLiteral("mirta-3-long.png"))));
    ASSERT_EQ(form->tdm().q4Z.recordCount(), 2);
    testsupport::expectGridShowsWhole(*form->dg4Z);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// Every tab at the default size with representative and widest amounts: number columns
// right-aligned, amounts grouped, no caption or value cut, labels apart, the daily grid in whole
// rows.
TEST_F(MirtaTest, EveryTabShowsItsNumbersAlignedGroupedAndWhole) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    exec(QStringLiteral("insert into AUYDD values (90, 1, '2022/10/30', 1234567, 0, -1234557, 2147483647, 12, -100, '摘要')"));
    exec(QStringLiteral("insert into AUYDD values (91, 1, '2022/10/31', -2147483648, 2147483647, 999, -2147483648, -2147483648, 2147483647, NULL)"));
    exec(QStringLiteral("insert into AUYMM values (90, 1, '2022/10', -2147483648, 1234567, 1000, -2147483648, -2147483648, '摘要')"));
    form->ud1P(1);
    form->uq3Y(3);
    form->ud2PD(2);  // the last daily row loaded into the panel
    ASSERT_TRUE(dialogs.errors.isEmpty()) << errors();

    EXPECT_EQ(testsupport::columnAlignments(*form->dg1D), QStringLiteral("DT:L UG:R NG:R HG:R ZG:R USG:R UYR:R TYO:L CNT:R KID:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg2M), QStringLiteral("MM:L UMG:R NG:R HG:R ZG:R UR:R TYO:L CNT:R KID:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg3Y), QStringLiteral("MM:L YUR:R YUG:R HG:R ZG:R TYO:L CNT:R KID:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg4Z).left(12), QStringLiteral("KID:R KNAM:L"));
    db::Query& daily = form->tdm().q1D;
    const int last = daily.recordCount() - 1;
    EXPECT_EQ(testsupport::shownRow(*form->dg1D, last - 1),
              QStringLiteral("DT=2022/10/30 UG=1,234,567 NG=0 HG=-1,234,557 ZG=2,147,483,647 USG=12 UYR=-100 TYO=摘要 CNT=90 KID=1"));
    EXPECT_EQ(testsupport::shownRow(*form->dg1D, last),
              QStringLiteral("DT=2022/10/31 UG=-2,147,483,648 NG=2,147,483,647 HG=999 ZG=-2,147,483,648 "
                             "USG=-2,147,483,648 UYR=2147483647 TYO= CNT=91 KID=1"));
    // What a cell edits and what the panel takes are the plain numbers.
    auto* view = qobject_cast<QTableView*>(form->dg1D->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->index(last, 1).data(Qt::EditRole).toString(), QStringLiteral("-2147483648"));
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("-2147483648"));
    EXPECT_EQ(static_cast<QLabel*>(form->k17zgL->widget())->text(), QStringLiteral("-2,147,483,648"));

    for (int i = 0; i < form->pc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        form->pc->setActiveIndex(i);
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(),
                                             QDir(out).filePath(QStringLiteral("mirta-widest-tab-%1.png").arg(i + 1))));
    }
    // The daily grid shows whole rows: its rows fill its viewport exactly, the top one from its top.
    form->pc->setActiveIndex(0);
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(view->viewport()->height() % rowHeight, 0) << view->viewport()->height() << " " << rowHeight;
    EXPECT_EQ(view->rowViewportPosition(view->rowAt(0)), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
