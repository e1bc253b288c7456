// Paths next to the ordinary ones that must still store what the window showed: a balance
// proposed after a memo search, a cursor move or through a filtered grid; F5 from a loaded
// entry back to a new one; an account renamed, added or deleted in the list and the entry tab.
#include "tests/bolk/bolk_fixture.h"

#include <functional>

using testsupport::BolkTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

// Drives the real window by key presses, registers entries and reads the tables back as text, to
// check that what is stored matches what the window showed. The helpers type a cash entry, step
// through fields and read both books in entry number order. The table-driven test restarts the
// window on known rows for each case and compares the whole book, so a change to a neighbouring
// row fails too. Later tests cover F5 after a loaded entry and accounts changed in the list.
class StoredAsShownTest : public BolkTest {
protected:
    // From the cash date field: a paid amount and a memo, registered with Enter on the button.
    void cashEntry(const QString& paid, const QString& memo) {
        // Enter walks date, paid, received, balance and memo in that order. The three presses
        // after the amount pass over the received field and accept the balance as proposed.
        press(Qt::Key_Return);
        type(paid);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        type(memo);
        press(Qt::Key_Return);
        // A failed ASSERT leaves this helper, not the test that called it, which goes on pressing
        // keys from the wrong field.
        ASSERT_EQ(focused(), QStringLiteral("d17rgB"));
        press(Qt::Key_Return);
    }
    // The counts passed in depend on the tab order: from the cash date, 4 reach the memo and 7 the
    // grid; from the account entry's date, 5 and 7. A field added to either panel shifts them.
    void tabs(int n) {
        for (int i = 0; i < n; ++i) press(Qt::Key_Tab);
    }
    QStringList cash() { return rows(QStringLiteral("select * from AKZGIO order by CNT")); }
    QStringList entries() { return rows(QStringLiteral("select * from AKZDTY order by CNT")); }
};

// The cash book of the issue: 555 "lunch" and 100 "train" after the example entry of 10.
const QStringList kCash{
    QStringLiteral("insert into AKZGIO values (2, '2022/10/07', 555, NULL, -545, 'lunch')"),
    QStringLiteral("insert into AKZGIO values (3, '2022/10/07', 100, NULL, -645, 'train')"),
};
// Number, date, paid, received, balance and memo. Each balance is the one before, less paid, plus
// received: 10 - 555 = -545, then -545 - 100 = -645.
const QString kCash1 = QStringLiteral("1|2022/10/07|<null>|10|10|繰越");
const QString kCash2 = QStringLiteral("2|2022/10/07|555|<null>|-545|lunch");
const QString kCash3 = QStringLiteral("3|2022/10/07|100|<null>|-645|train");

TEST_F(StoredAsShownTest, CashBalanceAfterAMemoSearchIsTheBooksAsTyped) {
    ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
    cashEntry(QStringLiteral("555"), QStringLiteral("lunch"));
    cashEntry(QStringLiteral("100"), QStringLiteral("train"));
    press(Qt::Key_Return);
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(form->d15zgE->text(), QStringLiteral("-650"));
    press(Qt::Key_Return);
    type(QStringLiteral("lun"));
    // F1 in the memo field narrows the grid to the matching memos and moves the focus there; F1 in
    // the grid copies the row's memo back into the field.
    press(Qt::Key_F1);
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    EXPECT_EQ(form->tdm().qgg.recordCount(), 1);
    press(Qt::Key_F1);
    ASSERT_EQ(form->d16tyE->text(), QStringLiteral("lunch"));
    press(Qt::Key_R, Qt::AltModifier);
    // Worked out from the one row left in the grid, the balance would be -545 - 5 = -550. The
    // right one continues from the hidden entry 3: -645 - 5 = -650.
    EXPECT_EQ(cash(), (QStringList{kCash1, kCash2, kCash3, "4|2022/10/07|5|<null>|-650|lunch"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(StoredAsShownTest, ABalanceComesFromTheTableWhateverTheGridShows) {
    struct Case {
        const char* name;
        std::function<void()> keys;  // from the date field of the tab, ending with Alt+R
        QStringList stored;
    };
    const Case cashCases[] = {
        {"a new entry after the memo search",
         [this] {
             press(Qt::Key_Return);
             type(QStringLiteral("5"));
             tabs(3);
             type(QStringLiteral("lun"));
             press(Qt::Key_F1);
             press(Qt::Key_F1);
             press(Qt::Key_R, Qt::AltModifier);
         },
         {kCash1, kCash2, kCash3, "4|2022/10/07|5|<null>|-650|lunch"}},
        {"a new entry after the grid's cursor moved up and F5",
         [this] {
             press(Qt::Key_Return);
             type(QStringLiteral("5"));
             tabs(6);
             ASSERT_EQ(focused(), QStringLiteral("dg4"));
             // The cursor starts on the last row, so two Ups put it on entry 1, whose balance
             // would give 10 - 5 = 5. F5 then starts a new entry and keeps the amount typed.
             press(Qt::Key_Up);
             press(Qt::Key_Up);
             press(Qt::Key_F5);
             press(Qt::Key_R, Qt::AltModifier);
         },
         {kCash1, kCash2, kCash3, "4|2022/10/07|5|<null>|-650|<null>"}},
        {"a correction loaded from the filtered grid",
         [this] {
             tabs(4);
             type(QStringLiteral("lunch"));
             press(Qt::Key_F1);
             // F3 loads entry 2 while the filter hides entry 1, which its balance builds on: 10 -
             // 500 = -490. Entry 3 keeps its -645, as a correction leaves later rows alone.
             press(Qt::Key_F3);
             ASSERT_EQ(form->d11cntL->caption(), QStringLiteral("2"));
             press(Qt::Key_Return);
             retype(QStringLiteral("500"));
             press(Qt::Key_R, Qt::AltModifier);
         },
         {kCash1, "2|2022/10/07|500|<null>|-490|lunch", kCash3}},
    };
    for (const Case& c : cashCases) {
        SCOPED_TRACE(std::string("現金出納: ") + c.name);
        // The database outlives a restart, so the delete removes what the previous case stored
        // before entries 2 and 3 are put back.
        restartWith(QStringList{QStringLiteral("delete from AKZGIO where CNT > 1")} + kCash);
        ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
        c.keys();
        EXPECT_EQ(cash(), c.stored);
        EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }

    // Account 1's entries after the example one, and account 2's entry numbered higher.
    const QStringList accounts{
        QStringLiteral("delete from AKZDTY where CNT > 1"),
        QStringLiteral("insert into AKZLST values (2, 1, '普通', 'B', '002', '22', NULL)"),
        QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/02', 12, 300, NULL, -290, 'shop')"),
        QStringLiteral("insert into AKZDTY values (3, 1, '2022/10/03', 12, 50, NULL, -340, 'bus')"),
        QStringLiteral("insert into AKZDTY values (4, 2, '2022/10/04', 1, NULL, 9999, 9999, 'other')"),
    };
    const QString e1 = QStringLiteral("1|1|2022/10/01|3|<null>|10|10|繰越");
    const QString e2 = QStringLiteral("2|1|2022/10/02|12|300|<null>|-290|shop");
    const QString e3 = QStringLiteral("3|1|2022/10/03|12|50|<null>|-340|bus");
    // The highest number belongs to the other account. A last entry looked up without regard to
    // the account would propose 9999 - 10 = 9989 and the date 2022/10/04.
    const QString e4 = QStringLiteral("4|2|2022/10/04|1|<null>|9999|9999|other");
    // Category 12 and 10 paid, typed from the date field; the focus is left in 払額.
    const auto paidTen = [] {
        press(Qt::Key_Return);
        type(QStringLiteral("12"));
        press(Qt::Key_Return);
        type(QStringLiteral("10"));
    };
    const Case entryCases[] = {
        {"a new entry after the memo search",
         [&] {
             paidTen();
             press(Qt::Key_Return);
             // This is -340 - 10, from entry 3. The search below leaves entry 2 in the grid, whose
             // -290 would give -300.
             EXPECT_EQ(form->a17zgE->text(), QStringLiteral("-350"));
             press(Qt::Key_Return);
             type(QStringLiteral("sho"));
             press(Qt::Key_F1);
             EXPECT_EQ(form->tdm().qkm.recordCount(), 1);
             press(Qt::Key_F1);
             press(Qt::Key_R, Qt::AltModifier);
         },
         {e1, e2, e3, e4, "5|1|2022/10/03|12|10|<null>|-350|shop"}},
        {"a new entry after the grid's cursor moved up and F5",
         [&] {
             paidTen();
             tabs(5);
             ASSERT_EQ(focused(), QStringLiteral("dg1"));
             // Entry 1 would give 10 - 10 = 0. The new entry must continue from entry 3 and take
             // number 5, since numbers run on across accounts.
             press(Qt::Key_Up);
             press(Qt::Key_Up);
             press(Qt::Key_F5);
             press(Qt::Key_R, Qt::AltModifier);
         },
         {e1, e2, e3, e4, "5|1|2022/10/03|12|10|<null>|-350|<null>"}},
        {"a correction loaded from the filtered grid",
         [&] {
             tabs(5);
             type(QStringLiteral("bus"));
             press(Qt::Key_F1);
             // Entry 3 builds on entry 2, which the filter hides: -290 - 40 = -330.
             press(Qt::Key_F3);
             ASSERT_EQ(form->a12cntL->caption(), QStringLiteral("3"));
             press(Qt::Key_Return);
             press(Qt::Key_Return);
             retype(QStringLiteral("40"));
             press(Qt::Key_R, Qt::AltModifier);
         },
         {e1, e2, "3|1|2022/10/03|12|40|<null>|-330|bus", e4}},
    };
    for (const Case& c : entryCases) {
        SCOPED_TRACE(std::string("口座明細: ") + c.name);
        restartWith(accounts);
        toTab(0, 1);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("a13dtE"));
        c.keys();
        EXPECT_EQ(entries(), c.stored);
        EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

TEST_F(StoredAsShownTest, F5FromALoadedEntryRegistersANewOneAndKeepsTheLoadedEntry) {
    // 現金出納: the lunch entry loaded, then F5 in the grid and a new date typed over the kept panel.
    restartWith(kCash);
    tabs(7);
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F1ｷｰ:摘要欄ｺﾋﾟｰ F3ｷｰ:行修正 F5ｷｰ:新規入力"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(form->d10modL->caption(), QStringLiteral("修正"));
    tabs(7);
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    // F5 drops the loaded number but keeps the amounts and the memo. With the number kept, Alt+R
    // would correct entry 2 instead of adding entry 4.
    press(Qt::Key_F5);
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->d11cntL->caption(), QString());
    EXPECT_EQ(form->d13sgE->text(), QStringLiteral("555"));
    EXPECT_EQ(form->d16tyE->text(), QStringLiteral("lunch"));
    retype(QStringLiteral("2022/10/20"));
    press(Qt::Key_R, Qt::AltModifier);
    // The balance is worked out afresh from the last row, -645 - 555 = -1200; the loaded -545 is
    // not carried over.
    EXPECT_EQ(cash(), (QStringList{kCash1, kCash2, kCash3, "4|2022/10/20|555|<null>|-1200|lunch"}));

    // 口座明細: the same from the entry grid.
    restartWith({QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/02', 12, 300, NULL, -290, 'shop')")});
    toTab(0, 1);
    tabs(9);
    ASSERT_EQ(focused(), QStringLiteral("dg1"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(form->a12cntL->caption(), QStringLiteral("1"));
    tabs(7);
    ASSERT_EQ(focused(), QStringLiteral("dg1"));
    press(Qt::Key_F5);
    EXPECT_EQ(focused(), QStringLiteral("a13dtE"));
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->a12cntL->caption(), QString());
    retype(QStringLiteral("2022/10/20"));
    press(Qt::Key_R, Qt::AltModifier);
    // Category, received amount and memo come from entry 1, but the balance continues from entry
    // 2: -290 + 10 = -280.
    EXPECT_EQ(entries(), (QStringList{"1|1|2022/10/01|3|<null>|10|10|繰越", "2|1|2022/10/02|12|300|<null>|-290|shop",
                                      "3|1|2022/10/20|3|<null>|10|-280|繰越"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(StoredAsShownTest, TheAccountListShowsAtOnceInTheEntryTab) {
    // Renamed in the list's cell: the entry tab's header names it at once.
    toTab(0, 3);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Right);
    ASSERT_EQ(form->dg3->selectedField(), QStringLiteral("KNAM"));
    type(QStringLiteral("Renamed"));
    press(Qt::Key_Return);
    press(Qt::Key_Up);  // the grid stores the row before its key handler runs
    EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("Renamed"));

    // Added below the last account, the list's cursor left on it: the first Down reaches it.
    press(Qt::Key_Down);
    // The column the cursor takes in the new row is not assumed; the limit of 7 presses ends the
    // loop if KNAM is not reached.
    for (int i = 0; i < 7 && form->dg3->selectedField() != QStringLiteral("KNAM"); ++i) press(Qt::Key_Right);
    type(QStringLiteral("Bank"));
    press(Qt::Key_Return);
    form->pc->focusTabs();
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    // Adding account 2 must leave the entry tab on account 1, although the list's cursor stands on
    // the new row.
    ASSERT_EQ(form->a01idE->text(), QStringLiteral("1"));
    press(Qt::Key_Down);
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("2"));
    EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("Bank"));

    // Deleted while shown: the header shows the account the list's cursor moves to.
    form->pc->focusTabs();
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    // Ctrl+Delete removes the row under the list's cursor, so this makes sure it is the account
    // the header is showing.
    ASSERT_EQ(form->tdm().qkl.asString(QStringLiteral("KID")), QStringLiteral("2"));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from AKZLST order by KID")),
              QStringList{"1|1|普通|Renamed|058|1234567|<null>"});
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("1"));
    EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("Renamed"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
