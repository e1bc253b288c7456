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

// A click into a 天気 field that copies the grid's value when entered empty: the copy is selected,
// typing replaces it, and the field takes no more than its column's characters.
struct ClickCase {
    const char* name;
    ui::Edit* sollux::TSolluxF::*field;
    const char* typed;
    const char* row;  // the whole row registered
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickIntoAFieldTest : public SolluxTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickIntoAFieldTest, TypedTextReplacesTheCopyAndIsStoredAsShown) {
    const ClickCase& c = GetParam();
    ui::Edit* e = form.get()->*c.field;
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    ASSERT_TRUE(e->text().isEmpty());
    click(e->widget(), QPoint(6, e->widget()->height() / 2));
    ASSERT_EQ(focused(), e->name());
    EXPECT_TRUE(wholeSelected(e)) << e->text().toStdString();
    type(QString::fromUtf8(c.typed));
    const QString shown = e->text();
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI where CNT = 2")), QStringList{QString::fromUtf8(c.row)});
    EXPECT_TRUE(QString::fromUtf8(c.row).contains(QLatin1Char('|') + shown + QLatin1Char('|')) ||
                QString::fromUtf8(c.row).endsWith(QLatin1Char('|') + shown))
        << "stored as shown: " << shown.toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ClickIntoAFieldTest,
    ::testing::Values(
        ClickCase{"RoomTemperature", &sollux::TSolluxF::b14onE, "18.5",
                  "2|2022/10/06|仮地名|18.5|<null>|<null>|<null>|<null>|<null>|<null>|<null>"},
        ClickCase{"RoomTemperatureCutToItsSixCharacters", &sollux::TSolluxF::b14onE, "218.51.0",
                  "2|2022/10/06|仮地名|218.51|<null>|<null>|<null>|<null>|<null>|<null>|<null>"},
        ClickCase{"Humidity", &sollux::TSolluxF::b15siE, "65",
                  "2|2022/10/06|仮地名|<null>|65|<null>|<null>|<null>|<null>|<null>|<null>"},
        ClickCase{"Memo", &sollux::TSolluxF::b21tyoE, "ﾊﾚ",
                  "2|2022/10/06|仮地名|<null>|<null>|<null>|<null>|<null>|<null>|<null>|ﾊﾚ"}),
    [](const ::testing::TestParamInfo<ClickCase>& p) { return std::string(p.param.name); });

// A click on the 日の出 tab, then a click into 出時: the date is proposed as when the tab is
// entered by keys, the focus stays in 出時, and the registered row carries the date.
TEST_F(SolluxTest, ClickOnTheDaylightTabProposesTheDateAsKeysDo) {
    auto* strip = form->pc->widget()->findChild<QTabBar*>();
    click(strip, strip->tabRect(1).center());
    ASSERT_EQ(form->pc->activeIndex(), 1);
    click(form->c26dhE->widget(), QPoint(6, form->c26dhE->widget()->height() / 2));
    EXPECT_EQ(focused(), QStringLiteral("c26dhE"));
    EXPECT_EQ(form->c25dtE->text(), QStringLiteral("2022/10/06"));
    EXPECT_EQ(form->c25dtE->color(), ui::colors::window()) << "the date field was left again";
    EXPECT_TRUE(wholeSelected(form->c26dhE)) << "the copied hour";
    for (const char* t : {"6", "0", "0", "17", "0"}) {
        type(QString::fromUtf8(t));
        press(Qt::Key_Return);
    }
    type(QStringLiteral("0"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNHD where CNT = 2")),
              QStringList{"2|仮地名|35.68123|139.76712|2022/10/06|6|0|0|103|17|0|0|-3053|11|0|0|-3156|-3023|21600|61200|"
                          "39600|<null>"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// A registration without a date is refused on both tabs: told, the focus in the date field,
// nothing stored.
TEST_F(SolluxTest, RegistrationWithoutADateIsRefused) {
    struct Case {
        const char* name;
        ui::Edit* date;
        const char* table;
    };
    const Case cases[] = {{"天気", form->b12dtE, "ATNKI"}, {"日の出", form->c25dtE, "ATNHD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table);
        const QStringList before = rows(QStringLiteral("select * from %1 order by CNT").arg(table));
        if (c.date == form->c25dtE) {  // to the 日の出 tab by keys
            press(Qt::Key_Escape);
            press(Qt::Key_Right);
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focused(), c.date->name());
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        dialogs.messages.clear();
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日付を入力してください")});
        EXPECT_EQ(focused(), c.date->name());
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by CNT").arg(table)), before);
    }
}

// The whole-number fields refuse a text that is none when left: told by the caption, the focus
// stays with the text selected; a number then moves on.
TEST_F(SolluxTest, WholeNumberFieldsAreCheckedWhenLeft) {
    struct Case {
        ui::Edit* field;
        const char* message;
    };
    const Case cases[] = {
        {form->b15siE, "湿度: 4x は整数ではありません。半角の数字で入力してください"},
        {form->b16LonE, "最低気温: 4x は整数ではありません。半角の数字で入力してください"},
        {form->b17HonE, "最高気温: 4x は整数ではありません。半角の数字で入力してください"},
        {form->c26dhE, "日の出の時: 4x は整数ではありません。半角の数字で入力してください"},
        {form->c31imE, "日の入の分: 4x は整数ではありません。半角の数字で入力してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->name().toStdString());
        if (c.field == form->c26dhE) form->pc->setActiveIndex(1);
        c.field->setFocus();
        testsupport::retype(QStringLiteral("4x"));
        dialogs.errors.clear();
        press(Qt::Key_Tab);
        EXPECT_EQ(dialogs.errors, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focused(), c.field->name());
        EXPECT_TRUE(wholeSelected(c.field));
        type(QStringLiteral("12"));
        press(Qt::Key_Tab);
        EXPECT_NE(focused(), c.field->name());
        EXPECT_EQ(dialogs.errors.size(), 1);
    }
}

// Esc on a register button goes back one control, as in the fields.
TEST_F(SolluxTest, EscOnTheRegisterButtonsGoesBack) {
    form->b22rgB->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("b21tyoE"));
    form->pc->setActiveIndex(1);
    form->c42rgB->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("c32isE"));
    form->pc->setActiveIndex(2);
    form->d01wtB->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("pc")) << "from the first button of the CSV tab to the tab strip";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A grid cell takes no more characters than its column keeps, as a panel field does: what the
// cell showed while typed is what is stored.
TEST_F(SolluxTest, AGridCellTakesNoMoreThanItsColumnKeeps) {
    const QString row = QStringLiteral("select * from ATNKI where CNT = 1");
    const QStringList before = rows(row);
    ASSERT_EQ(before.size(), 1);
    tabTo(QStringLiteral("dg1"));
    for (int i = 0; i < 12 && form->dg1->selectedField() != QStringLiteral("TYO"); ++i) press(Qt::Key_Right);
    ASSERT_EQ(form->dg1->selectedField(), QStringLiteral("TYO"));  // 摘要
    const QString typed = QStringLiteral("1234567890").repeated(4) + QStringLiteral("ABCDE");
    type(typed);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), typed.left(40));
    press(Qt::Key_Return);
    QStringList fields = before.front().split(QLatin1Char('|'));
    fields.last() = typed.left(40);
    EXPECT_EQ(rows(row), QStringList{fields.join(QLatin1Char('|'))});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
