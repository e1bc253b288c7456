// What a user of the 運用記録 tab would notice, driven through the real window: withdrawals in the
// daily chain, a correction loaded into its own fields, the first monthly record corrected from
// nothing, the note proposal, the month recalculated in record order, the new record's preview
// after the grid's cursor moved, and where Esc and the note fields lead.
#include "tests/mirta/mirta_fixture.h"

#include "tests/support/rows.h"

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::type;

namespace {

const QString kNoteHint = QStringLiteral("F10ｷｰで表中に入り、F10ｷｰで摘要欄をｺﾋﾟｰします");

class RecordTabTest : public MirtaTest {
protected:
    // Header month 2022/10 closing at 10000; the example row (2022/10/11) ends at 9000, so a
    // preview from the last row and the month's recalculation from B0 differ.
    void SetUp() override {
        MirtaTest::SetUp();
        exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 10000, 0, null)"));
        exec(QStringLiteral("update AUYDD set ZG = 9000"));
    }
    // Starts again on what the statements leave (the window opens on the stored rows).
    void restartWith(const QStringList& sql) {
        for (const QString& s : sql) exec(s);
        restart();
    }
    // From the account field to the daily date field, which proposes the last row's date.
    void toDate() {
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    }
    // From the account field along the tab order to the monthly month field.
    void toMonth() {
        for (int i = 0; i < 12 && focused() != QStringLiteral("k33ymE"); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    }
    // Replaces what the focused field holds, selecting it by keys first: an empty text empties it.
    static void overwrite(const QString& text) {
        press(Qt::Key_Home);
        press(Qt::Key_End, Qt::ShiftModifier);
        press(Qt::Key_Backspace);
        type(text);
    }
    QStringList daily() { return rows(QStringLiteral("select * from AUYDD order by CNT")); }
    QStringList monthly() { return rows(QStringLiteral("select * from AUYMM order by CNT")); }
};

TEST_F(RecordTabTest, AWithdrawalIsSubtractedAndF3LoadsEachAmountIntoItsOwnField) {
    restart();
    toDate();
    press(Qt::Key_Down, Qt::ShiftModifier);  // 2022/11/11, in the recorded month
    for (const char* amount : {"100", "500", "300"}) {  // gain, deposit, withdrawal
        press(Qt::Key_Return);
        overwrite(QString::fromUtf8(amount));
    }
    press(Qt::Key_Return);  // leaving the withdrawal previews from B0, as the registration stores
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("10300"));
    EXPECT_EQ(form->k18usgL->caption(), QStringLiteral("100"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);  // registered; the month chains from B0
    const QString stored = QStringLiteral("2|1|2022/11/11|100|500|300|10300|100|1|運用益");
    ASSERT_EQ(daily().mid(1), QStringList{stored});
    EXPECT_EQ(testsupport::queryRows(form->tdm().q1D).mid(1), QStringList{stored});

    for (int i = 0; i < 4; ++i) press(Qt::Key_Return);  // through the panel to the note
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    press(Qt::Key_F10);
    ASSERT_EQ(focused(), QStringLiteral("dg1D"));
    press(Qt::Key_F3);  // the last row, number 2
    ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    const std::pair<QString, const char*> loaded[] = {
        {form->k10ModL->caption(), "修正"}, {form->k11cntL->caption(), "2"},     {form->k13dtE->text(), "2022/11/11"},
        {form->k14ugE->text(), "100"},      {form->k15ngE->text(), "500"},       {form->k16hgE->text(), "300"},
        {form->k17zgL->caption(), "10300"}, {form->k18usgL->caption(), "100"},   {form->k19urL->caption(), "1"},
        {form->k20tyoE->text(), "運用益"}};
    for (const auto& [actual, expected] : loaded) EXPECT_EQ(actual, QString::fromUtf8(expected));
    press(Qt::Key_W, Qt::AltModifier);  // registered unchanged: the row stays as it was
    EXPECT_EQ(daily().mid(1), QStringList{stored});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(RecordTabTest, TheCorrectionOfTheFirstMonthlyRecordStartsFromNothing) {
    restartWith({QStringLiteral("update AUYMM set ZG = 5000 where CNT = 1")});
    toMonth();
    press(Qt::Key_Escape);  // into the monthly grid, on the header month's record (the last)
    ASSERT_EQ(focused(), QStringLiteral("dg2M"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    ASSERT_EQ(form->k31cntL->caption(), QStringLiteral("1"));
    press(Qt::Key_Return);
    overwrite(QStringLiteral("100"));
    press(Qt::Key_Return);  // not from its own 5000, nor from the header's 10000
    EXPECT_EQ(form->k37zgL->caption(), QStringLiteral("100"));
    EXPECT_EQ(form->k38urL->caption(), QStringLiteral("0"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(monthly(), (QStringList{"1|1|2022/09|100|0|0|100|0|繰越", "2|1|2022/10|0|0|0|10000|0|<null>"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(RecordTabTest, TheNoteProposesAGainOnlyWhenAGainWasTyped) {
    struct Case {
        const char* gain;
        const char* deposit;
        const char* note;  // what the note field holds once entered
    };
    const Case cases[] = {{"", "500", ""}, {"100", "", "運用益"}, {"", "", ""}};
    restart();
    toDate();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gain) + "/" + c.deposit);
        press(Qt::Key_Return);
        overwrite(QString::fromUtf8(c.gain));
        press(Qt::Key_Return);
        overwrite(QString::fromUtf8(c.deposit));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
        EXPECT_EQ(form->k20tyoE->text(), QString::fromUtf8(c.note));
        overwrite(QString());
        for (int i = 0; i < 4; ++i) press(Qt::Key_Escape);  // back through the amounts to the date
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    }
}

TEST_F(RecordTabTest, TheMonthIsRecalculatedInRecordOrderNotDateOrder) {
    restartWith({QStringLiteral("insert into AUYDD values (2, 1, '2022/11/05', 100, null, null, 0, 0, 0, 'a')"),
                 QStringLiteral("insert into AUYDD values (3, 1, '2022/11/02', -50, 500, null, 0, 0, 0, 'b')")});
    toDate();
    overwrite(QStringLiteral("2022/11/06"));
    press(Qt::Key_Return);
    overwrite(QStringLiteral("10"));
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(daily().mid(1), (QStringList{"2|1|2022/11/05|100|<null>|<null>|10100|100|1|a",
                                           "3|1|2022/11/02|-50|500|<null>|10550|50|0|b",
                                           "4|1|2022/11/06|10|<null>|<null>|10560|60|0|<null>"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(RecordTabTest, ANewRecordChainsFromTheLastRowAfterTheGridCursorMovedUp) {
    restartWith(
        {QStringLiteral("insert into AUYDD values (2, 1, '2022/11/01', 100, null, null, 10100, 100, 1, 'a')")});
    toDate();
    overwrite(QStringLiteral("2022/12/01"));  // outside the recorded month: stored as previewed
    for (int i = 0; i < 4; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    press(Qt::Key_F10);
    press(Qt::Key_Up);   // the grid's cursor on the first row (9000)
    press(Qt::Key_F10);  // its note copied back
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("k14ugE"));
    overwrite(QStringLiteral("50"));
    press(Qt::Key_Return);
    EXPECT_EQ(form->k17zgL->caption(), QStringLiteral("10150"));
    EXPECT_EQ(form->k18usgL->caption(), QStringLiteral("150"));
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(daily().mid(1), (QStringList{"2|1|2022/11/01|100|<null>|<null>|10100|100|1|a",
                                           "3|1|2022/12/01|50|<null>|<null>|10150|150|1|繰越"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, EscFromAGridLandsOnThePanelsFirstField) {
    // The daily grid, reached from the daily note field.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    for (int i = 0; i < 4; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k20tyoE"));
    press(Qt::Key_F10);
    ASSERT_EQ(focused(), QStringLiteral("dg1D"));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("k13dtE"));

    // The account grid, reached from 口座名 on the 口座 tab.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("z12znmE"));
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("dg4Z"));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("z12znmE"));
}

TEST_F(MirtaTest, EnteringANoteFieldShowsItsF10Hint) {
    struct Case {
        const char* field;
        const char* from;  // the panel's first field, reached by Tab from the account field
        int enters;        // Enter presses from there to the note
    };
    const Case cases[] = {{"k20tyoE", "k13dtE", 4}, {"k39tyoE", "k33ymE", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        restart();
        for (int i = 0; i < 12 && focused() != QString::fromUtf8(c.from); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QString::fromUtf8(c.from));
        for (int i = 0; i < c.enters; ++i) press(Qt::Key_Return);
        ASSERT_EQ(focused(), QString::fromUtf8(c.field));
        EXPECT_EQ(form->p1->caption(), kNoteHint);
        press(Qt::Key_Return);  // leaving it empties the hint line
        EXPECT_EQ(form->p1->caption(), QString());
    }
}

}  // namespace

namespace {

// A file may bring two rows under one number: a correction of one of them would overwrite the
// other, so every panel of the program refuses it whole, every row stays and the panel keeps what
// was typed.
TEST_F(MirtaTest, ACorrectionOfANumberTwoRowsShareIsRefusedInEveryPanel) {
    using Form = mirta::TMirtaF;
    struct Case {
        const char* name;
        const char* twin;  // the second row under number 1
        const char* table;
        int rights;        // Right keys on the tab strip to the panel's tab (0: the record tab)
        const char* grid;
        ui::Label* Form::*number;  // the label that shows the number loaded
        ui::Edit* Form::*first;    // where F3 leaves the focus
        int returns;               // Enter from there to the field retyped
        ui::Edit* Form::*retyped;
        const char* text;
        Qt::Key registerKey;  // with Alt
    };
    const Case cases[] = {
        {"daily", "insert into AUYDD values (1, 1, '2022/10/12', 5, null, null, 10005, 5, 0, 'twin')", "AUYDD", 0,
         "dg1D", &Form::k11cntL, &Form::k13dtE, 1, &Form::k14ugE, "300", Qt::Key_W},
        {"monthly", "insert into AUYMM values (1, 1, '2022/10', 5, 0, 0, 5, 0, 'twin')", "AUYMM", 0, "dg2M",
         &Form::k31cntL, &Form::k33ymE, 1, &Form::k34ugE, "-40", Qt::Key_R},
        {"account", "insert into AUYKZL (KID) values (1)", "AUYKZL", 2, "dg4Z", &Form::z11kidL,
         &Form::z12znmE, 0, &Form::z12znmE, "口座C", Qt::Key_R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromUtf8(c.twin));
        restart();
        dialogs.errors.clear();
        const QString all = QStringLiteral("select rowid, * from %1 order by rowid").arg(QString::fromUtf8(c.table));
        const QStringList before = rows(all);
        if (c.rights > 0) {
            press(Qt::Key_Escape);  // from the account field to the tab strip
            for (int i = 0; i < c.rights; ++i) press(Qt::Key_Right);
        }
        for (int i = 0; i < 30 && focused() != QString::fromUtf8(c.grid); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QString::fromUtf8(c.grid));
        press(Qt::Key_F3);
        ASSERT_EQ(focused(), (form.get()->*c.first)->name());
        ASSERT_EQ((form.get()->*c.number)->caption(), QStringLiteral("1"));
        for (int i = 0; i < c.returns; ++i) press(Qt::Key_Return);
        ASSERT_EQ(focused(), (form.get()->*c.retyped)->name());
        testsupport::retype(QString::fromUtf8(c.text));
        press(c.registerKey, Qt::AltModifier);
        EXPECT_EQ(dialogs.errors,
                  QStringList{QStringLiteral("番号 1 の行が 2 行あり、修正するとすべてが同じ内容になるため、登録しませんでした。"
                                             "CSV ファイルで番号が重ならないように直してから読み込み直してください")});
        EXPECT_EQ(rows(all), before);
        EXPECT_EQ((form.get()->*c.number)->caption(), QStringLiteral("1"));
        EXPECT_EQ((form.get()->*c.retyped)->text(), QString::fromUtf8(c.text));
    }
}

}  // namespace
