// Renders every tab of Sollux after start-up on a fresh database to PNG files (screens/ in the
// build folder), so the screens can be reviewed without a display.
#include "tests/sollux/sollux_fixture.h"
#include "tests/support/grid_widths.h"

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

// Every tab at the default size with wide values: number columns right-aligned, no caption or
// value cut, the small figures captioned and labels apart.
TEST_F(SolluxTest, EveryTabShowsItsNumbersAlignedAndWhole) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    restartWith(QStringLiteral(
        "insert into ATNKI values (2, '2022/10/06', 'ﾄｳｷｮｳﾄﾁﾖﾀﾞｸ', '-10.5', 100, -15, 40, '雨', '曇', '晴', 'ﾎｸﾄｳﾉｶｾﾞﾂﾖｼ');"
        "insert into ATNHD (CNT, TNAM, IDO, KDO, DT, NDHH, NDMM, NDSS, NDZS, NIHH, NIMM, NISS, NIZS, NTHH, NTMM, NTSS,"
        " NTZS, NTZSS, NDS, NIS, NTS, TYO) values (2, 'ｻｯﾎﾟﾛ', '-35.68950', '-139.69171', '2022/10/06', 23, 59, 59,"
        " -86399, 23, 59, 59, -86399, 23, 59, 59, -86399, -86399, 86399, 86399, 86399, 'ﾒﾓ')"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg1),
              QStringLiteral("DT:L ASON:R ASIT:R SLON:R SHON:R ATEN:L HTEN:L YTEN:L TYO:L TNAM:L CNT:R"));
    EXPECT_EQ(testsupport::columnAlignments(*form->dg2),
              QStringLiteral("DT:L NDHH:R NDMM:R NDSS:R NDZS:R NIHH:R NIMM:R NISS:R NIZS:R NTHH:R NTMM:R NTSS:R "
                             "NTZS:R NTZSS:R NDS:R NIS:R NTS:R TYO:L CNT:R TNAM:L IDO:R KDO:R"));
    form->pc->setActiveIndex(1);
    form->ud2(2);  // the wide row in the panel: every derived label showing
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        form->pc->setActiveIndex(i);
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(),
                                             QDir(out).filePath(QStringLiteral("sollux-wide-tab-%1.png").arg(i + 1))));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// Every tab at the default size with the widest changes and a long place name: no caption or
// value cut, the change labels apart, and the change columns holding a whole day's change.
TEST_F(SolluxTest, NoCaptionOrValueIsCutOnAnyTab) {
    restartWith(QStringLiteral(
        "insert into ATNKI values (2, '2022/10/06', 'ﾄｳｷｮｳﾄﾁﾖﾀﾞｸ', '-10.5', 100, -15, 40, '雨', '曇', '晴', 'ﾎｸﾄｳﾉｶｾﾞﾂﾖｼ');"
        "insert into ATNHD (CNT, DT, NDZS, NIZS, NTZS, NTZSS) values (2, '2022/10/06', -7452, -7319, -7452, -7319);"
        "insert into ATNHD (CNT, TNAM, IDO, KDO, DT, NDHH, NDMM, NDSS, NDZS, NIHH, NIMM, NISS, NIZS, NTHH, NTMM, NTSS,"
        " NTZS, NTZSS, NDS, NIS, NTS, TYO) values (3, 'ｻｯﾎﾟﾛ', '-35.68950', '-139.69171', '2022/10/07', 23, 59, 59,"
        " -86399, 23, 59, 59, -86399, 23, 59, 59, -86399, -86399, 86399, 86399, 86399, 'ﾒﾓ')"));
    form->pc->setActiveIndex(1);
    form->ud2(2);  // the widest changes in the panel
    ASSERT_EQ(form->c38tssL->caption(), QStringLiteral("-86399"));
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    // Each tab as a person sees it: painted, which sizes the grids' columns to what they show.
    const std::vector<ui::DbGrid*> gridsOfTab[] = {{form->dg1}, {form->dg2}, {}};
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        SCOPED_TRACE(i);
        form->pc->setActiveIndex(i);
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(),
                                             QDir(out).filePath(QStringLiteral("sollux-whole-tab-%1.png").arg(i + 1))));
        testsupport::expectLabelsWhole(form->window().widget());
        for (ui::DbGrid* g : gridsOfTab[i]) testsupport::expectGridShowsWhole(*g);
    }
    const QString change = QStringLiteral("-86399");
    testsupport::expectColumnsHold(*form->dg2, {{"NDZS", change}, {"NIZS", change}, {"NTZS", change}, {"NTZSS", change}});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// F8 in the lowest temperature filters the list, and the panel says so until F8 on the emptied
// field shows the whole list again.
TEST_F(SolluxTest, AFilteredListSaysSoUntilItIsWholeAgain) {
    restartWith(QStringLiteral("insert into ATNKI (CNT, DT, SLON, SHON) values (2, '2022/10/06', 9, 30)"));
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    for (int i = 0; i < 4; ++i) testsupport::press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b16LonE"));
    testsupport::type(QStringLiteral("10"));
    testsupport::press(Qt::Key_F8);
    EXPECT_EQ(form->tdm().q1.recordCount(), 1);
    EXPECT_EQ(form->b03fltL->caption(), QStringLiteral("底気温 10 以下の日だけを表示中 (空欄でF8ｷｰか登録で全件に戻ります)"));
    testsupport::press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b17HonE"));
    testsupport::type(QStringLiteral("26"));
    testsupport::press(Qt::Key_F8);
    EXPECT_EQ(form->tdm().q1.recordCount(), 1);
    EXPECT_EQ(form->b03fltL->caption(), QStringLiteral("高気温 26 以上の日だけを表示中 (空欄でF8ｷｰか登録で全件に戻ります)"));
    testsupport::press(Qt::Key_Backspace);  // the typed "26" deleted
    testsupport::press(Qt::Key_Backspace);
    ASSERT_TRUE(form->b17HonE->text().isEmpty());
    testsupport::press(Qt::Key_F8);
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
    EXPECT_EQ(form->b03fltL->caption(), QString());
}

}  // namespace
