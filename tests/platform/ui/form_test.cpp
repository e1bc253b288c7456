// Scenario tests of the controls on a shown form: focus events, keys, tab order, the button's
// access key, the page control's tab strip and pages, alignment, and the grid over a query.
#include "platform/sys/checked.h"
#include "platform/sys/messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <memory>
#include <stdexcept>

namespace {

// A form like the programs' main forms: a header panel, a page control with two pages holding
// edits, a button and a grid over a five-row table, and a status panel at the bottom. Its parts are
// public, for the tables of cases that act on them.
class FormTest : public ::testing::Test {
public:
    // The members, grid included, exist before this body runs, so the grid is built on a query
    // that is still closed and gets its rows when the query opens here.
    FormTest() {
        conn.setDatabase(QStringLiteral("SQDB.DB"));
        conn.open();
        conn.execute(QStringLiteral(
            "CREATE TABLE items(code INTEGER, name TEXT, qty INTEGER);"
            "INSERT INTO items VALUES (1,'りんご',10),(2,'みかん',20),(3,'ぶどう',30),"
            "(4,'もも',40),(5,'なし',50);"));
        // Ordered by code, so row number r, counted from 0, holds code r + 1. The row checks of
        // the tests rely on it.
        query.setSql(QStringLiteral("SELECT code, name, qty FROM items ORDER BY code"));
        // Names the table that edited rows are written to. Without it the grid opens no editor.
        query.setUpdateTable(QStringLiteral("items"));
        query.open();

        form.setClientBounds(190, 120, 902, 633);
        // Only the height matters for a panel aligned to the top or bottom. The width of 0 is
        // replaced by the width of the form.
        head.setBounds(0, 0, 0, 40);
        head.setAlign(ui::Align::Top);
        head.setCaption(QStringLiteral("帳簿テスト"));
        head.setFont(ui::programFont(20));
        status.setBounds(0, 0, 0, 24);
        status.setAlign(ui::Align::Bottom);
        status.setBevelInner(ui::Panel::Bevel::Lowered);
        pages.setAlign(ui::Align::Client);
        pages.setFont(ui::programFont(16));
        codeL.setBounds(8, 8, 80, 24);
        code.setBounds(96, 8, 120, 26);
        name.setBounds(224, 8, 240, 26);
        skipped.setBounds(472, 8, 80, 26);
        // Stands between nameE and saveB, so a move by Tab in either direction has to pass over
        // it.
        skipped.setTabStop(false);
        save.setBounds(560, 8, 120, 30);
        grid.setBounds(8, 48, 700, 300);
        grid.setFont(ui::programFont(16));
        // The last column has an empty title and therefore shows its field name, qty, in the
        // header and in messages.
        grid.setColumns({{QStringLiteral("code"), QStringLiteral("コード")},
                         {QStringLiteral("name"), QStringLiteral("品名")},
                         {QStringLiteral("qty"), QString()}});
        memo.setBounds(8, 8, 300, 26);
        // The tab strip comes first and memoE last. As memoE lies on the second page, moves made
        // while the first page is active must leave it out.
        form.setTabOrder({&pages, &code, &name, &skipped, &save, &grid, &memo});

        // Each edit turns yellow while entered and back to the window colour when left, and writes
        // both events to the log. The pointer is captured by value because the loop variable is
        // gone when the handlers run. A test that sets its own handler replaces this one, with its
        // colour and its log line.
        for (ui::Edit* e : {&code, &name, &skipped, &memo}) {
            e->onEnter = [this, e] {
                e->setColor(ui::colors::yellow());
                log << "enter " + e->name();
            };
            e->onExit = [this, e] {
                e->setColor(ui::colors::window());
                log << "exit " + e->name();
            };
        }
        save.onClick = [this] { ++clicks; };
    }

    // A failed assertion ends only this function, not the test that called it. Tests call it again
    // to give the form its activation back.
    void show() { ASSERT_TRUE(testsupport::showActive(form.widget())); }

    // Asks the form, not Qt, so a cell editor inside the grid still counts as the grid.
    QString focusedName() const {
        ui::Control* c = form.focusedControl();
        return c ? c->name() : QStringLiteral("<none>");
    }

    // The cast is unchecked and relies on the grid's widget being a table view.
    QTableView* view() const { return static_cast<QTableView*>(grid.widget()); }

    // Waits until no cell editor of the grid is open.
    bool editorClosed() const {
        // Judged by the focus, which an open editor holds and hands back to the table on closing.
        // It is therefore meant for use while the grid is the focused control.
        return QTest::qWaitFor([this] { return QApplication::focusWidget() == grid.widget(); });
    }

    // The first column of every row sql returns, read by a fresh query.
    QStringList values(const QString& sql) {
        // Shows what is stored in the database, whatever the grid or its own query still holds.
        db::Query q(conn);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) out << q.valueAt(r, 0);
        return out;
    }

    // The order of the members is needed: the connection before the query, the query before the
    // grid, the form before its controls, and the page control before the two addPage calls whose
    // results the later controls take as parents. Destruction runs the other way, so the controls
    // go before the form and the query before its connection.
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    db::Connection conn;
    db::Query query{conn};
    ui::Form form{QStringLiteral("testF"), QStringLiteral("テスト帳簿")};
    ui::Panel head{form, form.client(), QStringLiteral("headP")};
    ui::Panel status{form, form.client(), QStringLiteral("statusP")};
    ui::PageControl pages{form, form.client(), QStringLiteral("pagesPC")};
    // Pages are numbered in the order they are added: this one is 0 and the next is 1.
    QWidget* page1 = pages.addPage(QStringLiteral("dailyTS"), QStringLiteral("日計(&D)"));
    QWidget* page2 = pages.addPage(QStringLiteral("monthTS"), QStringLiteral("月計(&M)"));
    ui::Label codeL{form, page1, QStringLiteral("codeL"), QStringLiteral("コード")};
    ui::Edit code{form, page1, QStringLiteral("codeE")};
    ui::Edit name{form, page1, QStringLiteral("nameE")};
    ui::Edit skipped{form, page1, QStringLiteral("skipE")};
    ui::Button save{form, page1, QStringLiteral("saveB"), QStringLiteral("登録(&R)")};
    ui::DbGrid grid{form, page1, QStringLiteral("itemsG"), query};
    ui::Edit memo{form, page2, QStringLiteral("memoE")};
    QStringList log;
    int clicks = 0;
};

// --- The form ----------------------------------------------------------------------------------

TEST_F(FormTest, WindowHasCaptionClientBoundsAndButtonFace) {
    show();
    EXPECT_EQ(form.widget()->windowTitle(), QStringLiteral("テスト帳簿"));
    // The position and size set for the client area are those of the shown window's geometry,
    // which leaves out the frame.
    EXPECT_EQ(form.widget()->geometry(), QRect(190, 120, 902, 633));
    EXPECT_EQ(form.widget()->palette().color(QPalette::Window), ui::colors::buttonFace());
    // Controls are found by name, and an unknown name gives nullptr instead of an error.
    EXPECT_EQ(form.findControl(QStringLiteral("nameE")), &name);
    EXPECT_EQ(form.findControl(QStringLiteral("none")), nullptr);
}

TEST_F(FormTest, PanelsLabelsAndPagesKeepCaptionsAndColours) {
    show();
    EXPECT_EQ(head.caption(), QStringLiteral("帳簿テスト"));
    head.setColor(ui::colors::aqua());
    // Five pixels in lies inside the bevel, where the panel's own colour must have been painted.
    // The palette alone would not prove that.
    EXPECT_EQ(head.widget()->grab().toImage().pixelColor(5, 5), ui::colors::aqua());
    EXPECT_EQ(status.bevelInner(), ui::Panel::Bevel::Lowered);
    EXPECT_EQ(head.bevelInner(), ui::Panel::Bevel::None);

    EXPECT_EQ(codeL.caption(), QStringLiteral("コード"));
    codeL.setCaption(QStringLiteral("品番"));
    codeL.setTextColor(ui::colors::fuchsia());
    codeL.setAlignment(ui::TextAlign::Right);
    EXPECT_EQ(codeL.caption(), QStringLiteral("品番"));
    EXPECT_EQ(codeL.widget()->palette().color(QPalette::WindowText), ui::colors::fuchsia());

    // A point near the lower right corner of the page, clear of its controls, converted to the
    // form's coordinates. Grabbing the form shows the colour that is really seen there.
    const QPoint inside = page1->mapTo(form.widget(), QPoint(page1->width() - 5, page1->height() - 5));
    EXPECT_EQ(form.widget()->grab().toImage().pixelColor(inside), ui::colors::buttonFace());
}

// The hint line's bevels: a raised outer edge (light top left, dark bottom right) and a lowered
// inner edge just inside it (dark top left, light bottom right); a panel without an inner bevel
// has its face colour there.
TEST_F(FormTest, PanelDrawsARaisedOuterAndALoweredInnerBevel) {
    show();
    // Both panels get the same colour, so any difference between them at the second pixel comes
    // from the inner bevel.
    status.setColor(ui::colors::aqua());
    head.setColor(ui::colors::aqua());
    // A pixel to look at and the palette role whose colour it must have.
    struct Pixel {
        const char* where;
        ui::Panel* panel;
        int x, y;  // negative counts from the right or bottom edge
        QPalette::ColorRole role;
    };
    const Pixel cases[] = {
        {"outer top left", &status, 0, 0, QPalette::Light},
        {"outer bottom right", &status, -1, -1, QPalette::Dark},
        {"inner top left", &status, 1, 1, QPalette::Dark},
        {"inner bottom right", &status, -2, -2, QPalette::Light},
        {"inside the bevels", &status, 2, 2, QPalette::Window},
        {"plain panel, outer top left", &head, 0, 0, QPalette::Light},
        {"plain panel, no inner edge", &head, 1, 1, QPalette::Window},
    };
    for (const Pixel& c : cases) {
        QWidget* w = c.panel->widget();
        const QImage image = w->grab().toImage();
        // Turns a negative position into one from the far edge: in an image 902 pixels wide, -1 is
        // column 901.
        const int x = c.x < 0 ? image.width() + c.x : c.x;
        const int y = c.y < 0 ? image.height() + c.y : c.y;
        EXPECT_EQ(image.pixelColor(x, y).rgb(), w->palette().color(c.role).rgb()) << c.where;
    }
    // If light and dark were the same colour, the checks above could not tell a raised edge from a
    // lowered one.
    EXPECT_NE(status.widget()->palette().color(QPalette::Light), status.widget()->palette().color(QPalette::Dark));
}

TEST_F(FormTest, BusyCursorShowsWhileAlive) {
    {
        // The cursor is tied to the object's life, so leaving the block by any path takes the
        // override away.
        ui::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, ActivationRunsOnActivateEachTime) {
    int activations = 0;
    // Set before the first showing, which already counts as an activation.
    form.onActivate = [&] { ++activations; };
    show();
    EXPECT_EQ(activations, 1);
    // A second window takes the activation away, so that showing the form again is a real return
    // to it.
    QWidget other;
    ASSERT_TRUE(testsupport::showActive(&other));
    show();
    EXPECT_EQ(activations, 2);
}

TEST_F(FormTest, AlignedControlsStackAndFollowResizes) {
    show();
    // Expects the panels at the top and bottom and the pages in what is left: 40 + 24 = 64 pixels
    // go to the panels, so a form 633 high leaves 569.
    auto expectLayout = [&](int w, int h) {
        EXPECT_EQ(head.widget()->geometry(), QRect(0, 0, w, 40));
        EXPECT_EQ(status.widget()->geometry(), QRect(0, h - 24, w, 24));
        EXPECT_EQ(pages.widget()->geometry(), QRect(0, 40, w, h - 64));
    };
    expectLayout(902, 633);
    form.widget()->resize(700, 500);
    expectLayout(700, 500);
    // A hidden control gives up its space. The pages move up to 0 and take 500 - 24 = 476 pixels.
    head.setVisible(false);
    EXPECT_EQ(pages.widget()->geometry(), QRect(0, 0, 700, 476));
}

TEST_F(FormTest, RendersJapaneseInTheProgramFont) {
    // The handlers for the tabs and rows are set before the form is shown, so the picture holds
    // the highlighted tab and the current row as well.
    pages.onDrawTab = [](int, const QRect&, bool active, ui::PageControl::TabCanvas& canvas) {
        canvas.fontColor = active ? ui::colors::red() : ui::colors::black();
        canvas.brushColor = active ? ui::colors::aqua() : ui::colors::buttonFace();
    };
    grid.onDrawCell = [](int, int, bool current) { return current ? ui::colors::yellow() : QColor(); };
    show();
    code.setText(QStringLiteral("ｱｲｳ123"));
    grid.setFocus();
    query.setRecNo(1);
    const QString path = QDir::temp().filePath(QStringLiteral("ui_test_form.png"));
    EXPECT_TRUE(testsupport::renderToPng(form.widget(), path));
    const QFont font = ui::programFont(16);
    const QFontMetrics metrics(font);
    // A font of 16 pixels must give 8 for a half-width and 16 for a full-width character. Column
    // widths are counted in half-width characters, and a substitute font with other proportions
    // would upset them.
    EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('0')), 8) << QFontInfo(font).family().toStdString();
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('W')), 8) << "half-width characters share one width";
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("登")), 16) << "full-width characters are twice as wide";
    // Makes sure that the font has the character itself and not only a box of the right width.
    EXPECT_TRUE(metrics.inFont(QChar(u'登')));
}

// --- Focus events ------------------------------------------------------------------------------

TEST_F(FormTest, EnterAndExitFollowTheFocusedControl) {
    show();
    code.setFocus();
    // The focus events are handled within setFocus, so the log can be read directly after it.
    EXPECT_EQ(log, QStringList{"enter codeE"});
    EXPECT_EQ(code.color(), ui::colors::yellow());
    EXPECT_TRUE(code.focused());

    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    // The old control is left before the new one is entered.
    EXPECT_EQ(log, (QStringList{"enter codeE", "exit codeE", "enter nameE"}));
    EXPECT_EQ(code.color(), ui::colors::window());
    EXPECT_EQ(name.color(), ui::colors::yellow());

    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    EXPECT_EQ(focusedName(), QStringLiteral("saveB")) << "Tab passes over a control that is no tab stop";
    // Going back skips the same control, so both directions visit the same stops.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(focusedName(), QStringLiteral("nameE"));
}

TEST_F(FormTest, LeavingTheWindowAndComingBackFiresNothing) {
    show();
    code.setFocus();
    log.clear();
    // Moving to another window takes Qt's focus from the edit, yet within the form codeE is still
    // the entered control. If this counted as leaving, each change of window would run the checks
    // of the exit handlers.
    QWidget other;
    ASSERT_TRUE(testsupport::showActive(&other));
    show();
    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

TEST_F(FormTest, ExitHandlerThatTakesTheFocusBackEndsTheMove) {
    show();
    code.setFocus();
    // Replaces the fixture's handler. It asks for the focus while codeE is being left, which must
    // cancel the move without running the exit handler a second time.
    code.onExit = [&] {
        log << "exit codeE";
        code.setFocus();
    };
    log.clear();
    // The focus is asked for nameE, but the exit handler has the last word.
    name.setFocus();
    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    EXPECT_EQ(log, QStringList{"exit codeE"}) << "neither nameE nor codeE entered";
}

// One tab-order move: from a control, forward or back, with one control made unavailable.
struct MoveCase {
    const char* name;
    const char* from;  // nullptr: from outside the tab order
    bool forward;
    const char* unavailable;
    bool hide;  // hide it rather than disable it
    const char* expected;
};

// Names the case in test output.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class FocusNextTest : public FormTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FocusNextTest, MovesToTheNextAvailableTabStop) {
    const MoveCase& c = GetParam();
    show();
    if (c.unavailable) {
        ui::Control* u = form.findControl(QString::fromUtf8(c.unavailable));
        // Catches a mistyped name in the table, which would otherwise leave the control available
        // and test nothing.
        ASSERT_NE(u, nullptr);
        if (c.hide) u->setVisible(false);
        else u->widget()->setEnabled(false);
    }
    ui::Control* from = c.from ? form.findControl(QString::fromUtf8(c.from)) : nullptr;
    // Without a starting control nothing is focused beforehand, and focusNext is called with
    // nullptr.
    if (from) from->setFocus();
    form.focusNext(from, c.forward);
    EXPECT_EQ(focusedName(), QString::fromUtf8(c.expected));
}

// In the wrapping case the grid is hidden and memoE lies on the inactive page, so the move from
// saveB goes round to the tab strip. Going back from the strip also passes over memoE and ends on
// the grid.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusNextTest,
    ::testing::Values(
        MoveCase{"Forward", "codeE", true, nullptr, false, "nameE"},
        MoveCase{"SkipsControlThatIsNoTabStop", "nameE", true, nullptr, false, "saveB"},
        MoveCase{"BackwardSkipsControlThatIsNoTabStop", "saveB", false, nullptr, false, "nameE"},
        MoveCase{"SkipsDisabled", "codeE", true, "nameE", false, "saveB"},
        MoveCase{"SkipsHiddenAndInactivePageThenWraps", "saveB", true, "itemsG", true, "pagesPC"},
        MoveCase{"WrapsBackward", "pagesPC", false, nullptr, false, "itemsG"},
        MoveCase{"FromOutsideStartsAtTheFirst", nullptr, true, nullptr, false, "pagesPC"},
        MoveCase{"FromOutsideBackwardStartsAtTheLast", nullptr, false, nullptr, false, "itemsG"}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// --- Keys --------------------------------------------------------------------------------------

struct KeyDownCase {
    // A key as Qt reports it and the virtual key and shift state that the handler must receive for
    // it.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int vk;
    int shift;
};

// Names the case in test output.
void PrintTo(const KeyDownCase& c, std::ostream* os) { *os << c.name; }

class KeyDownTest : public FormTest, public ::testing::WithParamInterface<KeyDownCase> {};

TEST_P(KeyDownTest, EditReceivesVirtualKeyAndShiftState) {
    const KeyDownCase& c = GetParam();
    std::vector<std::pair<int, int>> received;
    // Handlers take the key by reference because they may set it to 0 to consume it. This one only
    // records it.
    code.onKeyDown = [&](int& key, int shift) { received.emplace_back(key, shift); };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeKey(c.key, c.modifiers));
    // Comparing the whole list also proves that one press calls the handler once.
    EXPECT_EQ(received, (std::vector<std::pair<int, int>>{{c.vk, c.shift}}));
}

// Both Enter keys arrive as the same virtual key, and the keypad modifier does not show in the
// shift state. Shift and Ctrl do.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownTest,
    ::testing::Values(KeyDownCase{"Return", Qt::Key_Return, Qt::NoModifier, ui::vk::Enter, ui::ssNone},
                      KeyDownCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, ui::vk::Enter, ui::ssNone},
                      KeyDownCase{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, ui::vk::Up, ui::ssShift},
                      KeyDownCase{"Down", Qt::Key_Down, Qt::NoModifier, ui::vk::Down, ui::ssNone},
                      KeyDownCase{"CtrlDown", Qt::Key_Down, Qt::ControlModifier, ui::vk::Down, ui::ssCtrl},
                      KeyDownCase{"Escape", Qt::Key_Escape, Qt::NoModifier, ui::vk::Escape, ui::ssNone},
                      KeyDownCase{"F5", Qt::Key_F5, Qt::NoModifier, ui::vk::F5, ui::ssNone},
                      KeyDownCase{"ShiftF12", Qt::Key_F12, Qt::ShiftModifier, ui::vk::F12, ui::ssShift}),
    [](const ::testing::TestParamInfo<KeyDownCase>& p) { return std::string(p.param.name); });

TEST_F(FormTest, ConsumedKeysDoNotReachTheEdit) {
    // Setting the key to 0 stops it. Letters arrive as their capital, so of ABAB only the two B
    // remain, and Backspace cannot delete them.
    code.onKeyDown = [](int& key, int) {
        if (key == 'A' || key == ui::vk::Back) key = 0;
    };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("ABAB")));
    EXPECT_EQ(code.text(), QStringLiteral("BB"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Backspace));
    EXPECT_EQ(code.text(), QStringLiteral("BB"));
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("あ")));
    EXPECT_EQ(code.text(), QStringLiteral("BBあ")) << "keys without a virtual key pass through";
}

TEST_F(FormTest, FailingKeyHandlerShowsTheErrorAndConsumesTheKey) {
    // An exception leaves the key as it was, yet the key must not be typed. X is dropped after its
    // message, and the 1 that follows goes in as usual.
    code.onKeyDown = [](int& key, int) {
        if (key == 'X') throw sys::ConversionError(QStringLiteral("入力できません"));
    };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("X1")));
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("入力できません")});
    EXPECT_EQ(code.text(), QStringLiteral("1")) << "the window stays usable";
}

TEST_F(FormTest, EditInputModeSwitchesTheInputMethod) {
    // An edit leaves the input method to the user until it is given a mode.
    EXPECT_EQ(code.inputMode(), ui::InputMode::Unchanged);
    EXPECT_TRUE(code.widget()->testAttribute(Qt::WA_InputMethodEnabled));
    // Closed switches the input method off for this widget, while a mode such as HalfKatakana
    // needs it on.
    code.setInputMode(ui::InputMode::Closed);
    EXPECT_EQ(code.inputMode(), ui::InputMode::Closed);
    EXPECT_FALSE(code.widget()->testAttribute(Qt::WA_InputMethodEnabled));
    code.setInputMode(ui::InputMode::HalfKatakana);
    EXPECT_TRUE(code.widget()->testAttribute(Qt::WA_InputMethodEnabled));
    // Going from Closed to Unchanged has to switch the input method on again, or the edit would
    // stay closed without a mode that says so.
    code.setInputMode(ui::InputMode::Closed);
    code.setInputMode(ui::InputMode::Unchanged);
    EXPECT_TRUE(code.widget()->testAttribute(Qt::WA_InputMethodEnabled));
}

// --- The button --------------------------------------------------------------------------------

TEST_F(FormTest, AccessKeyClicksAtOnceAndLeavesTheFocus) {
    show();
    code.setFocus();
    EXPECT_EQ(save.caption(), QStringLiteral("登録(&R)"));
    // The access key works from another control and does not take the focus there. The edit also
    // gets no letter from the key press.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_R, Qt::AltModifier));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    EXPECT_EQ(code.text(), QString());
}

// Return, the keypad's Enter and Space each click exactly once, and a click made by the program
// runs the same handler.
TEST_F(FormTest, FocusedButtonClicksOnReturnEnterAndSpace) {
    show();
    save.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(clicks, 2);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Space));
    EXPECT_EQ(clicks, 3);
    save.click();
    EXPECT_EQ(clicks, 4);
}

TEST_F(FormTest, FailingClickShowsTheErrorAndTheWindowStaysUsable) {
    // A standard exception from a click goes through the same boundary as other handlers, so it
    // shows the general text with its detail.
    save.onClick = [] { throw std::runtime_error("登録できません"); };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_R, Qt::AltModifier));
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください\n詳細: 登録できません")});
    // Typing still works after the error, which shows that the focus was not lost.
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("12")));
    EXPECT_EQ(code.text(), QStringLiteral("12"));
}

// --- The page control --------------------------------------------------------------------------

TEST_F(FormTest, TabStripTakesTheFocusAndArrowsSwitchPages) {
    show();
    // Puts the focus on the tab strip itself. The form reports it under the name of the page
    // control.
    pages.focusTabs();
    EXPECT_EQ(focusedName(), QStringLiteral("pagesPC"));
    EXPECT_EQ(pages.pageCount(), 2);
    // The caption is returned with its access key mark, as it was given.
    EXPECT_EQ(pages.pageCaption(1), QStringLiteral("月計(&M)"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Right));
    EXPECT_EQ(pages.activeIndex(), 1);
    // The focus must stay on the strip after each change, or a second arrow key would go to a
    // control of the page.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Left));
    EXPECT_EQ(pages.activeIndex(), 0);
    EXPECT_EQ(focusedName(), QStringLiteral("pagesPC"));
}

TEST_F(FormTest, TabsAreDrawnInTheColoursTheHandlerChooses) {
    // The handler chooses the colours from the active flag. The test compares them with the
    // reported font colour and with the painted background.
    pages.onDrawTab = [](int, const QRect&, bool active, ui::PageControl::TabCanvas& canvas) {
        canvas.fontColor = active ? ui::colors::red() : ui::colors::black();
        canvas.brushColor = active ? ui::colors::aqua() : ui::colors::buttonFace();
    };
    show();
    auto* strip = pages.widget()->findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    for (int active : {0, 1}) {
        pages.setActiveIndex(active);
        // Grabbing paints the strip, so the handler has run for the new active page before the
        // colours are read.
        const QImage image = strip->grab().toImage();
        for (int i : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "active " << active << ", tab " << i);
            EXPECT_EQ(pages.drawnTabColor(i), i == active ? ui::colors::red() : ui::colors::black());
            const QRect r = strip->tabRect(i);
            // Four pixels from the left edge, at half height, is background beside the caption.
            EXPECT_EQ(image.pixelColor(r.left() + 4, r.center().y()),
                      i == active ? ui::colors::aqua() : ui::colors::buttonFace());
        }
    }
    // There is no third tab, so there is no valid colour for it either.
    EXPECT_FALSE(pages.drawnTabColor(2).isValid());
}

TEST_F(FormTest, PageEnterFiresWhenTheFocusComesFromOutsideThePage) {
    // Page events go into the same log as the control events, so their order can be checked.
    pages.onPageEnter = [this](int index) { log << QStringLiteral("page %1").arg(index); };
    show();
    pages.focusTabs();
    log.clear();
    code.setFocus();
    // This move stays within the page and fires no page event, unlike the move from the tab strip
    // before it.
    name.setFocus();
    pages.focusTabs();
    pages.setActiveIndex(1);
    // Entering the second page from the strip reports page 1 before its edit is entered.
    memo.setFocus();
    EXPECT_EQ(log, (QStringList{"page 0", "enter codeE", "exit codeE", "enter nameE", "exit nameE",
                                "page 1", "enter memoE"}));
}

// --- Entering by keys and clicks, and a refused leaving ----------------------------------------

// Clicks the left button at pos inside w, as the mouse does, and handles what it caused.
void click(QWidget* w, QPoint pos) {
    // The move of the focus may leave work queued behind the click. Running the events makes sure
    // that the checks see the final state.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QApplication::processEvents();
}

// One way into nameE, whose enter handler proposes "提案" when it is empty.
struct EntryCase {
    // The way in is a function on the fixture, since the form does not exist when the table is
    // built. That is also why the fixture's parts are public.
    const char* name;
    std::function<void(FormTest&)> enter;
    bool selected;     // the whole text selected after entering
    QString afterTyping;  // nameE after typing "9"
};

// Names the case in test output.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntrySelectionTest : public FormTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntrySelectionTest, EveryWayInSelectsTheProposal) {
    // Fills the field only when it is empty. On the second visit it holds the typed text, and the
    // handler leaves that alone.
    name.onEnter = [this] {
        if (name.text().isEmpty()) name.setText(QStringLiteral("提案"));
    };
    show();
    code.setFocus();
    GetParam().enter(*this);
    ASSERT_EQ(focusedName(), QStringLiteral("nameE"));
    auto* line = static_cast<QLineEdit*>(name.widget());
    // A proposal has to be selected as a whole, so that typing replaces it. Otherwise the 9 would
    // be added to the proposed text.
    EXPECT_EQ(line->selectedText(), GetParam().selected ? QStringLiteral("提案") : QString());
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("9")));
    EXPECT_EQ(name.text(), GetParam().afterTyping);
    // Leaves the field and comes straight back, this time with the user's own text in it.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(line->selectedText(), GetParam().afterTyping) << "a typed value is selected on coming back too";
}

// In the click cases the mouse press would normally set the caret and drop the selection. nameE is
// 240 by 26, so x = 3 is at the start of the text, x = 230 is well past it, and y = 13 is at half
// height.
INSTANTIATE_TEST_SUITE_P(
    Ways, EntrySelectionTest,
    ::testing::Values(
        EntryCase{"Tab", [](FormTest&) { testsupport::typeKey(Qt::Key_Tab); }, true, QStringLiteral("9")},
        EntryCase{"ShiftTab",
                  [](FormTest& ft) {
                      // Shift+Tab has to come from behind the field, so the focus is first put on
                      // the button. skipE in between is passed over.
                      ft.save.setFocus();
                      testsupport::typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
                  },
                  true, QStringLiteral("9")},
        EntryCase{"ProgramMove", [](FormTest& ft) { ft.form.focusNext(&ft.code); }, true, QStringLiteral("9")},
        EntryCase{"ClickAtTheLeftEdge", [](FormTest& ft) { click(ft.name.widget(), QPoint(3, 13)); }, true,
                  QStringLiteral("9")},
        EntryCase{"ClickRightOfTheText", [](FormTest& ft) { click(ft.name.widget(), QPoint(230, 13)); }, true,
                  QStringLiteral("9")}),
    [](const ::testing::TestParamInfo<EntryCase>& p) { return std::string(p.param.name); });

// One attempt to leave codeE while its exit handler refuses its text.
struct LeaveCase {
    // An action that would normally take the focus out of codeE.
    const char* name;
    std::function<void(FormTest&)> leave;
};

// Names the case in test output.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class RefusedLeaveTest : public FormTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RefusedLeaveTest, FieldKeepsTheFocusWithItsTextSelectedAndTellsOnce) {
    // The conversion throws for "abc", so the line that resets the colour is not reached. The
    // field staying yellow shows that it still counts as entered.
    code.onExit = [this] {
        log << "exit codeE";
        sys::toInt(code.text());
        code.setColor(ui::colors::window());
    };
    // Enter is consumed and moves on by program, as data entry forms do. The refusal must also
    // hold for a move begun inside a key handler.
    code.onKeyDown = [this](int& key, int) {
        if (key != ui::vk::Enter) return;
        key = 0;
        form.focusNext(&code);
    };
    pages.onPageEnter = [this](int index) { log << QStringLiteral("page %1").arg(index); };
    show();
    // Puts the query on row 0, so that a click on the grid which went through would show in the
    // row number.
    query.first();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("abc")));
    // Drops the entry into codeE, so that the log holds only what the attempt to leave causes.
    log.clear();
    GetParam().leave(*this);

    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    // The refused text is selected as a whole, so that the next typing replaces it.
    EXPECT_EQ(static_cast<QLineEdit*>(code.widget())->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(code.color(), ui::colors::yellow()) << "the refused field is still the entered one";
    EXPECT_EQ(dialogs.errors.size(), 1) << dialogs.errors.join(", ").toStdString();
    EXPECT_EQ(log, QStringList{"exit codeE"}) << "nothing else entered: " << log.join(", ").toStdString();
    EXPECT_EQ(clicks, 0) << "a click that tried to leave does not press the button";
    EXPECT_EQ(pages.activeIndex(), 0);
    EXPECT_EQ(query.recNo(), 0) << "nor move the grid's row";

    // The correction is typed over the refused text; then the field is left as usual.
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("12")));
    // Without the selection the field would now hold abc and 12 together.
    EXPECT_EQ(code.text(), QStringLiteral("12"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    EXPECT_EQ(focusedName(), QStringLiteral("nameE"));
    EXPECT_EQ(dialogs.errors.size(), 1) << "the message is not told again";
    // The exit handler runs once for the refused attempt and once for the accepted one. nameE is
    // entered only after the second.
    EXPECT_EQ(log, (QStringList{"exit codeE", "exit codeE", "enter nameE"}));
}

// Covers keys, a move by program and clicks. A click aims at the field, the button, the grid and
// the tab strip in turn, because each has an action of its own that must not happen.
INSTANTIATE_TEST_SUITE_P(
    Ways, RefusedLeaveTest,
    ::testing::Values(
        LeaveCase{"Tab", [](FormTest&) { testsupport::typeKey(Qt::Key_Tab); }},
        LeaveCase{"ShiftTab", [](FormTest&) { testsupport::typeKey(Qt::Key_Backtab, Qt::ShiftModifier); }},
        LeaveCase{"EnterMovesOn", [](FormTest&) { testsupport::typeKey(Qt::Key_Return); }},
        LeaveCase{"ClickOnAnotherField", [](FormTest& ft) { click(ft.name.widget(), QPoint(5, 13)); }},
        LeaveCase{"ClickOnTheButton", [](FormTest& ft) { click(ft.save.widget(), QPoint(20, 15)); }},
        LeaveCase{"ClickOnAGridRow",
                  [](FormTest& ft) {
                      // visualRect is given in the coordinates of the viewport, so the click has
                      // to go there and not to the table widget.
                      click(ft.view()->viewport(), ft.view()->visualRect(ft.view()->model()->index(3, 1)).center());
                  }},
        LeaveCase{"ClickOnTheOtherTab",
                  [](FormTest& ft) {
                      auto* strip = ft.pages.widget()->findChild<QTabBar*>();
                      click(strip, strip->tabRect(1).center());
                  }}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

// Told in a real error box, which takes the window's activation while it shows: once it is
// answered, the refused field has the focus again with its text selected.
TEST_F(FormTest, RefusalToldInARealBoxKeepsTheField) {
    // Does not write to the log, so anything found there later comes from another control being
    // entered.
    code.onExit = [this] { sys::toInt(code.text()); };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("abc")));
    log.clear();
    // Replaces the scripted dialogs by the real windows. They are installed again below, before
    // the checks.
    ui::setDialogs(nullptr);
    bool shown = false;
    QTimer timer;
    // Answers the box from inside its own event loop. The key press that causes the refusal does
    // not return before that.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer.stop();
        shown = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start(0);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    ui::setDialogs(&dialogs);
    EXPECT_TRUE(shown);
    // The window system gives the window its activation back (the offscreen one needs asking).
    ASSERT_TRUE(testsupport::showActive(form.widget()));
    QApplication::processEvents();
    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    EXPECT_EQ(static_cast<QLineEdit*>(code.widget())->selectedText(), QStringLiteral("abc"));
    // While the box was closing, the focus could have gone on to nameE, where the Tab was heading.
    // The empty log rules that out.
    EXPECT_TRUE(log.isEmpty()) << "nameE not entered: " << log.join(", ").toStdString();
}

TEST_F(FormTest, RefusingExitHandlerThatMovesTheFocusLeavesItWhereItWent) {
    show();
    code.setFocus();
    // Moves the focus to another field and then refuses. The handler's choice must win over the
    // usual return of the focus to the refused field.
    code.onExit = [this] {
        log << "exit codeE";
        // memoE lies on the second page, while the test starts on the first.
        memo.setFocus();
        throw sys::ConversionError(QStringLiteral("品名を直してください"));
    };
    pages.setActiveIndex(0);
    log.clear();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("品名を直してください")});
    EXPECT_EQ(focusedName(), QStringLiteral("memoE"));
    // codeE is left once, although the Tab and the handler both move the focus, and nameE, the
    // target of the Tab, is not entered.
    EXPECT_EQ(log, (QStringList{"exit codeE", "enter memoE"}));
}

TEST_F(FormTest, TextAKeyHandlerRefusedIsSelected) {
    // Here it is the key handler that throws, not the exit handler. The focus has not tried to
    // move, but the text still has to be selected for correction.
    code.onKeyDown = [this](int& key, int) {
        if (key == ui::vk::Enter) sys::toInt(code.text());
    };
    show();
    code.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("1x")));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(static_cast<QLineEdit*>(code.widget())->selectedText(), QStringLiteral("1x"));
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("15")));
    // The typed 15 took the place of the whole 1x.
    EXPECT_EQ(code.text(), QStringLiteral("15"));
}

// From the tab strip, a key into the page enters the page (whose handler picks the first field);
// a click into the page enters it as well, and the focus then stays where the click put it.
TEST_F(FormTest, PageEnterRunsForKeyMovesAndClicksAClickKeepsItsControl) {
    // The handler puts the focus on codeE, which suits a key. After a click that would be the
    // wrong control, so codeE is entered and left again before the clicked one keeps the focus.
    pages.onPageEnter = [this](int index) {
        log << QStringLiteral("page %1").arg(index);
        code.setFocus();
    };
    show();
    auto* strip = pages.widget()->findChild<QTabBar*>();
    // Starts from the strip, so that the next click comes from outside the page.
    click(strip, strip->tabRect(0).center());
    ASSERT_EQ(focusedName(), QStringLiteral("pagesPC"));
    log.clear();
    click(view()->viewport(), view()->visualRect(view()->model()->index(2, 0)).center());
    EXPECT_EQ(focusedName(), QStringLiteral("itemsG"));
    EXPECT_EQ(query.recNo(), 2) << "the clicked row is current";
    // The grid has no handlers in this test, so its own entry leaves no line in the log.
    EXPECT_EQ(log, (QStringList{"page 0", "enter codeE", "exit codeE"}));
    log.clear();
    click(strip, strip->tabRect(0).center());
    click(save.widget(), QPoint(20, 15));
    // The detour over codeE must not lose the click: the button still acts once.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(focusedName(), QStringLiteral("saveB"));
    EXPECT_EQ(log, (QStringList{"page 0", "enter codeE", "exit codeE"}));
    log.clear();
    click(name.widget(), QPoint(5, 13));
    EXPECT_EQ(focusedName(), QStringLiteral("nameE"));
    EXPECT_TRUE(log == QStringList{"enter nameE"}) << "within the page nothing is entered again: "
                                                   << log.join(", ").toStdString();

    log.clear();
    pages.focusTabs();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Tab));
    EXPECT_EQ(focusedName(), QStringLiteral("codeE"));
    // By key the handler's choice stands. codeE is entered once, although the handler has already
    // put the focus there.
    EXPECT_EQ(log, (QStringList{"exit nameE", "page 0", "enter codeE"}));
}

// A click into a field that held its text already (its enter handler fills nothing) places the
// caret where the click was.
TEST_F(FormTest, AClickIntoAFieldThatHeldItsTextPlacesTheCaret) {
    // The field is filled before the visit, so this handler does nothing. That is the difference
    // from the case where the handler proposes a text and a click leaves it selected.
    name.onEnter = [this] {
        if (name.text().isEmpty()) name.setText(QStringLiteral("21.0"));
    };
    show();
    name.setText(QStringLiteral("18.5"));
    code.setFocus();
    click(name.widget(), QPoint(3, 13));
    auto* line = static_cast<QLineEdit*>(name.widget());
    EXPECT_EQ(line->selectedText(), QString());
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("9")));
    // The click at x = 3 puts the caret before the first character, so the 9 comes in front of
    // 18.5.
    EXPECT_EQ(name.text(), QStringLiteral("918.5"));
}

// A field takes no more characters than its length; a line break typed, pasted or set becomes a
// space.
TEST_F(FormTest, FieldHoldsOneLineWithinItsLength) {
    show();
    // The typed text has eight characters and the limit is six, so the last two are refused.
    name.setMaxLength(6);
    name.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("218.51.0")));
    EXPECT_EQ(name.text(), QStringLiteral("218.51"));
    EXPECT_EQ(name.maxLength(), 6);
    // A length of 0 lifts the limit: the text set next has seven characters and stays whole.
    name.setMaxLength(0);
    // CR LF together becomes one space, and so does each of the two characters standing alone.
    name.setText(QStringLiteral("a\r\nb\nc\rd"));
    EXPECT_EQ(name.text(), QStringLiteral("a b c d"));
    auto* line = static_cast<QLineEdit*>(name.widget());
    line->selectAll();
    // Inserts directly into the line edit, as pasting does, without going through the control's
    // setText.
    line->insert(QStringLiteral("朝\r\n昼"));
    EXPECT_EQ(name.text(), QStringLiteral("朝 昼"));
}

// Esc on a button goes back one control; on the first control of a page, to the tab strip.
TEST_F(FormTest, EscOnAButtonMovesBack) {
    // A second button, placed on the second page. As a local variable it is destroyed before the
    // fixture's form.
    ui::Button last{form, page2, QStringLiteral("csvB"), QStringLiteral("書出(&E)")};
    // The order has to be given again to include the new button. It stands before memoE and is
    // thus the first stop of the second page.
    form.setTabOrder({&pages, &code, &name, &skipped, &save, &grid, &last, &memo});
    show();
    save.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
    EXPECT_EQ(focusedName(), QStringLiteral("nameE")) << "skipE is no tab stop";
    pages.setActiveIndex(1);
    last.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
    // The grid comes just before it in the order but lies on the inactive page, so the step back
    // reaches the tab strip.
    EXPECT_EQ(focusedName(), QStringLiteral("pagesPC"));
    // Escape must not press the button it leaves.
    EXPECT_EQ(clicks, 0);
}

// --- The grid ----------------------------------------------------------------------------------

TEST_F(FormTest, GridShowsTitledColumnsSizedByDisplayWidth) {
    show();
    QAbstractItemModel* model = view()->model();
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("品名"));
    // An empty title falls back to the name of the field.
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("qty"));
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("ぶどう"));

    // The width is changed while the grid is already showing.
    query.setDisplayWidth(query.fieldIndex(QStringLiteral("name")), 20);
    // Painting the view brings the column widths up to date before they are read.
    view()->grab();
    const int unit = QFontMetrics(view()->font()).horizontalAdvance(QLatin1Char('0'));
    // A column takes its number of characters times the width of a digit, plus 8 pixels. With a
    // digit of 8 pixels, 20 characters give 168 and the ten used without a display width give 88.
    EXPECT_EQ(view()->columnWidth(1), 20 * unit + 8);
    EXPECT_EQ(view()->columnWidth(2), 10 * unit + 8) << "no display width: ten characters";
    EXPECT_EQ(view()->font().pixelSize(), 16);
}

TEST_F(FormTest, GridFollowsTheQueryCursor) {
    show();
    EXPECT_EQ(view()->currentIndex().row(), 0);
    // Picks the last column, so that a change of column along with the row would be noticed.
    grid.selectColumn(QStringLiteral("qty"));
    query.next();
    EXPECT_EQ(view()->currentIndex(), view()->model()->index(1, 2)) << "the column stays";
    query.last();
    EXPECT_EQ(view()->currentIndex().row(), 4);
    query.prior();
    EXPECT_EQ(view()->currentIndex().row(), 3);
    // Opening again is a new start: the grid gives up the chosen column as well as the row.
    query.open();
    EXPECT_EQ(view()->currentIndex(), view()->model()->index(0, 0)) << "reopened on the first row and column";
    EXPECT_EQ(grid.selectedField(), QStringLiteral("code"));
    // A wrong field name is an error and not a silent choice of another column.
    EXPECT_THROW(grid.selectColumn(QStringLiteral("nothing")), sys::Error);
}

TEST_F(FormTest, QueryFollowsTheGridAndGridKeysReachTheHandler) {
    std::vector<std::pair<int, int>> received;
    // Records the keys and consumes only F5. The arrows go on to the grid and move the row.
    grid.onKeyDown = [&](int& key, int shift) {
        received.emplace_back(key, shift);
        if (key == ui::vk::F5) key = 0;
    };
    show();
    grid.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    EXPECT_EQ(query.recNo(), 2);
    // Shift does not stop the move, and the handler learns of it through the shift state.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_EQ(query.recNo(), 1);
    // Row 1 is the second one, so the query's field values follow the grid as well.
    EXPECT_EQ(query.asString(QStringLiteral("name")), QStringLiteral("みかん"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_F5));
    EXPECT_EQ(received, (std::vector<std::pair<int, int>>{
                            {ui::vk::Down, ui::ssNone}, {ui::vk::Down, ui::ssNone},
                            {ui::vk::Up, ui::ssShift}, {ui::vk::F5, ui::ssNone}}));
}

TEST_F(FormTest, ConsumedGridKeyDoesNotMoveTheRow) {
    // The handler sees the key before the grid does, so setting it to 0 keeps the row where it is.
    grid.onKeyDown = [](int& key, int) {
        if (key == ui::vk::Down) key = 0;
    };
    show();
    grid.setFocus();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    EXPECT_EQ(query.recNo(), 0);
}

TEST_F(FormTest, CurrentRowIsPaintedInTheHandlersColourWithOrWithoutFocus) {
    // An invalid colour means that the handler has no wish for the row. Only the current one is
    // coloured.
    grid.onDrawCell = [](int, int, bool current) { return current ? ui::colors::yellow() : QColor(); };
    show();
    // The current row has to stay visible when the user works in an edit, so it is painted both
    // with and without the focus.
    for (bool gridFocused : {false, true}) {
        SCOPED_TRACE(gridFocused ? "grid focused" : "edit focused");
        if (gridFocused) grid.setFocus();
        else code.setFocus();
        query.setRecNo(2);
        const QImage image = view()->viewport()->grab().toImage();
        EXPECT_EQ(grid.drawnRowColor(2), ui::colors::yellow());
        EXPECT_FALSE(grid.drawnRowColor(1).isValid());
        for (int column : {0, 1, 2}) {
            const QRect cell = view()->visualRect(view()->model()->index(2, column));
            // Four pixels from the right edge and at half height, beside the text of the cell.
            const QColor pixel = image.pixelColor(cell.right() - 4, cell.center().y());
            if (gridFocused && column == 0) {
                // The current cell keeps the style's translucent focus mark over the yellow,
                // and no selection highlight.
                EXPECT_GT(pixel.red(), 200);
                // Yellow has high red and green and low blue. The bounds leave room for the focus
                // mark, while a selection highlight in blue would fail them.
                EXPECT_GT(pixel.green(), 200);
                EXPECT_LT(pixel.blue(), 60);
            } else {
                EXPECT_EQ(pixel, ui::colors::yellow()) << "column " << column;
            }
        }
        // The row above must not have the colour, or a grid painted yellow throughout would pass.
        EXPECT_NE(image.pixelColor(view()->visualRect(view()->model()->index(1, 0)).right() - 4,
                                   view()->visualRect(view()->model()->index(1, 0)).center().y()),
                  ui::colors::yellow());
    }
}

TEST_F(FormTest, GridEnterAndExitIgnoreItsOwnCellEditor) {
    grid.onEnter = [this] { log << "enter grid"; };
    grid.onExit = [this] { log << "exit grid"; };
    show();
    code.setFocus();
    log.clear();
    grid.setFocus();
    // Opens the editor, a widget of its own that takes Qt's focus from the table. For the form the
    // grid is still the focused control.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
    EXPECT_NE(QApplication::focusWidget(), grid.widget()) << "the cell editor has the focus";
    EXPECT_EQ(focusedName(), QStringLiteral("itemsG"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
    ASSERT_TRUE(editorClosed());
    name.setFocus();
    // Opening and closing the editor left no trace: the grid was entered once and left once.
    EXPECT_EQ(log, (QStringList{"exit codeE", "enter grid", "exit grid", "enter nameE"}));
}

TEST_F(FormTest, CellEditorUsesTheColumnsInputMode) {
    struct Case {
        ui::InputMode gridMode;  // of the columns not named
        bool codeOn, nameOn, qtyOn;
    };
    // code is named closed and name katakana; qty takes the grid's mode, at first Unchanged.
    const Case cases[] = {{ui::InputMode::Unchanged, false, true, true}, {ui::InputMode::Closed, false, true, false}};
    // Fields are named without regard to case: NAME sets the mode of the column name.
    grid.setColumnInputMode(QStringLiteral("NAME"), ui::InputMode::HalfKatakana);
    grid.setColumnInputMode(QStringLiteral("code"), ui::InputMode::Closed);
    show();
    for (const Case& c : cases) {
        // The first case leaves the grid as it was created, which tests the default. The second
        // changes the grid's mode with the columns' own modes still in place.
        if (c.gridMode != ui::InputMode::Unchanged) grid.setInputMode(c.gridMode);
        EXPECT_EQ(grid.columnInputMode(QStringLiteral("qty")), c.gridMode);
        grid.setFocus();
        for (auto [field, enabled] :
             {std::pair{"code", c.codeOn}, std::pair{"name", c.nameOn}, std::pair{"qty", c.qtyOn}}) {
            grid.selectColumn(QString::fromUtf8(field));
            ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
            QWidget* editor = QApplication::focusWidget();
            // Makes sure that an editor is open before its attribute is read, since the table
            // itself could have the focus.
            ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << field;
            EXPECT_EQ(editor->testAttribute(Qt::WA_InputMethodEnabled), enabled) << field;
            // Closes the editor without a change, so that no row is waiting to be stored when the
            // next column is chosen.
            ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
            ASSERT_TRUE(editorClosed());
        }
    }
}

// How the grid leaves a row whose cell was edited.
enum class Leave { ReturnThenDown, DownFromTheEditor, FocusElsewhere, QueryMoves };

struct EditCase {
    // One way to leave the edited row, run by both tests below: once stored and once refused.
    const char* name;
    Leave leave;
};

// Names the case in test output.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class GridEditTest : public FormTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // Types text into the name cell of the first row through the cell editor.
    void editFirstName(const QString& text) {
        // Ctrl+A selects the old value, so the typed text replaces it. The editor is left open,
        // and the way of leaving decides how it is committed.
        show();
        grid.setFocus();
        grid.selectColumn(QStringLiteral("name"));
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(testsupport::typeText(text));
    }

    // Carries out the case's way of leaving. Return only takes the text into the grid. The row is
    // written when it stops being the current one, when the grid loses the focus or when the query
    // moves.
    void leaveRow() {
        switch (GetParam().leave) {
        case Leave::ReturnThenDown:
            ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
            ASSERT_TRUE(editorClosed());
            EXPECT_EQ(values(QStringLiteral("SELECT name FROM items WHERE code = 1")),
                      QStringList{QStringLiteral("りんご")})
                << "nothing stored while the row is current";
            ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
            break;
        case Leave::DownFromTheEditor:
            // The editor is still open here, so one key has to commit the text, store the row and
            // move down.
            ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
            break;
        case Leave::FocusElsewhere:
            code.setFocus();
            break;
        case Leave::QueryMoves:  // a handler moving the query: a failure goes to the error box
            // Called outside a handler, the move would throw a refusal into the test. The boundary
            // turns it into an error box, as in the programs.
            ui::guarded([this] { query.last(); });
            break;
        }
    }
};

TEST_P(GridEditTest, EditedRowIsStoredWhenLeft) {
    editFirstName(QStringLiteral("青りんご"));
    leaveRow();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // Reads the whole column, which also proves that no other row was changed.
    EXPECT_EQ(values(QStringLiteral("SELECT name FROM items ORDER BY code")),
              (QStringList{"青りんご", "みかん", "ぶどう", "もも", "なし"}));
    // The database, the query and the grid each have to show the new value, without the query
    // being opened again.
    EXPECT_EQ(query.valueAt(0, 1), QStringLiteral("青りんご"));
    EXPECT_EQ(view()->model()->data(view()->model()->index(0, 1)).toString(), QStringLiteral("青りんご"));
}

TEST_P(GridEditTest, RefusedRowShowsTheErrorAndTheOldValues) {
    // The trigger makes the database refuse an update after the grid has accepted the text. The
    // failure thus comes when the row is stored and not while it is typed.
    conn.execute(QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON items BEGIN "
                                "SELECT RAISE(ABORT, 'edits refused'); END;"));
    editFirstName(QStringLiteral("青りんご"));
    leaveRow();
    // One box only, although the refused row could be tried again as the focus or the cursor
    // moves.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("edits refused")));
    EXPECT_EQ(values(QStringLiteral("SELECT name FROM items WHERE code = 1")),
              QStringList{QStringLiteral("りんご")});
    // The grid gives the edit up and shows what is really stored.
    EXPECT_EQ(view()->model()->data(view()->model()->index(0, 1)).toString(), QStringLiteral("りんご"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GridEditTest,
    ::testing::Values(EditCase{"ReturnThenDown", Leave::ReturnThenDown},
                      EditCase{"DownFromTheEditor", Leave::DownFromTheEditor},
                      EditCase{"FocusElsewhere", Leave::FocusElsewhere},
                      EditCase{"QueryMoves", Leave::QueryMoves}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// What uses the grid's query while an edit of the first row's name is still held in the grid.
enum class Use {
    ClickWithTheEditorOpen,
    ClickAfterReturn,
    GridKeyHandlerReads,  // F3 pressed with the cell editor open
    HandlerReopens,
    WindowCloses
};

struct UseCase {
    const char* name;
    Use use;
};

// Names the case in test output.
void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }

class PendingEditTest : public FormTest, public ::testing::WithParamInterface<UseCase> {};

TEST_P(PendingEditTest, IsStoredBeforeTheQueryIsUsed) {
    QStringList seen;  // what the handler read
    // Reads with a query of its own, so it can see the new name only if the row was written before
    // the click handler ran.
    save.onClick = [&] { seen << values(QStringLiteral("SELECT name FROM items WHERE code = 1")); };
    // A grid with a key handler stores the row before each key it hands over, Return included;
    // only the case that presses a grid key has one.
    if (GetParam().use == Use::GridKeyHandlerReads) {
        grid.onKeyDown = [&](int& key, int) {
            if (key != ui::vk::F3) return;
            key = 0;
            // Reads through the grid's own query, which must already hold the new value when the
            // handler gets the key.
            seen << query.asString(QStringLiteral("name"));
        };
    }
    show();
    grid.setFocus();
    grid.selectColumn(QStringLiteral("name"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("青りんご")));
    // The two cases that need the open editor leave out Return. For the others the check proves
    // that the row was not stored already, so it is the use of the query that stores it.
    if (GetParam().use != Use::ClickWithTheEditorOpen && GetParam().use != Use::GridKeyHandlerReads) {
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
        ASSERT_TRUE(editorClosed());
        ASSERT_EQ(values(QStringLiteral("SELECT name FROM items WHERE code = 1")), QStringList{"りんご"})
            << "still held in the grid";
    }
    switch (GetParam().use) {
    case Use::ClickWithTheEditorOpen:
    case Use::ClickAfterReturn:
        // The access key does not move the focus out of the grid, so the loss of the focus is not
        // what stores the row.
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_R, Qt::AltModifier));
        EXPECT_EQ(seen, QStringList{"青りんご"});
        break;
    case Use::GridKeyHandlerReads:
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_F3));
        EXPECT_EQ(seen, QStringList{"青りんご"});
        break;
    case Use::HandlerReopens:
        // Opening again reads the rows from the database, so an edit not written before would be
        // lost.
        ui::guarded([this] { query.open(); });
        break;
    case Use::WindowCloses:
        // Closing is the last chance to store the row, and it has to succeed without a message.
        form.close();
        EXPECT_FALSE(form.widget()->isVisible());
        break;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // These checks hold for each of the uses: the row is written once, the other rows are
    // untouched and nothing is left waiting.
    EXPECT_EQ(values(QStringLiteral("SELECT name FROM items ORDER BY code")),
              (QStringList{"青りんご", "みかん", "ぶどう", "もも", "なし"}));
    EXPECT_EQ(query.valueAt(0, 1), QStringLiteral("青りんご"));
    EXPECT_FALSE(grid.hasPendingEdit());
}

INSTANTIATE_TEST_SUITE_P(
    Uses, PendingEditTest,
    ::testing::Values(UseCase{"ClickWithTheEditorOpen", Use::ClickWithTheEditorOpen},
                      UseCase{"ClickAfterReturn", Use::ClickAfterReturn},
                      UseCase{"GridKeyHandlerReads", Use::GridKeyHandlerReads},
                      UseCase{"HandlerReopens", Use::HandlerReopens},
                      UseCase{"WindowCloses", Use::WindowCloses}),
    [](const ::testing::TestParamInfo<UseCase>& p) { return std::string(p.param.name); });

// A grid whose qty column stores whole numbers and whose name column cuts texts to three
// characters, as the programs' catalog conversions do.
class ConvertingGridTest : public FormTest {
protected:
    ConvertingGridTest() {
        // The converter turns the typed text into the value to store. An empty text becomes NULL,
        // and a text that is no whole number throws, which refuses the edit. The field is again
        // found without regard to case.
        grid.setColumnConverter(QStringLiteral("QTY"), [](const QString& text) {
            if (text.isEmpty()) return db::Value::null();
            const std::optional<std::int32_t> v = sys::tryToInt(text);
            if (!v) throw sys::msg::notWhole(text);
            // Read as 32 bits, so a larger number is refused as well, and then widened for the
            // database value.
            return db::Value::of(static_cast<std::int64_t>(*v));
        });
        grid.setColumnConverter(QStringLiteral("name"), [](const QString& text) {
            // Cuts silently instead of refusing, so the grid has to show the shortened text
            // afterwards.
            return text.isEmpty() ? db::Value::null() : db::Value::of(text.left(3));
        });
    }

    // Types text over the first row's cell of field in its editor, and commits it with Return
    // unless the editor is to stay open.
    void editFirstRow(const QString& field, const QString& text, bool commit = true) {
        show();
        grid.setFocus();
        grid.selectColumn(field);
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_A, Qt::ControlModifier));
        // Typing an empty text would press no key and leave the selected old value in place, so
        // Delete clears it.
        ASSERT_TRUE(text.isEmpty() ? testsupport::typeKey(Qt::Key_Delete) : testsupport::typeText(text));
        // Leaves the editor open with the text in it, for tests that look at what Return does.
        if (!commit) return;
        ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
        ASSERT_TRUE(editorClosed());
    }

    // What the grid shows, as opposed to values(), which reads the database.
    QString cell(int row, int column) const {
        return view()->model()->data(view()->model()->index(row, column)).toString();
    }

    // The grid's cell editor that has the focus, or nullptr.
    QLineEdit* openEditor() const {
        // The focus must be inside the table and on a line edit, so an edit of the form is not
        // taken for a cell editor.
        QWidget* w = QApplication::focusWidget();
        return w && view()->isAncestorOf(w) ? qobject_cast<QLineEdit*>(w) : nullptr;
    }
};

struct ConvertCase {
    // What is typed into which field, and the value and type found in the database afterwards.
    const char* name;
    const char* field;
    const char* text;
    const char* stored;  // the column afterwards, "<null>" for NULL
    const char* type;    // typeof() of it
};

// Names the case in test output.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class ConvertTest : public ConvertingGridTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertTest, EditIsStoredThroughTheColumnsConverter) {
    const ConvertCase& c = GetParam();
    editFirstRow(QString::fromUtf8(c.field), QString::fromUtf8(c.text));
    // Leaving the row stores it. Until then the converted value is only held in the grid.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    const QString field = QString::fromUtf8(c.field);
    // NULL is turned into a readable mark because it would look like an empty text. Only the first
    // column is returned by values(), so the type is asked for by a query of its own.
    EXPECT_EQ(values(QStringLiteral("SELECT coalesce(%1, '<null>'), typeof(%1) FROM items WHERE code = 1").arg(field)),
              QStringList{QString::fromUtf8(c.stored)});
    EXPECT_EQ(values(QStringLiteral("SELECT typeof(%1) FROM items WHERE code = 1").arg(field)),
              QStringList{QString::fromUtf8(c.type)});
    const QString shown = QString::fromUtf8(c.stored) == QStringLiteral("<null>") ? QString() : QString::fromUtf8(c.stored);
    EXPECT_EQ(cell(0, view()->currentIndex().column()), shown) << "the grid shows what was stored";
}

// The eight characters of 青りんごジュース are cut to 青りん. The empty cases check that both converters
// store NULL and not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertTest,
    ::testing::Values(ConvertCase{"WholeNumber", "qty", "15", "15", "integer"},
                      ConvertCase{"NegativeWholeNumber", "qty", "-3", "-3", "integer"},
                      ConvertCase{"EmptyWholeNumberIsNull", "qty", "", "<null>", "null"},
                      ConvertCase{"TextCutToItsLength", "name", "青りんごジュース", "青りん", "text"},
                      ConvertCase{"EmptyTextIsNull", "name", "", "<null>", "null"}),
    [](const ::testing::TestParamInfo<ConvertCase>& p) { return std::string(p.param.name); });

// How a user tries to get past a text the converter refused at Return, its editor still open: the
// keys and clicks of the grid, and the actions that need the grid's edits (a button, closing).
enum class Past { ReturnAgain, DownKey, GridKey, ClickOnAnotherRow, ClickOnAField, FocusElsewhere, Button, Close };

struct PastCase {
    // The attempt made after the refusal and the number of messages expected by its end.
    const char* name;
    Past past;
    int told;  // messages in all: the refusal at Return, and one more from an action that needed the edit
};

// Names the case in test output.
void PrintTo(const PastCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public ConvertingGridTest, public ::testing::WithParamInterface<PastCase> {};

TEST_P(RefusedTest, RefusedTextIsToldOnceAndStaysInItsEditorUntilCorrected) {
    int handled = 0;
    const Past past = GetParam().past;
    if (past == Past::GridKey) {
        // Only this case needs a handler. It counts its calls, and the count has to stay 0: a key
        // must not be handed over while the refused text stands.
        grid.onKeyDown = [&](int& key, int) {
            if (key != ui::vk::F3) return;
            ++handled;
            key = 0;
        };
    }
    editFirstRow(QStringLiteral("qty"), QStringLiteral("10%"), false);
    // The converter throws at this point. The first message is checked before the attempt to get
    // past it.
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    QApplication::processEvents();
    ASSERT_EQ(dialogs.errors.size(), 1);
    // Named by the column's title (here the field's own name, the column having no title).
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("qty: 10% は整数ではありません。半角の数字で入力してください"));
    // Each attempt is made once. None may move the row, press the button, close the window or hand
    // over the key.
    switch (past) {
    case Past::ReturnAgain: ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return)); break;
    case Past::DownKey: ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down)); break;
    case Past::GridKey: ASSERT_TRUE(testsupport::typeKey(Qt::Key_F3)); break;
    case Past::ClickOnAnotherRow:
        click(view()->viewport(), view()->visualRect(view()->model()->index(3, 1)).center());
        break;
    case Past::ClickOnAField: click(code.widget(), QPoint(5, 13)); break;
    case Past::FocusElsewhere: code.setFocus(); break;
    case Past::Button: ASSERT_TRUE(testsupport::typeKey(Qt::Key_R, Qt::AltModifier)); break;
    case Past::Close: form.close(); break;
    }
    // The cell keeps its editor, the text selected, once the events under way are handled.
    QApplication::processEvents();
    // The editor may be opened again by events still queued, so it is waited for and not just
    // looked up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return openEditor() != nullptr; }));
    // Moving about in the form does not repeat the message. The button and closing need the edit
    // to be stored, so they must tell why nothing happens.
    EXPECT_EQ(dialogs.errors.size(), GetParam().told) << dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(values(QStringLiteral("SELECT qty FROM items ORDER BY code")), (QStringList{"10", "20", "30", "40", "50"}));
    // The grid's query still has the stored value. The refused text lives in the editor alone.
    EXPECT_EQ(query.valueAt(0, 2), QStringLiteral("10"));
    EXPECT_EQ(query.recNo(), 0);
    EXPECT_EQ(view()->currentIndex(), view()->model()->index(0, 2));
    EXPECT_EQ(openEditor()->text(), QStringLiteral("10%"));
    EXPECT_EQ(openEditor()->selectedText(), QStringLiteral("10%"));
    // The edit counts as pending although it cannot be stored, which is what holds back the button
    // and the closing.
    EXPECT_TRUE(grid.hasPendingEdit());
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form.widget()->isVisible());

    // The correction is typed over it; the row is stored as the grid leaves it.
    grid.onKeyDown = nullptr;
    // Typed over the selected 10%, so the field holds 12 and not both texts.
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("12")));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    ASSERT_TRUE(editorClosed());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    EXPECT_EQ(dialogs.errors.size(), GetParam().told);
    EXPECT_EQ(values(QStringLiteral("SELECT qty FROM items ORDER BY code")), (QStringList{"12", "20", "30", "40", "50"}));
    // After the correction the Down key moves on as usual, and no further message has come.
    EXPECT_EQ(query.recNo(), 1);
}

// A total of 2 is expected for the button and for closing, and 1 for the others.
INSTANTIATE_TEST_SUITE_P(
    Ways, RefusedTest,
    ::testing::Values(PastCase{"ReturnAgain", Past::ReturnAgain, 1}, PastCase{"DownKey", Past::DownKey, 1},
                      PastCase{"GridKey", Past::GridKey, 1}, PastCase{"ClickOnAnotherRow", Past::ClickOnAnotherRow, 1},
                      PastCase{"ClickOnAField", Past::ClickOnAField, 1},
                      PastCase{"FocusElsewhere", Past::FocusElsewhere, 1}, PastCase{"Button", Past::Button, 2},
                      PastCase{"Close", Past::Close, 2}),
    [](const ::testing::TestParamInfo<PastCase>& p) { return std::string(p.param.name); });

// Esc abandons a refused text: the cell shows the stored value again and the grid moves on.
TEST_F(ConvertingGridTest, EscAbandonsARefusedText) {
    editFirstRow(QStringLiteral("qty"), QStringLiteral("abc"), false);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    QApplication::processEvents();
    ASSERT_EQ(dialogs.errors.size(), 1);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
    ASSERT_TRUE(editorClosed());
    // The stored 10 is back, and with nothing pending the next key can leave the row.
    EXPECT_EQ(cell(0, 2), QStringLiteral("10"));
    EXPECT_FALSE(grid.hasPendingEdit());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    EXPECT_EQ(query.recNo(), 1);
    EXPECT_EQ(dialogs.errors.size(), 1);
    // Leaving the row after Escape has written nothing.
    EXPECT_EQ(values(QStringLiteral("SELECT qty FROM items ORDER BY code")), (QStringList{"10", "20", "30", "40", "50"}));
}

// Told in a real error box, which takes the window's activation: the editor stays open, the box
// comes once, and after it every key reaches the window (a new text, Esc, the grid's keys).
TEST_F(ConvertingGridTest, RefusalToldInARealBoxComesOnceAndTheWindowAnswers) {
    int boxes = 0;
    QTimer timer;
    // Unlike the other answering timers, this one is not stopped after the first box. It answers
    // and counts each one, so a repeated message would show as a second box and not hang the test.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        ++boxes;
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start(0);
    editFirstRow(QStringLiteral("qty"), QStringLiteral("abc"), false);
    // Done after the text was typed, so that only the refusal at Return uses a real box.
    ui::setDialogs(nullptr);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    QApplication::processEvents();
    // The box took the activation, so the form is made active again before the keys below are
    // sent.
    ASSERT_TRUE(testsupport::showActive(form.widget()));
    QApplication::processEvents();
    EXPECT_EQ(boxes, 1);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->selectedText(), QStringLiteral("abc"));
    // Backspace clears the selected text, and Escape then closes the editor without storing that
    // empty text. The second pair opens and closes an editor on the stored value. Down and Up go
    // to the next row and back, which is possible only if no refused text is left, and so end on
    // row 0.
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_F2, Qt::Key_Escape, Qt::Key_F2, Qt::Key_Escape, Qt::Key_Down,
                      Qt::Key_Up, Qt::Key_Return}) {
        ASSERT_TRUE(testsupport::typeKey(k));
        QApplication::processEvents();
    }
    ui::setDialogs(&dialogs);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(query.recNo(), 0);
    // None of those keys may have changed the value, in the grid or in the table.
    EXPECT_EQ(cell(0, 2), QStringLiteral("10"));
    EXPECT_EQ(values(QStringLiteral("SELECT qty FROM items ORDER BY code")), (QStringList{"10", "20", "30", "40", "50"}));
}

// A cell editor holds one line: a line break pasted into it becomes a space.
TEST_F(ConvertingGridTest, CellEditorHoldsOneLine) {
    editFirstRow(QStringLiteral("name"), QStringLiteral("a"), false);
    // Makes sure that the editor is there before it is used directly.
    ASSERT_NE(openEditor(), nullptr);
    // Goes into the line edit after the a, as pasted text would. CR LF becomes a single space.
    openEditor()->insert(QStringLiteral("\r\nb"));
    EXPECT_EQ(openEditor()->text(), QStringLiteral("a b"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Return));
    ASSERT_TRUE(editorClosed());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Down));
    // The text has three characters, just the length this fixture's converter lets through, so the
    // space is seen in the stored value too.
    EXPECT_EQ(values(QStringLiteral("SELECT name FROM items WHERE code = 1")), QStringList{"a b"});
}

TEST_F(FormTest, ReadOnlyColumnOpensNoEditor) {
    grid.setColumnReadOnly(QStringLiteral("CODE"), true);
    show();
    grid.setFocus();
    grid.selectColumn(QStringLiteral("code"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
    // Besides F2, typing a character could also start an editor, so both ways are tried.
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("9")));
    EXPECT_EQ(QApplication::focusWidget(), grid.widget());
    EXPECT_FALSE(grid.hasPendingEdit());
    // The setting can be taken back while the grid is showing. The different spelling of the field
    // name again does not matter.
    grid.setColumnReadOnly(QStringLiteral("code"), false);
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_F2));
    EXPECT_NE(QApplication::focusWidget(), grid.widget()) << "editable again";
}

TEST_F(FormTest, GridWithoutUpdateTableDoesNotEdit) {
    // The query still delivers its rows, but there is no table that an edit could be written to.
    query.setUpdateTable(QString());
    show();
    grid.setFocus();
    ASSERT_TRUE(testsupport::typeText(QStringLiteral("9")));
    EXPECT_EQ(QApplication::focusWidget(), grid.widget());
    EXPECT_EQ(query.recNo(), 0);
}

// Controls and forms going in any order: the programs own them as members.
TEST(ControlLifetime, ChildControlMayOutliveItsPanelAndControlsTheirForm) {
    // Held by pointers, so the test can choose the order in which they go.
    auto form = std::make_unique<ui::Form>(QStringLiteral("f"), QStringLiteral("f"));
    auto panel = std::make_unique<ui::Panel>(*form, form->client(), QStringLiteral("p"));
    auto inner = std::make_unique<ui::Edit>(*form, panel->widget(), QStringLiteral("e"));
    auto outer = std::make_unique<ui::Edit>(*form, form->client(), QStringLiteral("o"));
    // Deleting the panel also deletes the widgets inside it. The edit object lives on and must
    // notice that its widget is gone, or its own destruction would touch freed memory.
    panel.reset();
    EXPECT_EQ(inner->widget(), nullptr) << "the edit's widget went with the panel";
    EXPECT_EQ(form->findControl(QStringLiteral("p")), nullptr);
    inner.reset();
    // The edit can still take its name off the form's list without having a widget.
    EXPECT_EQ(form->findControl(QStringLiteral("e")), nullptr);
    // Now the form goes first. The remaining edit loses its widget, and its destruction after this
    // must not reach for the form.
    form.reset();
    EXPECT_EQ(outer->widget(), nullptr);
    outer.reset();
}

}  // namespace
