// The 口座編集 tab driven through the real window: the account list edited in its grid, a new row
// below the last account that becomes an account only when typed into, changes refused when an
// id or group is no whole number or an id is taken, deletion after the question, and the cursor
// and the column widths kept through appends, deletions and summaries.
#include "tests/bolk/bolk_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using testsupport::BolkTest;
using testsupport::press;
using testsupport::type;

namespace {

// Accounts 1, 3 and 5 in two groups: the next id is 6.
const QStringList kThreeAccounts{
    QStringLiteral("delete from AKZLST"),
    QStringLiteral("insert into AKZLST values (1, 2, '普通', 'A', '001', '11', NULL)"),
    QStringLiteral("insert into AKZLST values (3, 1, '普通', 'C', '003', '33', NULL)"),
    QStringLiteral("insert into AKZLST values (5, 1, '普通', 'E', '005', '55', NULL)"),
};

// dg3's column widths in characters from the shipped catalog: numbers by their display width,
// texts by their length.
const std::vector<int> kListWidths{3, 3, 10, 20, 10, 20, 40};

class ListTest : public BolkTest {
protected:
    QStringList accounts() { return rows(QStringLiteral("select * from AKZLST order by rowid")); }
    // The account the list's cursor stands on, and how many rows the grid shows.
    QString current() { return form->tdm().qkl.asString(QStringLiteral("KID")); }
    int shown() { return form->tdm().qkl.recordCount(); }
    std::vector<int> widths() {
        std::vector<int> w;
        const db::Query& q = form->tdm().qkl;
        for (int i = 0; i < q.fieldCount(); ++i) w.push_back(q.displayWidth(i));
        return w;
    }
    // A click on a row of the grid, at its first cell.
    void click(int row) {
        auto* view = static_cast<QTableView*>(form->dg3->widget());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }
    // Types text over the grid's current cell, a key at a time to whichever widget has the focus
    // (the first key opens the cell editor), and closes the editor with Enter.
    void editCell(const QString& text) {
        for (QChar c : text) type(QString(c));
        press(Qt::Key_Return);
    }
};

TEST_F(ListTest, AnAccountIsAppendedChangedAndDeleted) {
    toTab(0, 3);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    press(Qt::Key_Down);  // below the last account: a new row showing the next id, not stored yet
    EXPECT_EQ(accounts(), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
    EXPECT_EQ(form->tdm().qkl.recNo(), 1);
    EXPECT_EQ(form->tdm().qkl.asString(QStringLiteral("KID")), QStringLiteral("2"));
    press(Qt::Key_Right);
    editCell(QStringLiteral("2"));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    editCell(QStringLiteral("Bank"));
    press(Qt::Key_Right);
    editCell(QStringLiteral("0012"));
    press(Qt::Key_Up);  // leaving the row stores it
    EXPECT_EQ(accounts(), (QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>", "2|2|<null>|Bank|0012|<null>|<null>"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();

    press(Qt::Key_Down);
    dialogs.answers = {false};
    press(Qt::Key_Delete, Qt::ControlModifier);
    // The question names the account by its number and name (its account number is empty).
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("レコードを削除しますか?\nKID 2  口座名 Bank"));
    EXPECT_EQ(accounts().size(), 2);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(accounts(), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
    EXPECT_EQ(form->tdm().qkl.recordCount(), 1);
}

TEST_F(ListTest, IdsAndGroupsMustBeWholeNumbersAndIdsUnique) {
    struct Case {
        const char* name;
        int column;  // 0 KID, 1 SD
        const char* text;
        const char* errorPart;
    };
    const Case cases[] = {
        {"an id taken by another account", 0, "1", "1"},
        {"an id that is no number", 0, "x1", "x1"},
        {"a group that is no number", 1, "1.5", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith({QStringLiteral("delete from AKZLST where KID <> 1"),
                     QStringLiteral("insert into AKZLST values (2, 1, '普通', 'B', '002', '22', NULL)")});
        toTab(0, 3);
        press(Qt::Key_Down);
        for (int i = 0; i < c.column; ++i) press(Qt::Key_Right);
        dialogs.errors.clear();
        editCell(QString::fromUtf8(c.text));
        press(Qt::Key_Up);
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(c.errorPart))) << errors();
        EXPECT_EQ(accounts(), (QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>", "2|1|普通|B|002|22|<null>"}));
        EXPECT_TRUE(form->dg3->hasPendingEdit());  // kept in the grid for correction
    }
}

TEST_F(ListTest, ANewRowLeftUntouchedGoesAgain) {
    enum class Leave { ThreeDownsAndUp, Esc, CtrlDelete, ClickAbove, ToTheTabs };
    struct Case {
        const char* name;
        Leave leave;
        const char* cursor;  // the account the cursor stands on afterwards
    };
    const Case cases[] = {
        {"three Downs and an Up", Leave::ThreeDownsAndUp, "5"},
        {"Esc", Leave::Esc, "5"},
        {"Ctrl+Delete, without the question", Leave::CtrlDelete, "5"},
        {"a click on the first row", Leave::ClickAbove, "1"},
        {"the focus to the tab strip", Leave::ToTheTabs, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith(kThreeAccounts);
        const QStringList before = accounts();
        toTab(0, 3);
        ASSERT_EQ(focused(), QStringLiteral("dg3"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);  // on the last account: a new row with the next id
        EXPECT_EQ(shown(), 4);
        EXPECT_EQ(current(), QStringLiteral("6"));
        switch (c.leave) {
        case Leave::ThreeDownsAndUp:
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            EXPECT_EQ(shown(), 4);  // one new row, however often Down is pressed
            press(Qt::Key_Up);
            break;
        case Leave::Esc: press(Qt::Key_Escape); break;
        case Leave::CtrlDelete: press(Qt::Key_Delete, Qt::ControlModifier); break;
        case Leave::ClickAbove:
            click(0);
            EXPECT_TRUE(QTest::qWaitFor([this] { return shown() == 3; }));
            break;
        case Leave::ToTheTabs: form->pc->focusTabs(); break;
        }
        EXPECT_EQ(accounts(), before);
        EXPECT_EQ(shown(), 3);
        EXPECT_EQ(current(), QString::fromUtf8(c.cursor));
        EXPECT_EQ(widths(), kListWidths);
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
    // Nor does stepping the account id meet an empty account.
    form->pc->focusTabs();
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    for (const char* id : {"3", "5", "1"}) {  // from the account shown, 1
        press(Qt::Key_Down);
        EXPECT_EQ(form->a01idE->text(), QString::fromUtf8(id));
    }
}

TEST_F(ListTest, ATypedNewRowBecomesOneAccountWithTheNextId) {
    struct Case {
        const char* name;
        int column;  // the cell typed into
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"a group", 1, "1", "6|1|<null>|<null>|<null>|<null>|<null>"},
        {"a name cut to its length", 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "6|<null>|<null>|ABCDEFGHIJKLMNOPQRST|<null>|<null>|<null>"},
        {"an id of its own", 0, "9", "9|<null>|<null>|<null>|<null>|<null>|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith(kThreeAccounts);
        const QStringList before = accounts();
        toTab(0, 3);
        for (int i = 0; i < 3; ++i) press(Qt::Key_Down);
        for (int i = 0; i < c.column; ++i) press(Qt::Key_Right);
        editCell(QString::fromUtf8(c.text));
        press(Qt::Key_Down);  // stores the row, and opens a new one below it
        EXPECT_EQ(accounts(), before + QStringList{QString::fromUtf8(c.stored)});
        EXPECT_EQ(shown(), 5);
        press(Qt::Key_Up);  // the second new row goes; the cursor is on the account just made
        EXPECT_EQ(accounts().size(), 4);
        EXPECT_EQ(shown(), 4);
        EXPECT_EQ(current(), QString::fromUtf8(c.stored).section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(widths(), kListWidths);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

TEST_F(ListTest, TheCursorStaysOnItsAccountThroughASummaryAnAppendAndADeletion) {
    restartWith(kThreeAccounts);
    toTab(0, 3);
    press(Qt::Key_Down);
    ASSERT_EQ(current(), QStringLiteral("3"));
    // A summary puts the list in group order (3, 5, 1); the cursor stays on account 3.
    form->pc->focusTabs();
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("b01dtE"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(rows(QStringLiteral("select count(*) from LKSZ")), QStringList{"4"});
    form->pc->focusTabs();
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    EXPECT_EQ(current(), QStringLiteral("3"));
    EXPECT_EQ(form->tdm().qkl.recNo(), 0);
    EXPECT_EQ(widths(), kListWidths);

    // An account appended at the end, without a group, goes to the top of the group order when
    // the new row is left; the cursor goes with it.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    editCell(QStringLiteral("New"));
    form->pc->focusTabs();
    EXPECT_EQ(accounts().last(), QStringLiteral("6|<null>|<null>|New|<null>|<null>|<null>"));
    EXPECT_EQ(current(), QStringLiteral("6"));
    EXPECT_EQ(form->tdm().qkl.recNo(), 0);
    EXPECT_EQ(widths(), kListWidths);

    // Deleting it leaves the cursor where it stood: on account 3, now first.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("レコードを削除しますか?\nKID 6  口座名 New"));
    EXPECT_EQ(accounts(), (QStringList{"1|2|普通|A|001|11|<null>", "3|1|普通|C|003|33|<null>", "5|1|普通|E|005|55|<null>"}));
    EXPECT_EQ(current(), QStringLiteral("3"));
    EXPECT_EQ(widths(), kListWidths);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// "abc" typed into a new row's 区分 cell: told once, naming the column as the user knows it; the
// editor keeps the text selected and the window answers every key and click without telling it
// again; Esc abandons it, and a number typed then makes the row an account.
TEST_F(ListTest, ARefusedGroupIsToldOnceAndEscAbandonsIt) {
    toTab(0, 3);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    editCell(QStringLiteral("abc"));
    QApplication::processEvents();
    const QStringList told{QStringLiteral("区分: abc は整数ではありません。半角の数字で入力してください")};
    EXPECT_EQ(dialogs.errors, told);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("abc"));
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_F2, Qt::Key_Up, Qt::Key_Down, Qt::Key_F3}) {
        press(k);
        QApplication::processEvents();
    }
    auto* strip = form->pc->widget()->findChild<QTabBar*>();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(0).center());
    QApplication::processEvents();
    EXPECT_EQ(form->pc->activeIndex(), 3);
    EXPECT_EQ(dialogs.errors, told);
    EXPECT_EQ(accounts(), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("abc"));

    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("dg3"));
    EXPECT_EQ(form->tdm().qkl.asString(QStringLiteral("SD")), QString());
    editCell(QStringLiteral("2"));
    press(Qt::Key_Up);
    EXPECT_EQ(dialogs.errors, told);
    EXPECT_EQ(accounts(), (QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>", "2|2|<null>|<null>|<null>|<null>|<null>"}));
}

}  // namespace
