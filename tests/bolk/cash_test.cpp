// The 現金出納 tab driven through the real window: cash entries with the proposed balance, the
// checks before a registration, correction with F3, the memo search and the recalculation.
#include "tests/bolk/bolk_fixture.h"

#include "platform/ui/keys.h"
#include "tests/support/rows.h"

using testsupport::BolkTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

class CashTest : public BolkTest {
protected:
    // From the date field: types paid and received, checks the balance shown after each amount
    // field, and registers with Enter on the button.
    void typeCash(const QString& paid, const QString& received, const QString& afterPaid, const QString& afterBoth) {
        press(Qt::Key_Return);
        type(paid);
        press(Qt::Key_Return);
        EXPECT_EQ(form->d15zgE->text(), afterPaid);
        type(received);
        press(Qt::Key_Return);
        EXPECT_EQ(form->d15zgE->text(), afterBoth);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), QStringLiteral("d17rgB"));
        press(Qt::Key_Return);
    }
    QStringList cash() { return rows(QStringLiteral("select * from AKZGIO order by CNT")); }
};

TEST_F(CashTest, ReceivedPaidBothIsProposedAndRecalculated) {
    press(Qt::Key_Down);  // 2022/10/08
    typeCash(QStringLiteral("3"), QString(), QStringLiteral("7"), QStringLiteral("7"));
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(form->d12dtE->text(), QStringLiteral("2022/10/08"));
    typeCash(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("10"));
    const QStringList typed{"1|2022/10/07|<null>|10|10|繰越", "2|2022/10/08|3|<null>|7|<null>",
                            "3|2022/10/08|1|4|10|<null>"};
    EXPECT_EQ(cash(), typed);

    // The program opened on wrong balances: the grid shows them until the recalculation.
    restartWith({QStringLiteral("update AKZGIO set ZG = -1")});
    for (int i = 0; i < 6; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("d01czgB"));
    ASSERT_NE(testsupport::queryRows(form->tdm().qgg), typed);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("現金残高を再計算しますか?"));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("残高再計算を終了しました"));
    EXPECT_EQ(cash(), typed);
    EXPECT_EQ(testsupport::queryRows(form->tdm().qgg), typed);
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CashTest, AltRStraightFromAnAmountStoresTheBalanceOfTheAmountsTyped) {
    struct Entry {
        const char* paid;      // typed into 出金額, empty: skipped with Enter
        const char* received;  // typed into 入金額, empty: Alt+R from 出金額
    };
    // Paid only, received only, and both, each registered with Alt+R from the last amount typed.
    const Entry entries[] = {{"3", ""}, {"", "5"}, {"2", "4"}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.paid) + "/" + e.received);
        ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
        press(Qt::Key_Return);
        type(QString::fromUtf8(e.paid));
        if (*e.received) {
            press(Qt::Key_Return);
            type(QString::fromUtf8(e.received));
        }
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
        // The amount field left by the reset proposes nothing into the empty panel.
        EXPECT_EQ(form->d15zgE->text(), QString());
        EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    }
    EXPECT_EQ(cash(), (QStringList{"1|2022/10/07|<null>|10|10|繰越", "2|2022/10/07|3|<null>|7|<null>",
                                   "3|2022/10/07|<null>|5|12|<null>", "4|2022/10/07|2|4|14|<null>"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CashTest, ATypedBalanceIsKeptAndALoadedOneUntilAnAmountIsTyped) {
    restartWith({QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 3, NULL, 99, 'hand')")});
    // A new entry whose balance is typed over the proposal, registered from the memo field.
    press(Qt::Key_Return);
    type(QStringLiteral("4"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d15zgE"));
    EXPECT_EQ(form->d15zgE->text(), QStringLiteral("95"));
    retype(QStringLiteral("100"));
    press(Qt::Key_Return);
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(cash().last(), QStringLiteral("3|2022/10/08|4|<null>|100|<null>"));

    struct Case {
        const char* name;
        int tabs;          // from the date field of the loaded row to the field retyped
        const char* text;  // typed there, then Alt+R
        const char* stored;
    };
    // The second entry stored 99 by hand: a correction of its date alone keeps it; a correction
    // of its amount proposes again from the entry before (10 - 5).
    const Case cases[] = {
        {"the date corrected", 0, "2022/10/09", "2|2022/10/09|3|<null>|99|hand"},
        {"the amount corrected", 1, "5", "2|2022/10/08|5|<null>|5|hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith({QStringLiteral("delete from AKZGIO where CNT > 1"),
                     QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 3, NULL, 99, 'hand')")});
        for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("dg4"));
        press(Qt::Key_F3);  // the last entry
        ASSERT_EQ(form->d11cntL->caption(), QStringLiteral("2"));
        for (int i = 0; i < c.tabs; ++i) press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.text));
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(cash()[1], QString::fromUtf8(c.stored));
        EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CashTest, RegistrationChecksKeepThePanel) {
    struct Case {
        const char* name;
        const char* date;
        const char* paid;
        const char* message;
        const char* errorPart;
    };
    const Case cases[] = {
        {"no amount", "2022/10/08", "", "出金額、入金額に入力がありません", ""},
        {"a date that is none", "2022/02/30", "5", "日付を確認してください", ""},
        {"a balance that is no number", "2022/10/08", "5", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.errors.clear();
        retype(QString::fromUtf8(c.date));
        press(Qt::Key_Tab);
        retype(QString::fromUtf8(c.paid));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        if (!*c.message) retype(QStringLiteral("abc"));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        expectTold(c.message, c.errorPart);
        EXPECT_EQ(cash(), QStringList{"1|2022/10/07|<null>|10|10|繰越"});
        EXPECT_EQ(form->d12dtE->text(), QString::fromUtf8(c.date));
        EXPECT_EQ(form->d13sgE->text(), QString::fromUtf8(c.paid));
        for (int i = 0; i < 8 && focused() != QStringLiteral("d12dtE"); ++i) press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
}

TEST_F(CashTest, AnAmountThatIsNoNumberLeavesTheBalance) {
    press(Qt::Key_Return);
    type(QStringLiteral("1.5"));
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("1.5"))) << errors();
    EXPECT_EQ(form->d15zgE->text(), QString());
}

TEST_F(CashTest, F3CorrectsAndEscDropsTheCorrection) {
    typeCash(QStringLiteral("3"), QString(), QStringLiteral("7"), QStringLiteral("7"));
    for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);  // through the panel and the button into the grid
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->d11cntL->caption(), QStringLiteral("1"));
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    retype(QStringLiteral("12"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->d15zgE->text(), QStringLiteral("12"));  // the first entry starts from 0
    press(Qt::Key_Return);
    retype(QStringLiteral("ｸﾘｺｼ"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(cash(), (QStringList{"1|2022/10/07|<null>|12|12|ｸﾘｺｼ", "2|2022/10/07|3|<null>|7|<null>"}));
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));

    for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
    press(Qt::Key_F3);
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("修正"));
    for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->d11cntL->caption(), QString());
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(form->d12dtE->text(), QStringLiteral("2022/10/07"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CashTest, MemoSearchAndItsEndByEsc) {
    restartWith({QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 3, NULL, 7, 'lunch')"),
                 QStringLiteral("insert into AKZGIO values (3, '2022/10/09', 2, NULL, 5, 'bus')"),
                 QStringLiteral("insert into AKZGIO values (4, '2022/10/10', 2, NULL, 3, 'lunch box')")});
    for (int i = 0; i < 4; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d16tyE"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F1ｷｰで表中の摘要欄を検索します"));
    type(QStringLiteral("lunch"));
    press(Qt::Key_F1);
    EXPECT_EQ(focused(), QStringLiteral("dg4"));
    EXPECT_EQ(form->dg4->selectedField(), QStringLiteral("TYO"));
    EXPECT_EQ(form->tdm().qgg.recordCount(), 2);
    press(Qt::Key_F1);
    EXPECT_EQ(focused(), QStringLiteral("d16tyE"));
    EXPECT_EQ(form->d16tyE->text(), QStringLiteral("lunch box"));
    press(Qt::Key_F1);
    press(Qt::Key_Escape);
    EXPECT_EQ(form->tdm().qgg.recordCount(), 4);
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(form->d16tyE->text(), QString());
}

TEST_F(CashTest, ARecalculationThatFailsHalfWayLeavesEveryBalance) {
    restartWith({QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 3, NULL, 99, NULL)"),
                 QStringLiteral("insert into AKZGIO values (3, '2022/10/09', 2, NULL, 99, NULL)"),
                 QStringLiteral("create trigger refuse before update of ZG on AKZGIO when old.CNT = 3 "
                                "begin select raise(abort, 'refused here'); end")});
    const QStringList before = cash();
    for (int i = 0; i < 6; ++i) press(Qt::Key_Tab);
    press(Qt::Key_Return);
    EXPECT_EQ(cash(), before);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("refused here"))) << errors();
}

// A registration without a date is refused on both entry panels: told, the focus in the date
// field, nothing stored.
TEST_F(CashTest, RegistrationWithoutADateIsRefused) {
    struct Case {
        const char* name;
        int tab;
        int tabsToDate;  // Tab presses from the tab's first field to its date field
        QStringList toAmount;  // typed from the date field on, Tab between them
        const char* date;
        const char* table;
    };
    const Case cases[] = {{"現金出納", 0, 0, {QString(), QStringLiteral("5")}, "d12dtE", "AKZGIO"},
                          {"口座明細", 1, 2, {QString(), QStringLiteral("3"), QStringLiteral("5")}, "a13dtE", "AKZDTY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith({});
        if (c.tab != 0) toTab(0, c.tab);
        for (int i = 0; i < c.tabsToDate; ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QString::fromUtf8(c.date));
        const QString table = QString::fromUtf8(c.table);
        const QStringList before = rows(QStringLiteral("select * from %1 order by CNT").arg(table));
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        for (const QString& text : c.toAmount) {
            type(text);
            if (&text != &c.toAmount.last()) press(Qt::Key_Tab);
        }
        dialogs.messages.clear();
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日付を入力してください")});
        EXPECT_EQ(focused(), QString::fromUtf8(c.date));
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by CNT").arg(table)), before);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

}  // namespace
