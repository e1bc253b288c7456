// Typing as a person does: typed text replaces the date or balance a field proposed on entering,
// a refused amount keeps its field, and a click on a tab and then on a button runs the button
// with the fields as they stand.
#include "tests/bolk/bolk_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using testsupport::BolkTest;
using testsupport::press;
using testsupport::type;

namespace {

QString selected(ui::Edit* e) { return static_cast<QLineEdit*>(e->widget())->selectedText(); }

// Clicks the left button at pos inside w and handles what it caused.
void click(QWidget* w, QPoint pos) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QApplication::processEvents();
}

TEST_F(BolkTest, TypingReplacesTheProposedDateAndARefusedAmountKeepsItsField) {
    ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(selected(form->d12dtE), QStringLiteral("2022/10/07")) << "copied from the last row";
    type(QStringLiteral("2022/10/09"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d13sgE"));
    type(QStringLiteral("abc"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("d13sgE"));
    EXPECT_EQ(selected(form->d13sgE), QStringLiteral("abc"));
    EXPECT_EQ(form->d15zgE->text(), QString()) << "no balance worked out from a refused amount";
    EXPECT_EQ(dialogs.errors.size(), 1) << errors();
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d15zgE"));
    EXPECT_EQ(selected(form->d15zgE), QStringLiteral("7")) << "the balance proposed";
    press(Qt::Key_Return);
    type(QStringLiteral("ｺｳﾂｳﾋ"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("d17rgB"));
    press(Qt::Key_Return);
    // The date of the entry just registered is proposed again; a new date is typed over it.
    ASSERT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(selected(form->d12dtE), QStringLiteral("2022/10/09"));
    type(QStringLiteral("2022/10/10"));
    press(Qt::Key_Return);
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select * from AKZGIO order by CNT")),
              (QStringList{"1|2022/10/07|<null>|10|10|繰越", "2|2022/10/09|3|<null>|7|ｺｳﾂｳﾋ",
                           "3|2022/10/10|2|<null>|5|<null>"}));
    EXPECT_EQ(dialogs.errors.size(), 1) << "told once: " << errors();
}

// Three accounts in two groups, one entry each.
const QStringList kAccounts{
    QStringLiteral("delete from AKZLST"),
    QStringLiteral("delete from AKZDTY"),
    QStringLiteral("insert into AKZLST values (1, 1, '普通', 'A', '001', '11', NULL)"),
    QStringLiteral("insert into AKZLST values (2, 1, '普通', 'B', '002', '22', NULL)"),
    QStringLiteral("insert into AKZLST values (3, 2, '普通', 'C', '003', '33', NULL)"),
    QStringLiteral("insert into AKZDTY values (1, 1, '2022/10/01', 1, NULL, 100, 100, 'a')"),
    QStringLiteral("insert into AKZDTY values (2, 2, '2022/10/02', 1, NULL, 50, 50, 'b')"),
    QStringLiteral("insert into AKZDTY values (3, 3, '2022/10/03', 1, NULL, 30, 30, 'c')"),
};

TEST_F(BolkTest, SummaryDateTypedOverTodayAndRunByAClickRightAfterTheTab) {
    restartWith(kAccounts);
    // By the keys: today is proposed and selected; the typed date replaces it.
    toTab(0, 2);
    ASSERT_EQ(focused(), QStringLiteral("b01dtE"));
    EXPECT_EQ(selected(form->b01dtE), QStringLiteral("2022/10/20"));
    type(QStringLiteral("2022/10/02"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b02skB"));
    press(Qt::Key_Return);
    const QStringList onTheSecond{"1|1|A|2022/10/01|100|a|2022/10/02", "1|2|B|2022/10/02|50|b|2022/10/02",
                                  "1|99|SD計|<null>|150|<null>|2022/10/02",
                                  "2|99|SD計|<null>|<null>|<null>|2022/10/02",
                                  "2|99|合計|<null>|150|<null>|2022/10/02"};
    EXPECT_EQ(rows(QStringLiteral("select * from LKSZ order by rowid")), onTheSecond);

    // By the mouse on a fresh start: clicking the tab and then 集計 enters the tab as the keys do,
    // so today is proposed, and the summary runs on it with the focus on the button.
    restartWith({});
    auto* strip = form->pc->widget()->findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    click(strip, strip->tabRect(2).center());
    ASSERT_EQ(form->pc->activeIndex(), 2);
    click(form->b02skB->widget(), QPoint(10, 10));
    EXPECT_EQ(focused(), QStringLiteral("b02skB"));
    EXPECT_EQ(form->b01dtE->text(), QStringLiteral("2022/10/20"));
    EXPECT_EQ(rows(QStringLiteral("select * from LKSZ order by rowid")),
              (QStringList{"1|1|A|2022/10/01|100|a|2022/10/20", "1|2|B|2022/10/02|50|b|2022/10/20",
                           "1|99|SD計|<null>|150|<null>|2022/10/20", "2|3|C|2022/10/03|30|c|2022/10/20",
                           "2|99|SD計|<null>|30|<null>|2022/10/20", "2|99|合計|<null>|180|<null>|2022/10/20"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
