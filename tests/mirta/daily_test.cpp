// The 運用記録 tab's header and daily records driven through the real window: the month's chain of
// balances, totals and rates from the previous month's closing balance, correction with F3, the
// F10 note copy, account stepping, and registrations that fail without storing anything.
#include "tests/mirta/mirta_fixture.h"

#include "platform/ui/keys.h"
#include "tests/support/rows.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QLineEdit>

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

class DailyTest : public MirtaTest {
protected:
    // Header month 2022/10 closing at 10000; the example row (2022/10/11) shows a balance of 9000,
    // so a record of the recorded month must chain from the closing balance, not from the last row,
    // in its preview as in the month's recalculation.
    void SetUp() override {
        MirtaTest::SetUp();
        exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 10000, 0, null)"));
        exec(QStringLiteral("update AUYDD set ZG = 9000"));
        restart();
    }
    // From the account field to the date field, which proposes the last row's date.
    void toDate() {
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    }
    // Types the amounts into the fields after the date, then Enter through the note to 登録.
    void amounts(const QString& gain, const QString& deposit, const QString& withdrawal) {
        for (const QString& t : {gain, deposit, withdrawal}) {
            press(Qt::Key_Return);
            retype(t);
        }
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
        press(Qt::Key_Return);
    }
    QStringList daily() { return rows(QStringLiteral("select * from AUYDD order by CNT")); }
};

TEST_F(DailyTest, TheMonthChainsFromThePreviousClosingBalance) {
    ASSERT_EQ(form->k04zgL->caption(), QStringLiteral("10000"));
    toDate();
    EXPECT_EQ(form->k13dtE->text(), QStringLiteral("2022/10/11"));
    press(Qt::Key_Down, Qt::ShiftModifier);  // a month later: 2022/11/11, in the recorded month
    press(Qt::Key_Return);
    type(QStringLiteral("100"));
    press(Qt::Key_Return);  // leaving the gain previews from the closing balance, as registering stores
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("10100"));
    EXPECT_EQ(form->k18usgL->caption(), QStringLiteral("100"));
    EXPECT_EQ(form->k19urL->caption(), QStringLiteral("1"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(form->k20tyoE->text(), QStringLiteral("運用益"));  // offered: empty note, gain typed
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k21rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("k13dtE"));
    EXPECT_EQ(form->k13dtE->text(), QStringLiteral("2022/11/11"));
    EXPECT_EQ(form->k10ModL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->k11cntL->caption(), QString());

    press(Qt::Key_Down);
    amounts(QStringLiteral("-50"), QStringLiteral("500"), QString());
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    amounts(QStringLiteral("-200"), QString(), QString());
    press(Qt::Key_Return);
    EXPECT_EQ(daily(), (QStringList{"1|1|2022/10/11|<null>|10000|<null>|9000|<null>|<null>|繰越",
                                    "2|1|2022/11/11|100|<null>|<null>|10100|100|1|運用益",
                                    "3|1|2022/11/12|-50|500|<null>|10550|50|0|運用益",
                                    "4|1|2022/11/13|-200|<null>|<null>|10350|-150|-1|運用益"}));
    EXPECT_EQ(form->tdm().q1D.recordCount(), 4);
    EXPECT_EQ(form->tdm().q1D.recNo(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// Typing replaces the copied date and the offered note; a gain that is no number keeps its field,
// told once, and the correction is typed over it.
TEST_F(DailyTest, TypingReplacesCopiedValuesAndARefusedGainKeepsItsField) {
    toDate();
    auto* date = static_cast<QLineEdit*>(form->k13dtE->widget());
    EXPECT_EQ(date->selectedText(), QStringLiteral("2022/10/11")) << "copied from the last row";
    type(QStringLiteral("2022/11/03"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k14ugE"));
    type(QStringLiteral("abc"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("k14ugE"));
    EXPECT_EQ(static_cast<QLineEdit*>(form->k14ugE->widget())->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(form->k14ugE->color(), ui::colors::yellow());
    EXPECT_EQ(dialogs.errors.size(), 1) << errors();
    EXPECT_EQ(form->k17zgL->caption(), QString()) << "no preview of a refused gain";
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("10100"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    EXPECT_EQ(static_cast<QLineEdit*>(form->k20tyoE->widget())->selectedText(), QStringLiteral("運用益"));
    type(QStringLiteral("ﾊｲﾄｳ"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k21rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(daily(), (QStringList{"1|1|2022/10/11|<null>|10000|<null>|9000|<null>|<null>|繰越",
                                    "2|1|2022/11/03|100|<null>|<null>|10100|100|1|ﾊｲﾄｳ"}));
    EXPECT_EQ(dialogs.errors.size(), 1) << "told once: " << errors();
}

TEST_F(DailyTest, ARecordOutsideTheMonthKeepsItsPreview) {
    exec(QStringLiteral("insert into AUYDD values (2, 1, '2022/11/01', 100, null, null, 10100, 100, 1, null)"));
    press(Qt::Key_Down);  // the one account again: the header refresh reloads the grid
    toDate();
    retype(QStringLiteral("2022/12/5"));
    amounts(QStringLiteral("30"), QString(), QString());
    press(Qt::Key_Return);
    EXPECT_EQ(daily().mid(1), (QStringList{"2|1|2022/11/01|100|<null>|<null>|10100|100|1|<null>",
                                           "3|1|2022/12/05|30|<null>|<null>|10130|130|1|運用益"}));
}

TEST_F(DailyTest, CorrectionWithF3KeepsTheNumberAndRechainsTheMonth) {
    for (const char* row : {"insert into AUYDD values (2, 1, '2022/11/01', 100, null, null, 10100, 100, 1, 'a')",
                            "insert into AUYDD values (3, 1, '2022/11/02', -50, 500, null, 10550, 50, 0, 'b')"})
        exec(QString::fromUtf8(row));
    press(Qt::Key_Down);
    toDate();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    press(Qt::Key_F10);  // into the grid on the note column
    ASSERT_EQ(focused(), QStringLiteral("dg1D"));
    EXPECT_EQ(form->dg1D->selectedField(), QStringLiteral("TYO"));
    EXPECT_EQ(form->p1->caption(), QStringLiteral("F3ｷｰで修正 F5ｷｰで新規入力 F10ｷｰで摘要欄ｺﾋﾟｰします"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    EXPECT_EQ(focused(), QStringLiteral("k13dtE"));
    EXPECT_EQ(form->k10ModL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->k11cntL->caption(), QStringLiteral("2"));
    EXPECT_EQ(form->k14ugE->text(), QStringLiteral("100"));
    press(Qt::Key_Return);
    retype(QStringLiteral("300"));
    press(Qt::Key_W, Qt::AltModifier);  // registered from the amount field: the preview runs again
    EXPECT_EQ(daily().mid(1), (QStringList{"2|1|2022/11/01|300|<null>|<null>|10300|300|3|a",
                                           "3|1|2022/11/02|-50|500|<null>|10750|250|2|b"}));
    EXPECT_EQ(form->k10ModL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(focused(), QStringLiteral("k13dtE"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(DailyTest, TheCorrectionPreviewFollowsTheNumberNotTheGridCursor) {
    exec(QStringLiteral("insert into AUYDD values (2, 1, '2022/11/01', 100, null, null, 10100, 100, 1, 'a')"));
    press(Qt::Key_Down);
    toDate();
    press(Qt::Key_Escape);
    press(Qt::Key_Tab);  // from the header month along the tab order to the daily grid
    for (int i = 0; i < 12 && focused() != QStringLiteral("dg1D"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg1D"));
    press(Qt::Key_F3);  // the last row, number 2
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_F10);
    press(Qt::Key_Up);  // the cursor on the first row, whose note is copied back
    press(Qt::Key_F10);
    EXPECT_EQ(form->k20tyoE->text(), QStringLiteral("繰越"));
    EXPECT_EQ(focused(), QStringLiteral("k20tyoE"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Escape);  // back through the amounts
    ASSERT_EQ(focused(), QStringLiteral("k14ugE"));
    retype(QStringLiteral("200"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("10200"));  // the month's first record: from B0
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(daily().mid(1), QStringList{"2|1|2022/11/01|200|<null>|<null>|10200|200|2|繰越"});
    // The reload after the registration shows the grid from its first column again.
    EXPECT_EQ(form->dg1D->selectedField(), QStringLiteral("DT"));
    auto* view = qobject_cast<QAbstractScrollArea*>(form->dg1D->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
}

TEST_F(DailyTest, TheMonthRecalculationUpdatesTheRowsItReadsNotEveryRowOfTheirNumber) {
    // A CSV read can bring rows that share a number, of one account and of another.
    exec(QStringLiteral("insert into AUYDD values (2, 1, '2022/11/01', 100, null, null, null, null, null, 'a'), "
                        "(2, 1, '2022/11/02', -50, 500, null, null, null, null, 'b'), "
                        "(2, 2, '2022/11/05', 1, null, null, 555, 1, 0, 'other')"));
    press(Qt::Key_Down);  // the one account again: the grid shows the new rows
    toDate();
    EXPECT_EQ(form->k13dtE->text(), QStringLiteral("2022/11/02"));
    press(Qt::Key_Down);
    amounts(QStringLiteral("30"), QString(), QString());
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD order by CNT, rowid")),
              (QStringList{"1|1|2022/10/11|<null>|10000|<null>|9000|<null>|<null>|繰越",
                           "2|1|2022/11/01|100|<null>|<null>|10100|100|1|a",
                           "2|1|2022/11/02|-50|500|<null>|10550|50|0|b",
                           "2|2|2022/11/05|1|<null>|<null>|555|1|0|other",
                           "3|1|2022/11/03|30|<null>|<null>|10580|80|0|運用益"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(DailyTest, RegistrationsThatCannotBeStoredKeepThePanelAndStoreNothing) {
    struct Case {
        const char* name;
        const char* setup;  // SQL run first, or ""
        const char* date;
        const char* gain;
        const char* message;  // the message shown, or ""
        const char* error;    // a text the error box shows, or ""
    };
    const Case cases[] = {
        {"invalid date", "", "2022/11/31", "5", "日付を確認してください", ""},
        {"gain not a whole number", "", "2022/11/03", "1.5", "", "運用益: 1.5 は整数ではありません。半角の数字で入力してください"},
        {"recalculation refused",
         "create trigger t before update of ZG on AUYDD begin select raise(abort, 'refused here'); end", "2022/11/03",
         "5", "", "refused here"},
    };
    const QStringList before = daily();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setup) exec(QString::fromUtf8(c.setup));
        if (focused() == QStringLiteral("k01idE")) toDate();
        if (focused() == QStringLiteral("k14ugE")) {
            // A refused gain keeps its field: it is corrected before going back (leaving previews).
            retype(QStringLiteral("5"));
            press(Qt::Key_Escape);
        }
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
        dialogs.messages.clear();
        dialogs.errors.clear();
        retype(QString::fromUtf8(c.date));
        press(Qt::Key_Return);
        retype(QString::fromUtf8(c.gain));
        press(Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(daily(), before);
        EXPECT_EQ(form->k13dtE->text(), QString::fromUtf8(c.date));
        EXPECT_EQ(form->k14ugE->text(), QString::fromUtf8(c.gain));
        EXPECT_EQ(form->k10ModL->caption(), QStringLiteral("新規"));
        EXPECT_EQ(form->k11cntL->caption(), QString());
        if (*c.message) {
            EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)});
        }
        if (*c.error) {
            ASSERT_EQ(dialogs.errors.size(), 1) << errors();
            EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(c.error))) << dialogs.errors[0].toStdString();
        }
    }
}

TEST_F(MirtaTest, AccountSteppingWrapsBothWaysAndBothHeadersFollow) {
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (2, 'B口座'), (3, 'C口座')"));
    exec(QStringLiteral("insert into AUYMM values (2, 3, '2022/10', 0, 0, 0, 700, 0, null)"));
    exec(QStringLiteral("insert into AUYDD (CNT, KID, DT) values (2, 3, '2022/11/01'), (3, 3, '2022/11/02')"));
    restart();
    struct Step {
        Qt::Key key;
        const char* kid;
        const char* name;
        const char* month;
        const char* balance;
        int dailyRows;
    };
    const Step steps[] = {
        {Qt::Key_Up, "3", "C口座", "2022/10", "700", 2},   // from the first account to the last
        {Qt::Key_Up, "2", "B口座", "2022/11", "", 0},      // no monthly record: this month, no balance
        {Qt::Key_Down, "3", "C口座", "2022/10", "700", 2},
        {Qt::Key_Down, "1", "XM01(仮)", "2022/09", "0", 1},  // from the last account to the first
    };
    for (const Step& s : steps) {
        press(s.key);
        SCOPED_TRACE(s.kid);
        EXPECT_EQ(form->k01idE->text(), QString::fromUtf8(s.kid));
        EXPECT_EQ(form->k02knmL->caption(), QString::fromUtf8(s.name));
        EXPECT_EQ(form->k03ymE->text(), QString::fromUtf8(s.month));
        EXPECT_EQ(form->k04zgL->caption(), QString::fromUtf8(s.balance));
        EXPECT_EQ(form->y01idE->text(), QString::fromUtf8(s.kid));
        EXPECT_EQ(form->y02knmL->caption(), QString::fromUtf8(s.name));
        EXPECT_EQ(form->y03ymE->text(), QString::fromUtf8(s.month));
        EXPECT_EQ(form->y04zgL->caption(), QString::fromUtf8(s.balance));
        EXPECT_EQ(form->tdm().q1D.recordCount(), s.dailyRows);
        // The grid holds the daily rows of the account stepped to, all of them.
        EXPECT_EQ(testsupport::queryRows(form->tdm().q1D),
                  rows(QStringLiteral("select * from AUYDD where KID = %1 order by CNT").arg(s.kid)));
        EXPECT_EQ(focused(), QStringLiteral("k01idE"));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, MonthSteppingLooksTheBalanceUp) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 1234, 0, null)"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k03ymE"));
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーで年月が変わります "));
    const std::pair<Qt::Key, const char*> steps[] = {
        {Qt::Key_Down, "2022/10|1234"}, {Qt::Key_Down, "2022/11|"}, {Qt::Key_Up, "2022/10|1234"},
        {Qt::Key_Up, "2022/09|0"}};
    for (const auto& [key, shown] : steps) {
        press(key);
        EXPECT_EQ(form->k03ymE->text() + "|" + form->k04zgL->caption(), QString::fromUtf8(shown));
        EXPECT_EQ(form->y03ymE->text() + "|" + form->y04zgL->caption(), QString::fromUtf8(shown));
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("k01idE"));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("pc"));
}

TEST_F(MirtaTest, ATypedAccountIdIsShownWhenLeftAndAnIdOfNoAccountIsRefused) {
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (2, 'B口座')"));
    exec(QStringLiteral("insert into AUYMM values (2, 2, '2022/10', 0, 0, 0, 700, 0, null)"));
    exec(QStringLiteral("insert into AUYDD (CNT, KID, DT, ZG) values (2, 2, '2022/11/01', 700)"));
    restart();
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    const QStringList days = rows(QStringLiteral("select * from AUYDD order by CNT"));
    struct Refusal {
        const char* typed;
        Qt::Key leave;
        const char* told;
    };
    const Refusal refusals[] = {
        {"9", Qt::Key_Return, "口座ID「9」の口座はありません。口座の一覧にある口座IDを入力してください"},
        {"x", Qt::Key_Escape, "口座ID「x」の口座はありません。口座の一覧にある口座IDを入力してください"},
        {"", Qt::Key_Return, "口座IDを入力してください"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        retype(QString::fromUtf8(r.typed));
        if (!*r.typed) press(Qt::Key_Backspace);
        dialogs.messages.clear();
        press(r.leave);
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(r.told)});
        EXPECT_EQ(focused(), QStringLiteral("k01idE"));
        EXPECT_EQ(form->k01idE->text(), QString::fromUtf8(r.typed));
        EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("XM01(仮)"));
        EXPECT_EQ(form->tdm().q1D.recordCount(), 1);
    }
    // A registration while the typed id is not taken stores nothing.
    retype(QStringLiteral("2"));
    dialogs.messages.clear();
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("口座IDが確定していません。口座IDの欄でEnterキーを押してから登録してください")});
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD order by CNT")), days);
    EXPECT_EQ(focused(), QStringLiteral("k01idE"));

    // Left, the typed account is shown as a step to it would show it; the next entry is its own.
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("k03ymE"));
    EXPECT_EQ(QStringList({form->k01idE->text(), form->k02knmL->caption(), form->k03ymE->text(),
                           form->k04zgL->caption(), form->y01idE->text(), form->y02knmL->caption()})
                  .join(QLatin1Char('|')),
              QStringLiteral("2|B口座|2022/10|700|2|B口座"));
    EXPECT_EQ(form->tdm().q1D.recordCount(), 1);
    EXPECT_EQ(form->tdm().q4Z.asString(QStringLiteral("KID")), QStringLiteral("2"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    type(QStringLiteral("30"));
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD where KID = 2 order by CNT")),
              (QStringList{"2|2|2022/11/01|<null>|<null>|<null>|700|0|0|<null>",
                           "3|2|2022/11/02|30|<null>|<null>|730|30|4|<null>"}));
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD where KID <> 2 order by CNT")), days.mid(0, 1));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
