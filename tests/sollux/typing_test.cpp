// Typing a day as a person does: typed text replaces what a field proposed or copied on entering,
// and a click on a grid row right after a click on its tab leaves the focus on that row.
#include "tests/sollux/sollux_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::type;

namespace {

// The whole text of an edit is selected.
bool wholeSelected(ui::Edit* e) {
    return static_cast<QLineEdit*>(e->widget())->selectedText() == e->text() && !e->text().isEmpty();
}

// Clicks the left button at pos inside w and handles what it caused.
void click(QWidget* w, QPoint pos) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QApplication::processEvents();
}

TEST_F(SolluxTest, TypedValuesReplaceTheProposedAndCopiedOnes) {
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_TRUE(wholeSelected(form->b12dtE)) << "the proposed date";
    press(Qt::Key_Return);                  // the proposed date is kept
    struct Field {
        ui::Edit* edit;
        QString copied;
        QString typed;  // empty: Enter keeps the copy
    };
    const Field fields[] = {
        {form->b13tkE, QStringLiteral("仮地名"), QStringLiteral("Sapporo")},
        {form->b14onE, QStringLiteral("21.0"), QStringLiteral("22")},
        {form->b15siE, QStringLiteral("80"), QStringLiteral("65")},
        {form->b16LonE, QStringLiteral("15"), QString()},
        {form->b17HonE, QStringLiteral("25"), QStringLiteral("9")},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.edit->name().toStdString());
        ASSERT_EQ(focused(), f.edit->name());
        EXPECT_EQ(f.edit->text(), f.copied);
        EXPECT_TRUE(wholeSelected(f.edit));
        type(f.typed);
        press(Qt::Key_Return);
    }
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);  // no weather words
    ASSERT_EQ(focused(), QStringLiteral("b21tyoE"));
    EXPECT_TRUE(wholeSelected(form->b21tyoE));
    type(QStringLiteral("ﾅﾝﾌﾟｳ"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b22rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")),
              (QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱",
                           "2|2022/10/06|Sapporo|22|65|15|9|<null>|<null>|<null>|ﾅﾝﾌﾟｳ"}));
    // After the registration the next date is proposed, selected, and typing replaces it.
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/07"));
    EXPECT_TRUE(wholeSelected(form->b12dtE));
    type(QStringLiteral("2022/10/10"));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/10"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SolluxTest, ClickOnAGridRowRightAfterItsTabKeepsTheFocusThereForF3) {
    restartWith(QStringLiteral(
        "insert into ATNHD (CNT, DT, NDHH, NDMM, NDSS, NIHH, NIMM, NISS, TNAM, IDO, KDO) values "
        "(2, '2022/10/06', 5, 59, 4, 17, 48, 30, 'ﾏﾁ', '43.06', '141.35'),"
        " (3, '2022/10/07', 6, 0, 1, 17, 46, 58, 'ﾏﾁ', '43.06', '141.35')"));
    auto* strip = form->pc->widget()->findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    click(strip, strip->tabRect(1).center());
    ASSERT_EQ(form->pc->activeIndex(), 1);
    auto* view = static_cast<QTableView*>(form->dg2->widget());
    click(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(focused(), QStringLiteral("dg2"));
    EXPECT_EQ(form->tdm().q2.recNo(), 1);
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F3ｷｰでﾃﾞｰﾀ修正します"));
    press(Qt::Key_F3);
    EXPECT_EQ(focused(), QStringLiteral("c25dtE"));
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->c11cntL->caption(), QStringLiteral("2"));
    QStringList panel;
    for (ui::Edit* e : {form->c25dtE, form->c26dhE, form->c27dmE, form->c28dsE, form->c30ihE, form->c31imE,
                        form->c32isE, form->c12tkE})
        panel << e->text();
    EXPECT_EQ(panel.join(QLatin1Char('|')), QStringLiteral("2022/10/06|5|59|4|17|48|30|ﾏﾁ"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
