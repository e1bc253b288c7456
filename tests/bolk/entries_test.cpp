// The 口座明細 tab driven through the real window: entries typed with the category rule and the
// proposed balance, correction with F3, the memo search, stepping the account, the checks before
// a registration and the recalculation, all or nothing.
#include "tests/bolk/bolk_fixture.h"

#include "platform/ui/keys.h"
#include "tests/support/rows.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using testsupport::BolkTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

// Each test starts from one entry of account 1, a receipt of 10 with the balance 10. The rows
// compared as text run: number, account, date, category, paid, received, balance, memo, with
// "<null>" for NULL.
class EntriesTest : public BolkTest {
protected:
    // From the cash date field to the entry date field of the 口座明細 tab.
    void toEntryDate() {
        // The tab opens on the account id; Enter accepts the account standing there and goes on to
        // the date.
        toTab(0, 1);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("a13dtE"));
    }
    // Types one entry from the date field: category, the amount it calls for, the memo; Enter
    // on the register button. Returns the balance proposed.
    QString typeEntry(const QString& kb, const QString& amount, const QString& memo) {
        // Enter leaves the date as it stands. Enter on the category then picks 払額 or 受額, so the
        // amount lands in the right column without the caller naming it.
        press(Qt::Key_Return);
        type(kb);
        press(Qt::Key_Return);
        type(amount);
        press(Qt::Key_Return);
        // Has to be read before the registration, which empties the field.
        const QString proposed = form->a17zgE->text();
        press(Qt::Key_Return);
        type(memo);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), QStringLiteral("a19rgB"));
        press(Qt::Key_Return);
        return proposed;
    }
    // Ordered by number, so last() is the entry registered last.
    QStringList entries() { return rows(QStringLiteral("select * from AKZDTY order by CNT")); }
};

// Runs the balance through a payment and a receipt, then spoils the stored balances and expects
// the recalculation to reach the same rows from the amounts alone.
TEST_F(EntriesTest, ReceivedPaidReceivedIsProposedAndRecalculated) {
    toEntryDate();
    EXPECT_EQ(form->a13dtE->text(), QStringLiteral("2022/10/01"));  // the last entry's date
    // Category 12 is a payment: 10 - 3 = 7. The receipt of 5 below starts from that stored 7 and
    // gives 12.
    EXPECT_EQ(typeEntry(QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("ATM")), QStringLiteral("7"));
    EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    EXPECT_EQ(form->a13dtE->text(), QStringLiteral("2022/10/01"));
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(typeEntry(QStringLiteral("1"), QStringLiteral("5"), QString()), QStringLiteral("12"));
    const QStringList typed{"1|1|2022/10/01|3|<null>|10|10|繰越", "2|1|2022/10/01|12|3|<null>|7|ATM",
                            "3|1|2022/10/01|1|<null>|5|12|<null>"};
    EXPECT_EQ(entries(), typed);

    // The program opened on wrong balances: the grid shows them until the recalculation.
    restartWith({QStringLiteral("update AKZDTY set ZG = 0")});
    toTab(0, 1);
    press(Qt::Key_Tab);  // from the account id to 残高再計算
    ASSERT_EQ(focused(), QStringLiteral("a04rcB"));
    // Makes sure the grid really holds the zeros; otherwise the same comparison after the
    // recalculation would prove nothing about the grid being refreshed.
    ASSERT_NE(testsupport::queryRows(form->tdm().qkm), typed);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("現在の口座残高を再計算しますか?"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("残高再計算を終了しました"));
    // From 0: +10 = 10, -3 = 7, +5 = 12, each equal to what was stored when the entries were
    // typed.
    EXPECT_EQ(entries(), typed);
    EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    EXPECT_EQ(testsupport::queryRows(form->tdm().qkm), typed);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// The balance is set to 0 where 10 would be right, so a recalculation run in spite of the answer
// would show.
TEST_F(EntriesTest, RecalculationAnsweredNoChangesNothing) {
    dm->csq.execute(QStringLiteral("update AKZDTY set ZG = 0"));
    toTab(0, 1);
    press(Qt::Key_Tab);
    dialogs.answers = {false};
    press(Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList{"1|1|2022/10/01|3|<null>|10|0|繰越"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}

// Every balance starts at 99, which no case would calculate for its first entry (0 + 10 = 10). A
// single 99 replaced therefore shows that a failed run left part of its work behind.
TEST_F(EntriesTest, ARecalculationThatFailsLeavesEveryBalance) {
    struct Case {
        const char* name;
        QStringList sql;
        const char* error;  // part of the error box's text
    };
    // The trigger refuses only entry 3, after entries 1 and 2 have had their turn, so their
    // updates must be taken back. In the second case 10 + 2147483647 passes the 32-bit maximum. In
    // the third the amount can't be read as a number at all.
    const Case cases[] = {
        {"an update refused half-way",
         {"insert into AKZDTY values (2, 1, '2022/10/02', 12, 3, NULL, 99, NULL)",
          "insert into AKZDTY values (3, 1, '2022/10/03', 1, NULL, 5, 99, NULL)",
          "create trigger refuse before update of ZG on AKZDTY when old.CNT = 3 "
          "begin select raise(abort, 'refused here'); end"},
         "refused here"},
        {"a balance out of range",
         {"insert into AKZDTY values (2, 1, '2022/10/02', 1, NULL, 2147483647, 99, NULL)"},
         "2147483647"},
        {"an amount that is no number",
         {"insert into AKZDTY values (2, 1, '2022/10/02', 1, NULL, 'abc', 99, NULL)"},
         "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table outlives a restart, so each case first removes the entries and the trigger of
        // the one before, and sets the balance to 99 again.
        restartWith(QStringList{QStringLiteral("delete from AKZDTY where CNT > 1"),
                                QStringLiteral("drop trigger if exists refuse"),
                                QStringLiteral("update AKZDTY set ZG = 99")} +
                    c.sql);
        const QStringList before = entries();
        toTab(0, 1);
        press(Qt::Key_Tab);
        // Cleared just before the run, so that the one error box counted below is the
        // recalculation's own.
        dialogs.errors.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(entries(), before);
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(c.error))) << dialogs.errors[0].toStdString();
        // value() gives an empty string when there was no message at all, where last() on an empty
        // list would not be allowed.
        EXPECT_NE(dialogs.messages.value(dialogs.messages.size() - 1), QStringLiteral("残高再計算を終了しました"));
    }
}

// Enter on the category leads to one amount field and empties the other. The cases stand on both
// sides of the border between 10 and 11, and below zero.
TEST_F(EntriesTest, TheCategoryRuleChoosesTheAmountField) {
    struct Case {
        const char* category;
        const char* focusedAfter;
        // The amount field on the side not chosen, as a pointer to member, so that one loop can
        // check either field.
        ui::Edit* bolk::TBolkF::*emptied;
    };
    const Case cases[] = {
        {"10", "a16ugE", &bolk::TBolkF::a15hgE},  // 10 is still a receipt
        {"11", "a15hgE", &bolk::TBolkF::a16ugE},  // 11 is a payment
        {"-3", "a16ugE", &bolk::TBolkF::a15hgE},
    };
    toEntryDate();
    press(Qt::Key_Return);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_EQ(focused(), QStringLiteral("a14kbE"));
        // Tab passes the category without applying its rule, so both amounts can be filled, 8 paid
        // and 9 received. Whichever side the rule empties then had something in it.
        press(Qt::Key_Tab);
        retype(QStringLiteral("8"));
        press(Qt::Key_Tab);
        retype(QStringLiteral("9"));
        press(Qt::Key_Escape);  // from 受額 back to the category
        ASSERT_EQ(focused(), QStringLiteral("a14kbE"));
        retype(QString::fromUtf8(c.category));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), QString::fromUtf8(c.focusedAfter));
        EXPECT_EQ((form.get()->*c.emptied)->text(), QString());
        // Enter from 払額 jumps to the balance; Esc from the balance goes back to the category's field.
        press(Qt::Key_Return);
        if (focused() == QStringLiteral("a16ugE")) press(Qt::Key_Return);
        EXPECT_EQ(focused(), QStringLiteral("a17zgE"));
        press(Qt::Key_Escape);
        EXPECT_EQ(focused(), QString::fromUtf8(c.focusedAfter));
        press(Qt::Key_Escape);
        if (focused() == QStringLiteral("a16ugE")) press(Qt::Key_Escape);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// An empty category brings a message and one that is no number brings the error box; in both cases
// the focus stays, so no amount can be typed under a category that was not understood.
TEST_F(EntriesTest, ACategoryThatIsEmptyOrNoNumberKeepsTheFocus) {
    toEntryDate();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("区分を入力してください(10未満:入金 11以上:出金)"));
    EXPECT_EQ(focused(), QStringLiteral("a14kbE"));
    type(QStringLiteral("x"));
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(focused(), QStringLiteral("a14kbE"));
    // The refused text is selected: the correction replaces it and Enter goes on.
    EXPECT_EQ(static_cast<QLineEdit*>(form->a14kbE->widget())->selectedText(), QStringLiteral("x"));
    // Typed without selecting anything first: had the refused text not been left selected, the
    // field would hold both characters.
    type(QStringLiteral("5"));
    EXPECT_EQ(form->a14kbE->text(), QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("a16ugE"));
    // Still the one error from "x"; the corrected category raises none.
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// The proposal is the balance of the entry before, less the amount paid, plus the amount received.
// Without an entry before it starts from 0: 0 - 3 = -3. After the last entry: 10 - 3 + 1 = 8. With
// "3x" counting 0: 10 + 1 = 11. With a NULL balance: 0 + 4 = 4.
TEST_F(EntriesTest, TheProposalCountsFromTheEntryBefore) {
    struct Case {
        const char* name;
        QStringList sql;
        const char* paid;
        const char* received;
        const char* proposed;
    };
    const Case cases[] = {
        {"an account without entries", {"update AKZDTY set KID = 2"}, "3", "", "-3"},
        {"after the last entry", {}, "3", "1", "8"},
        {"an amount that is no number counts 0", {}, "3x", "1", "11"},
        {"an empty last balance counts 0", {"update AKZDTY set ZG = NULL"}, "", "4", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the entry back to account 1 and its balance back to 10, since the cases change both
        // and the table is kept from one to the next.
        restartWith(QStringList{QStringLiteral("update AKZDTY set KID = 1, ZG = 10")} +
                    c.sql);
        toEntryDate();
        // Tab and not Enter: Enter on the category would apply its rule and empty one of the two
        // amounts the case fills.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.paid));
        press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.received));
        // Entering the balance field is what makes the proposal.
        press(Qt::Key_Tab);
        EXPECT_EQ(form->a17zgE->text(), QString::fromUtf8(c.proposed));
    }
}

TEST_F(EntriesTest, F3LoadsAnEntryAndItsCorrectionKeepsItsNumber) {
    toEntryDate();
    typeEntry(QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("ATM"));
    // Date, category, 払額, 受額, balance, memo: five steps.
    for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);  // to the memo field
    ASSERT_EQ(focused(), QStringLiteral("a18tyoE"));
    press(Qt::Key_F1);  // an empty memo only moves into the grid
    ASSERT_EQ(focused(), QStringLiteral("dg1"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F1ｷｰ:摘要欄ｺﾋﾟｰ F3ｷｰ:行修正 F5ｷｰ:新規入力"));
    // The grid stands on the last entry, number 2, so one step up reaches number 1.
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->a12cntL->caption(), QStringLiteral("1"));
    EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    EXPECT_EQ(form->a16ugE->text(), QStringLiteral("10"));
    // Three steps from the date to 受額, the field holding the 10 to be corrected.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    retype(QStringLiteral("20"));
    press(Qt::Key_Tab);
    EXPECT_EQ(form->a17zgE->text(), QStringLiteral("20"));  // the first entry starts from 0
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    // Entry 2 keeps its 7 although 20 - 3 would be 17: a correction stores the balance of its own
    // entry and leaves the later ones as they are. No third row appears, since the correction goes
    // under the number loaded.
    EXPECT_EQ(entries(), (QStringList{"1|1|2022/10/01|3|<null>|20|20|繰越", "2|1|2022/10/01|12|3|<null>|7|ATM"}));
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->a12cntL->caption(), QString());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// An entry loaded with F3 keeps the balance stored with it (typed by hand, 99) until one of its
// amounts is typed or the balance field is entered, which proposes it again from the entry
// before (10 - 3, or 10 - 5 after the amount); what the field shows is what is stored.
TEST_F(EntriesTest, ALoadedBalanceIsKeptUntilAnAmountIsTyped) {
    struct Case {
        const char* name;
        int tabs;          // from the date field of the loaded entry to the field retyped; -1: a click into the memo
        const char* text;  // typed there, then Alt+R
        const char* stored;
    };
    // The stored 99 differs from the 7 the proposal would give, so the result tells whether the
    // balance was proposed again. Only the third case passes through the balance field; the last
    // one types an amount and gets 10 - 5 = 5.
    const Case cases[] = {
        {"the date corrected", 0, "2022/10/09", "2|1|2022/10/09|12|3|<null>|99|hand"},
        {"the memo corrected after a click into it", -1, "gas", "2|1|2022/10/08|12|3|<null>|99|gas"},
        {"the memo corrected through the balance field", 5, "gas", "2|1|2022/10/08|12|3|<null>|7|gas"},
        {"the amount corrected", 2, "5", "2|1|2022/10/08|12|5|<null>|5|hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith({QStringLiteral("delete from AKZDTY where CNT > 1"),
                     QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/08', 12, 3, NULL, 99, 'hand')")});
        toEntryDate();
        // Bounded, so that a grid never reached ends in the failed check below and not in an
        // endless loop.
        for (int i = 0; i < 12 && focused() != QStringLiteral("dg1"); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("dg1"));
        press(Qt::Key_F3);  // the last entry
        ASSERT_EQ(form->a12cntL->caption(), QStringLiteral("2"));
        ASSERT_EQ(form->a17zgE->text(), QStringLiteral("99"));
        // The click goes to the memo without entering the balance field on the way, which Tab
        // could not avoid.
        if (c.tabs < 0) {
            QWidget* memo = form->a18tyoE->widget();
            QTest::mouseClick(memo, Qt::LeftButton, Qt::NoModifier, memo->rect().center());
            QApplication::processEvents();
            ASSERT_EQ(focused(), QStringLiteral("a18tyoE"));
        }
        // Doesn't run for -1, where the click has already set the focus.
        for (int i = 0; i < c.tabs; ++i) press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.text));
        // Registers from whichever field has the focus, so the walk to the button can't enter the
        // balance field and disturb the case.
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(entries(), (QStringList{"1|1|2022/10/01|3|<null>|10|10|繰越", QString::fromUtf8(c.stored)}));
        EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// Two entries under one number (a file can bring them): correcting one would overwrite the
// other, so the whole registration is refused, with its recalculation, and the panel stays.
TEST_F(EntriesTest, ACorrectionOfANumberTwoEntriesShareIsRefused) {
    // The fixture's entry has number 1 too, so an update by number would reach both rows.
    restartWith({QStringLiteral("insert into AKZDTY values (1, 1, '2022/10/02', 12, 5, NULL, 5, 'twin')")});
    // With the rowid, rows sharing a number can be told apart, and a row deleted and inserted anew
    // would show as well.
    const QStringList before = rows(QStringLiteral("select rowid, * from AKZDTY order by rowid"));
    toEntryDate();
    for (int i = 0; i < 12 && focused() != QStringLiteral("dg1"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg1"));
    press(Qt::Key_F3);
    ASSERT_EQ(form->a11modL->caption(), QStringLiteral("修正"));
    ASSERT_EQ(form->a12cntL->caption(), QStringLiteral("1"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    retype(QStringLiteral("20"));
    form->a19rgB->click();
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("番号 1 の行が 2 行あり、修正するとすべてが同じ内容になるため、登録しませんでした。"
                                         "CSV ファイルで番号が重ならないように直してから読み込み直してください")});
    EXPECT_EQ(rows(QStringLiteral("select rowid, * from AKZDTY order by rowid")), before);
    // The panel stays on the correction with its number, so what was typed is not lost with the
    // refusal.
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->a12cntL->caption(), QStringLiteral("1"));
}

// Account 1 has four entries here, two with "gas" in the memo. Account 2 has one as well, which
// the search must leave out.
TEST_F(EntriesTest, MemoSearchFiltersUntilEscInTheGrid) {
    restartWith({QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/02', 12, 3, NULL, 7, 'gas')"),
                 QStringLiteral("insert into AKZDTY values (3, 2, '2022/10/02', 12, 3, NULL, 7, 'gas')"),
                 QStringLiteral("insert into AKZDTY values (4, 1, '2022/10/03', 12, 1, NULL, 6, 'power')"),
                 QStringLiteral("insert into AKZDTY values (5, 1, '2022/10/04', 12, 1, NULL, 5, 'gas bill')")});
    toEntryDate();
    for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F1ｷｰで表中に入りF1ｷｰで摘要欄をｺﾋﾟｰして戻ります"));
    // Part of a memo is enough: "gas" finds both "gas" and "gas bill".
    type(QStringLiteral("gas"));
    press(Qt::Key_F1);
    EXPECT_EQ(focused(), QStringLiteral("dg1"));
    EXPECT_EQ(form->dg1->selectedField(), QStringLiteral("TYO"));
    EXPECT_EQ(form->tdm().qkm.recordCount(), 2);  // this account's two, not account 2's
    // From the last match, "gas bill", up to entry 2, whose memo is exactly "gas"; the text copied
    // back shows which row was taken.
    press(Qt::Key_Up);
    press(Qt::Key_F1);  // copies the memo back
    EXPECT_EQ(focused(), QStringLiteral("a18tyoE"));
    EXPECT_EQ(form->a18tyoE->text(), QStringLiteral("gas"));
    retype(QStringLiteral("x' or 1=1 --"));  // a value, never statement text
    press(Qt::Key_F1);
    // As part of the statement the "or 1=1" would have let rows through; as a value it is a memo
    // that no entry has.
    EXPECT_EQ(form->tdm().qkm.recordCount(), 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("a01idE"));
    // Esc has dropped the search: all four entries of account 1 are back.
    EXPECT_EQ(form->tdm().qkm.recordCount(), 4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// Account 2 has no entries, so stepping onto it must empty the grid and not leave the rows of the
// account before.
TEST_F(EntriesTest, UpAndDownStepTheAccountsAndWrap) {
    restartWith({QStringLiteral("insert into AKZLST values (2, 1, '普通', 'Second', '001', '222', NULL)"),
                 QStringLiteral("insert into AKZLST values (3, 2, '当座', 'Third', '002', '333', NULL)"),
                 QStringLiteral("insert into AKZDTY values (2, 3, '2022/10/05', 1, NULL, 40, 40, NULL)")});
    toTab(0, 1);
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓ｷｰで口座が変わります"));
    struct Step {
        Qt::Key key;
        const char* id;
        const char* name;
        const char* number;
        int entries;
    };
    // The steps build on each other, each starting from the account the one before left: 1 up to
    // 3, down to 1, then 2, then 3.
    const Step steps[] = {
        {Qt::Key_Up, "3", "Third", "333", 1},  // from the first to the last
        {Qt::Key_Down, "1", "ゆうちょ(例)", "1234567", 1},  // from the last to the first
        {Qt::Key_Down, "2", "Second", "222", 0},
        {Qt::Key_Down, "3", "Third", "333", 1},
    };
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(form->a01idE->text(), QString::fromUtf8(s.id));
        EXPECT_EQ(form->a02nmL->caption(), QString::fromUtf8(s.name));
        EXPECT_EQ(form->a03knL->caption(), QString::fromUtf8(s.number));
        EXPECT_EQ(form->tdm().qkm.recordCount(), s.entries);
        // The grid holds the entries of the account stepped to, all of them.
        EXPECT_EQ(testsupport::queryRows(form->tdm().qkm),
                  rows(QStringLiteral("select * from AKZDTY where KID = %1 order by CNT").arg(s.id)));
    }
}

// A refused registration must store nothing and leave what was typed for correction. Each case
// breaks one thing, and the panel is filled again over what the case before left.
TEST_F(EntriesTest, RegistrationChecksKeepThePanel) {
    struct Case {
        const char* name;
        const char* date;
        const char* paid;
        const char* balance;
        const char* message;  // a message box, or empty for the error box
        const char* errorPart;
    };
    // A missing amount and an impossible date are told in a message box; text that is no number is
    // told in the error box, which quotes it.
    const Case cases[] = {
        {"no amount", "2022/10/02", "", "", "出金額、入金額とも入力がありません", ""},
        {"a date that is none", "2022/13/01", "5", "5", "日付を確認してください", ""},
        {"an amount that is no number", "2022/10/02", "5x", "5", "", "5x"},
        {"a balance that is no number", "2022/10/02", "5", "five", "", "five"},
    };
    toEntryDate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.errors.clear();
        retype(QString::fromUtf8(c.date));
        press(Qt::Key_Tab);
        retype(QStringLiteral("12"));
        press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.paid));
        press(Qt::Key_Tab);
        // The second Tab passes 受額 and enters the balance field, which proposes a balance; the
        // retype then replaces it with the text of the case.
        press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.balance));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        expectTold(c.message, c.errorPart);
        EXPECT_EQ(entries(), QStringList{"1|1|2022/10/01|3|<null>|10|10|繰越"});
        EXPECT_EQ(form->a13dtE->text(), QString::fromUtf8(c.date));
        EXPECT_EQ(form->a15hgE->text(), QString::fromUtf8(c.paid));
        // No number was given, so the next attempt still counts as a new entry.
        EXPECT_EQ(form->a12cntL->caption(), QString());
        // The refusal may leave the focus on another field, while the next case starts typing at
        // the date.
        for (int i = 0; i < 8 && focused() != QStringLiteral("a13dtE"); ++i)  // back to correct
            press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
}

// Alt+R comes before the balance field is ever entered, so the registration has to work out the
// balance itself: 10 - 3 = 7, then 7 + 5 = 12.
TEST_F(EntriesTest, AltRStraightFromAnAmountStoresTheBalanceOfTheAmountTyped) {
    struct Entry {
        const char* category;
        const char* amount;  // typed into the field the category leads to, then Alt+R
        const char* stored;
    };
    const Entry entries[] = {
        {"12", "3", "2|1|2022/10/01|12|3|<null>|7|<null>"},  // from 払額
        {"1", "5", "3|1|2022/10/01|1|<null>|5|12|<null>"},   // from 受額
    };
    toEntryDate();
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.category);
        ASSERT_EQ(focused(), QStringLiteral("a13dtE"));
        press(Qt::Key_Return);
        type(QString::fromUtf8(e.category));
        press(Qt::Key_Return);
        type(QString::fromUtf8(e.amount));
        press(Qt::Key_R, Qt::AltModifier);
        // this-> is needed because the local array of the same name hides the fixture's method.
        EXPECT_EQ(this->entries().last(), QString::fromUtf8(e.stored));
        EXPECT_EQ(form->a17zgE->text(), QString());
        EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// First an id that exists switches the account and is used for an entry; then ids without an
// account must change nothing that is shown or stored.
TEST_F(EntriesTest, ATypedAccountIdShowsThatAccountAndAnUnknownOneIsRefused) {
    restartWith({QStringLiteral("insert into AKZLST values (2, 1, '普通', 'Second', '001', '222', NULL)"),
                 QStringLiteral("insert into AKZDTY values (2, 2, '2022/10/05', 1, NULL, 40, 40, NULL)")});
    struct Case {
        const char* typed;
        const char* errorPart;  // empty: the account is shown
    };
    toTab(0, 1);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    retype(QStringLiteral("2"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("Second"));
    EXPECT_EQ(form->a03knL->caption(), QStringLiteral("222"));
    EXPECT_EQ(form->a13dtE->text(), QStringLiteral("2022/10/05"));  // account 2's last entry
    // Counts from account 2's own last balance: 40 - 15 = 25.
    EXPECT_EQ(typeEntry(QStringLiteral("12"), QStringLiteral("15"), QString()), QStringLiteral("25"));
    // Number 3 follows the highest in the whole table, not account 2's own count: numbers run on
    // across the accounts.
    EXPECT_EQ(entries().last(), QStringLiteral("3|2|2022/10/05|12|15|<null>|25|<null>"));
    press(Qt::Key_Escape);
    press(Qt::Key_Down);  // stepping goes on from the account shown, the last: to the first
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("1"));

    // An id that names no account is refused, and kept for correction.
    const Case refused[] = {{"7", "口座ID「7」の口座はありません"}, {"x", "口座ID「x」の口座はありません"},
                            {"", "口座IDを入力してください"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        // Esc on the date goes back to the account id, where each case has to start.
        if (focused() == QStringLiteral("a13dtE")) press(Qt::Key_Escape);
        ASSERT_EQ(focused(), QStringLiteral("a01idE"));
        dialogs.errors.clear();
        retype(QString::fromUtf8(c.typed));
        // An empty text types no key, so Delete is what empties the field.
        if (!*c.typed) press(Qt::Key_Delete);
        press(Qt::Key_Return);
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(c.errorPart))) << errors();
        EXPECT_EQ(form->a01idE->text(), QString::fromUtf8(c.typed));  // kept for correction
        // Name and entries are still those of account 1, the last one accepted, while the field
        // holds the refused id.
        EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("ゆうちょ(例)"));
        EXPECT_EQ(form->tdm().qkm.recordCount(), 1);
        // Nor does a registration store an entry under it.
        press(Qt::Key_R, Qt::AltModifier);
        // Account 1's first entry, account 2's, and the one typed above; Alt+R under a refused id
        // adds none.
        EXPECT_EQ(entries().size(), 3);
    }
}

// Dates are stored as text and sort rightly only at full width: '2022/2/1' would come after
// '2022/10/01'. The balance is 10 + 5 = 15 although the new date is the earlier one, because the
// entry before is found by number and not by date.
TEST_F(EntriesTest, ADateWithOneDigitPartsIsStoredInFull) {
    toEntryDate();
    retype(QStringLiteral("2022/1/5"));
    typeEntry(QStringLiteral("1"), QStringLiteral("5"), QString());
    EXPECT_EQ(rows(QStringLiteral("select DT, ZG from AKZDTY where CNT = 2")), QStringList{"2022/01/05|15"});
}

}  // namespace
