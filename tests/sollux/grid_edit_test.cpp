// Cells edited in Sollux's grids, driven by keys: an edit is stored before F3 loads the row and
// before a registration, stored as a registration would store the column, refused with the
// conversion message when it does not convert, and each column edits in its input mode.
#include "tests/sollux/sollux_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

const QString kExample = QStringLiteral("1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱");

class GridEditTest : public SolluxTest {
protected:
    // From the date field of the 天気 tab, where the window starts, into dg1 on the column at
    // the given position, by keys.
    void toWeatherColumn(int column) {
        tabTo(QStringLiteral("dg1"));
        for (int i = 0; i < column; ++i) press(Qt::Key_Right);
    }
    // The cell editor of a grid that has the focus, or nullptr.
    static QLineEdit* openEditor() {
        QWidget* w = QApplication::focusWidget();
        return w && qobject_cast<QTableView*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)
                   ? qobject_cast<QLineEdit*>(w)
                   : nullptr;
    }
    QStringList weatherRows() { return rows(QStringLiteral("select * from ATNKI order by CNT")); }
};

// How the edit of 湿度 (80 -> 66) is left before F3.
struct F3Case {
    const char* name;
    bool enterFirst;  // Enter closes the cell editor before F3
};

void PrintTo(const F3Case& c, std::ostream* os) { *os << c.name; }

class PendingEditTest : public GridEditTest, public ::testing::WithParamInterface<F3Case> {};

TEST_P(PendingEditTest, EditSurvivesF3AndRegistration) {
    toWeatherColumn(2);  // 湿度
    type(QStringLiteral("66"));
    ASSERT_NE(openEditor(), nullptr);
    if (GetParam().enterFirst) press(Qt::Key_Return);
    press(Qt::Key_F3);
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("66"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|仮地名|21.0|66|15|25|晴|晴|晴|北東風弱"});
    EXPECT_EQ(rows(QStringLiteral("select typeof(ASIT) from ATNKI")), QStringList{"integer"});
    EXPECT_EQ(form->tdm().q1.asString(QStringLiteral("ASIT")), QStringLiteral("66"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, PendingEditTest,
                         ::testing::Values(F3Case{"EnterThenF3", true}, F3Case{"F3WithTheEditorOpen", false}),
                         [](const ::testing::TestParamInfo<F3Case>& p) { return std::string(p.param.name); });

// Alt+R pressed while a cell is still being edited: the edit is stored, then the panel (whose
// fields copied the row as the Tab keys passed them) registered and the grid reloaded, which
// shows both.
TEST_F(GridEditTest, EditSurvivesARegistrationAndTheReload) {
    toWeatherColumn(8);  // 摘要
    type(QStringLiteral("calm"));
    ASSERT_NE(openEditor(), nullptr);
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(weatherRows(), (QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|calm",
                                          "2|2022/10/06|仮地名|21.0|80|15|25|<null>|<null>|<null>|北東風弱"}));
    db::Query& q = form->tdm().q1;
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.valueAt(0, q.fieldIndex(QStringLiteral("TYO"))), QStringLiteral("calm"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// One cell typed over and left with Enter and Down: what the table then holds.
struct StoreCase {
    const char* name;
    int column;        // position in dg1
    const char* field;
    const char* text;  // "" empties the cell
    const char* row;   // the whole stored row afterwards
    const char* type;  // typeof() of the column
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreTest : public GridEditTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreTest, EditIsStoredAsARegistrationStoresTheColumn) {
    const StoreCase& c = GetParam();
    toWeatherColumn(c.column);
    if (*c.text) {
        type(QString::fromUtf8(c.text));
    } else {
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
    }
    press(Qt::Key_Return);
    press(Qt::Key_Escape);  // back to the panel: the grid is left
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(weatherRows(), QStringList{QString::fromUtf8(c.row)});
    EXPECT_EQ(rows(QStringLiteral("select typeof(%1) from ATNKI").arg(QString::fromUtf8(c.field))),
              QStringList{QString::fromUtf8(c.type)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTest,
    ::testing::Values(
        StoreCase{"WholeNumber", 2, "ASIT", "66", "1|2022/10/05|仮地名|21.0|66|15|25|晴|晴|晴|北東風弱", "integer"},
        StoreCase{"NegativeWholeNumber", 3, "SLON", "-4", "1|2022/10/05|仮地名|21.0|80|-4|25|晴|晴|晴|北東風弱", "integer"},
        StoreCase{"EmptyNumberIsNull", 4, "SHON", "", "1|2022/10/05|仮地名|21.0|80|15|<null>|晴|晴|晴|北東風弱", "null"},
        StoreCase{"DecimalTextCutToItsLength", 1, "ASON", "21.5555", "1|2022/10/05|仮地名|21.555|80|15|25|晴|晴|晴|北東風弱",
                  "text"},
        StoreCase{"NumberInATextColumnStaysText", 8, "TYO", "12", "1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|12", "text"},
        StoreCase{"EmptyTextIsNull", 8, "TYO", "", "1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|<null>", "null"}),
    [](const ::testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

// A text an integer column refuses: told with the column and the text, stored nowhere, kept in
// its cell for correction.
struct RefusedCase {
    const char* name;
    int column;
    const char* text;
    const char* message;  // the whole text of the error box
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public GridEditTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, RefusedTextIsStoredNowhereAndStaysForCorrection) {
    const RefusedCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    toWeatherColumn(c.column);
    type(text);
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], QString::fromUtf8(c.message));
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->text(), text);
    EXPECT_EQ(weatherRows(), QStringList{kExample});

    // Neither a registration nor a move gets past it.
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(weatherRows(), QStringList{kExample});
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->text(), text);

    retype(QStringLiteral("12"));
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(dialogs.errors.size(), 2);
    QStringList expected = kExample.split(QLatin1Char('|'));
    expected[c.column == 2 ? 4 : 5] = QStringLiteral("12");
    EXPECT_EQ(weatherRows(), QStringList{expected.join(QLatin1Char('|'))});
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest,
                         ::testing::Values(RefusedCase{"Percent", 2, "10%",
                                                       "湿度: 10% は整数ではありません。半角の数字で入力してください"},
                                           RefusedCase{"Decimal", 3, "1.5",
                                                       "底気温: 1.5 は整数ではありません。半角の数字で入力してください"},
                                           RefusedCase{"BeyondThirtyTwoBits", 2, "2147483648",
                                                       "湿度: 値が大きすぎます (-2147483648 から 2147483647)。"
                                                       "範囲内の値に直してください"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

// Each column's cell editor: only the place, weather and memo columns leave the input method on.
TEST_F(GridEditTest, CellEditorsUseTheColumnsInputModes) {
    struct Grid {
        const char* name;
        QStringList katakana;
    };
    const Grid grids[] = {{"dg1", {"ATEN", "HTEN", "YTEN", "TYO", "TNAM"}}, {"dg2", {"TNAM"}}};
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        if (QString::fromUtf8(g.name) == QStringLiteral("dg2")) {
            press(Qt::Key_Escape);  // from the 天気 tab's date field to the 日の出 tab
            press(Qt::Key_Right);
            press(Qt::Key_Tab);
        }
        tabTo(QString::fromUtf8(g.name));
        auto* grid = static_cast<ui::DbGrid*>(form->window().findControl(QString::fromUtf8(g.name)));
        auto* view = static_cast<QTableView*>(grid->widget());
        const int columns = view->model()->columnCount();
        ASSERT_GT(columns, 10);
        press(Qt::Key_Home);
        for (int column = 0; column < columns; ++column) {
            const QString field = grid->selectedField();
            press(Qt::Key_F2);
            QLineEdit* editor = openEditor();
            ASSERT_NE(editor, nullptr) << field.toStdString();
            EXPECT_EQ(editor->testAttribute(Qt::WA_InputMethodEnabled), g.katakana.contains(field))
                << field.toStdString();
            press(Qt::Key_Escape);  // closes the editor, the cell unchanged
            ASSERT_EQ(focused(), QString::fromUtf8(g.name));
            press(Qt::Key_Right);
        }
        press(Qt::Key_Escape);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
