// The 日の出 tab driven through the real window: the worked example, corrections, the
// recomputation at registration and the conversion errors.
#include "tests/sollux/sollux_fixture.h"

#include "platform/sys/errors.h"

#include <QLineEdit>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;

namespace {

class DaylightTest : public SolluxTest {
protected:
    // From the 天気 tab's date field, where the window starts, to the 日の出 tab's date field, by
    // keys as a user goes there.
    void toDaylightTab() {
        ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("c25dtE"));
    }
    QStringList labels() {
        QStringList out;
        for (ui::Label* l : {form->c39dsL, form->c40isL, form->c41tsL, form->c34thL, form->c35tmL, form->c36tsL,
                             form->c29dsL, form->c33isL, form->c37tsL, form->c38tssL})
            out << l->caption();
        return out;
    }
};

TEST_F(DaylightTest, WorkedExampleIsComputedShownAndStored) {
    toDaylightTab();
    EXPECT_EQ(focused(), QStringLiteral("c25dtE"));
    EXPECT_EQ(form->c25dtE->text(), QStringLiteral("2022/10/06"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->c26dhE->text(), QStringLiteral("5"));  // copied from the last row
    press(Qt::Key_Return);
    press(Qt::Key_Up);                                      // 58 -> 59
    press(Qt::Key_Return);
    retype(QStringLiteral("4"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);                                  // 17
    press(Qt::Key_Down);                                    // 49 -> 48
    press(Qt::Key_Return);
    retype(QStringLiteral("30"));
    press(Qt::Key_Return);                                  // leaving the sunset seconds computes
    EXPECT_EQ(focused(), QStringLiteral("c42rgB"));
    EXPECT_EQ(labels(), (QStringList{"21544", "64110", "42566", "11", "49", "26", "47", "-143", "-190", "-57"}));
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select CNT, DT, NDHH, NDMM, NDSS, NDZS, NIHH, NIMM, NISS, NIZS, NTHH, NTMM, NTSS, "
                                  "NTZS, NTZSS, NDS, NIS, NTS, TYO, TNAM from ATNHD where CNT = 2")),
              QStringList{"2|2022/10/06|5|59|4|47|17|48|30|-143|11|49|26|-190|-57|21544|64110|42566|<null>|仮地名"});
    EXPECT_EQ(focused(), QStringLiteral("c25dtE"));
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->c29dsL->caption(), QString());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DaylightTest, NonNumericTimeShowsTheErrorAndTheWindowStaysUsable) {
    toDaylightTab();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    retype(QStringLiteral("5x"));
    press(Qt::Key_Return);  // refused as the field is left
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("5x")));
    EXPECT_EQ(form->c27dmE->text(), QStringLiteral("5x"));
    // The field that holds the fault keeps the focus, its text selected for the correction.
    EXPECT_EQ(focused(), QStringLiteral("c27dmE"));
    EXPECT_EQ(static_cast<QLineEdit*>(form->c27dmE->widget())->selectedText(), QStringLiteral("5x"));
    form->c42rgB->click();  // the registration stops on the same error, the panel kept
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"1"});
    form->c27dmE->setFocus();
    retype(QStringLiteral("59"));
    // The seconds were never entered (the refusal kept the focus before them), so nothing was copied.
    form->c28dsE->setText(QStringLiteral("4"));
    form->c30ihE->setText(QStringLiteral("17"));
    form->c31imE->setText(QStringLiteral("48"));
    form->c32isE->setText(QStringLiteral("30"));
    form->c42rgB->click();
    EXPECT_EQ(dialogs.errors.size(), 2) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"2"});
}

TEST_F(DaylightTest, RegistrationRecomputesFromTheFieldsAndCorrectionKeepsTheMemo) {
    toDaylightTab();
    for (auto [e, v] : {std::pair{form->c26dhE, "6"}, {form->c27dmE, "0"}, {form->c28dsE, "0"},
                        {form->c30ihE, "18"}, {form->c31imE, "0"}, {form->c32isE, "0"}})
        e->setText(QString::fromUtf8(v));
    press(Qt::Key_R, Qt::AltModifier);  // registered without leaving the sunset seconds
    EXPECT_EQ(rows(QStringLiteral("select NDS, NIS, NTS, NDZS, NTZS from ATNHD where CNT = 2")),
              QStringList{"21600|64800|43200|103|444"});

    form->dg2->setFocus();
    press(Qt::Key_Up);
    press(Qt::Key_F3);  // the example row, whose memo has no field on the panel
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->c11cntL->caption(), QStringLiteral("1"));
    EXPECT_EQ(focused(), QStringLiteral("c25dtE"));
    form->c28dsE->setText(QStringLiteral("18"));
    form->c42rgB->click();
    // The first row's previous record is itself as stored: the changes are against the old times.
    EXPECT_EQ(rows(QStringLiteral("select NDSS, NDS, NDZS, NTZS, TYO from ATNHD where CNT = 1")),
              QStringList{"18|21498|1|-61|入力例"});
}

// Two more days after the example row, their derived values as the panel works them out.
const QString kTwoMoreDays = QStringLiteral(
    "insert into ATNHD values "
    "(2, '仮地名', '35.68123', '139.76712', '2022/10/06', 5, 59, 0, 43, 17, 48, 0, -173, 11, 49, 0, -216, -83, "
    "21540, 64080, 42540, 'm2'),"
    "(3, '仮地名', '35.68123', '139.76712', '2022/10/07', 6, 0, 0, 60, 17, 46, 0, -120, 11, 46, 0, -180, 36, "
    "21600, 63960, 42360, 'm3')");

// A corrected record's changes are worked out against the record before it in CNT order, not
// against itself, the last row or the first.
struct CorrectionCase {
    const char* name;
    int ups;              // Up keys from the grid's last row to the corrected one
    const char* seconds;  // the sunrise seconds typed over
    const char* row;      // the corrected row as stored
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class CorrectionTest : public DaylightTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectionTest, ChangesAreAgainstThePreviousRecord) {
    const CorrectionCase& c = GetParam();
    restartWith(kTwoMoreDays);
    const QStringList before = rows(QStringLiteral("select * from ATNHD order by CNT"));
    toDaylightTab();
    tabTo(QStringLiteral("dg2"));
    for (int i = 0; i < c.ups; ++i) press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(focused(), QStringLiteral("c25dtE"));
    ASSERT_EQ(form->c21modL->caption(), QStringLiteral("修正"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("c28dsE"));
    retype(QString::fromUtf8(c.seconds));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    QStringList expected = before;
    const QString row = QString::fromUtf8(c.row);
    expected[row.section(QLatin1Char('|'), 0, 0).toInt() - 1] = row;
    EXPECT_EQ(rows(QStringLiteral("select * from ATNHD order by CNT")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CorrectionTest,
    ::testing::Values(
        CorrectionCase{"MiddleRow", 1, "30",
                       "2|仮地名|35.68123|139.76712|2022/10/06|5|59|30|73|17|48|0|-173|11|48|30|-246|-113|21570|64080|42510|m2"},
        CorrectionCase{"LastRow", 0, "10",
                       "3|仮地名|35.68123|139.76712|2022/10/07|6|0|10|70|17|46|0|-120|11|45|50|-190|26|21610|63960|42350|m3"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& p) { return std::string(p.param.name); });

// A file may bring two days under one number: correcting one of them would overwrite the other,
// so the correction is refused, every row stays, and the panel keeps what was typed.
TEST_F(DaylightTest, ACorrectionOfANumberTwoRowsShareIsRefused) {
    restartWith(kTwoMoreDays +
                QStringLiteral(", (2, '仮地名', '35.68123', '139.76712', '2022/10/08', 6, 1, 0, 0, 17, 44, 0, 0, "
                               "11, 43, 0, 0, 0, 21660, 63840, 42180, 'twin')"));
    const QStringList before = rows(QStringLiteral("select rowid, * from ATNHD order by rowid"));
    toDaylightTab();
    tabTo(QStringLiteral("dg2"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(form->c11cntL->caption(), QStringLiteral("2"));
    ASSERT_EQ(form->c21modL->caption(), QStringLiteral("修正"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("c28dsE"));
    retype(QStringLiteral("30"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("番号 2 の行が 2 行あり、修正するとすべてが同じ内容になるため、登録しませんでした。"
                                         "CSV ファイルで番号が重ならないように直してから読み込み直してください")});
    EXPECT_EQ(rows(QStringLiteral("select rowid, * from ATNHD order by rowid")), before);
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->c28dsE->text(), QStringLiteral("30"));
}

TEST_F(DaylightTest, DayLengthSplitsTowardZero) {
    for (auto [e, v] : {std::pair{form->c26dhE, "1"}, {form->c27dmE, "1"}, {form->c28dsE, "1"},
                        {form->c30ihE, "0"}, {form->c31imE, "0"}, {form->c32isE, "0"}})
        e->setText(QString::fromUtf8(v));
    form->ucdl();
    EXPECT_EQ(form->c41tsL->caption(), QStringLiteral("-3661"));
    EXPECT_EQ((QStringList{form->c34thL->caption(), form->c35tmL->caption(), form->c36tsL->caption()}),
              (QStringList{"-1", "-1", "-1"}));
    form->c26dhE->setText(QString());
    form->c41tsL->setCaption(QStringLiteral("kept"));
    form->ucdl();
    EXPECT_EQ(form->c41tsL->caption(), QStringLiteral("kept"));
    form->c26dhE->setText(QStringLiteral("999999"));
    EXPECT_THROW(form->ucdl(), sys::OverflowError);
    EXPECT_EQ(form->c41tsL->caption(), QStringLiteral("kept"));  // stopped by the overflow before it
}

TEST_F(DaylightTest, EmptyTableCountsThePreviousValuesAsZero) {
    dm->csq.execute(QStringLiteral("delete from ATNHD"));
    form->ud2(1);
    for (auto [e, v] : {std::pair{form->c26dhE, "6"}, {form->c27dmE, "0"}, {form->c28dsE, "0"},
                        {form->c30ihE, "18"}, {form->c31imE, "0"}, {form->c32isE, "0"}})
        e->setText(QString::fromUtf8(v));
    form->ucdl();
    EXPECT_EQ(labels(), (QStringList{"21600", "64800", "43200", "12", "0", "0", "21600", "64800", "43200", "43200"}));
}

}  // namespace
