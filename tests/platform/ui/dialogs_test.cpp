// The event boundary and the dialogs: what each kind of failure shows, the answers of the real
// question box to Enter and Escape, and the terminal stand-ins.
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace {

// One failure thrown inside the boundary and the error texts expected from it. An empty list means
// that no box may appear.
struct GuardCase {
    const char* name;
    std::function<void()> body;
    QStringList errors;
};

// Names the case in test output.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class GuardedTest : public ::testing::TestWithParam<GuardCase> {};

// The scripted dialogs record the texts instead of opening windows. An exception that got through
// the boundary would fail the test by itself.
TEST_P(GuardedTest, ShowsTheFailureInTheErrorBox) {
    testsupport::ScriptedDialogs dialogs;
    ui::guarded(GetParam().body);
    EXPECT_EQ(dialogs.errors, GetParam().errors);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The program's own error shows its text unchanged. A database error becomes an instruction with
// the database's message as detail, and a standard exception becomes the general text with its
// what() read as UTF-8. A thrown int has no text to offer, so the detail line is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedTest,
    ::testing::Values(
        GuardCase{"NoFailure", [] {}, {}},
        GuardCase{"SystemError", [] { throw sys::ConversionError(QStringLiteral("「12a」は数値ではありません")); },
                  {QStringLiteral("「12a」は数値ではありません")}},
        GuardCase{"DatabaseError",
                  [] { throw db::DatabaseError(19, QStringLiteral("UNIQUE constraint failed"), QString()); },
                  {QStringLiteral("データベース に保存できない値です。値を直してください\n詳細: UNIQUE constraint failed")}},
        GuardCase{"StandardExceptionAsUtf8", [] { throw std::runtime_error("保存できません"); },
                  {QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください\n詳細: 保存できません")}},
        GuardCase{"AnythingElse", [] { throw 42; },
                  {QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください")}}),
    [](const ::testing::TestParamInfo<GuardCase>& p) { return std::string(p.param.name); });

// Answers the next message box with a key once it is showing, from inside its event loop, and
// records what the box showed. The watch ends with the object, so it never outlives a test.
class BoxAnswer {
public:
    // Must be created before the call that opens the box, because that call does not return until
    // the box is answered. The key is copied into the handler, which runs later.
    explicit BoxAnswer(Qt::Key key) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is showing yet, so the timer goes on and tries again.
            if (!box || !box->isVisible()) return;
            // Stopped before the key is sent, so that one object answers one box.
            timer_.stop();
            shown = true;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            // Comes last, because the key closes the box and its text, title and icon have to be
            // read before that.
            QTest::keyClick(box, key);
        });
        // With an interval of zero the timer fires each time the event loop has nothing else to
        // do, the box's own loop included.
        timer_.start(0);
    }

    // Stays false when no box appeared, which tells that case from a box with an empty text.
    bool shown = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer timer_;
};

// One key pressed in the question box: the preset answer, the key and the result expected from the
// call.
struct AnswerCase {
    const char* name;
    ui::Answer preset;
    Qt::Key key;
    bool answer;
};

// Names the case in test output.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class QuestionBoxTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(QuestionBoxTest, AnswersByKey) {
    // Removes installed dialogs, so that dialogs() gives the real message box.
    ui::setDialogs(nullptr);
    BoxAnswer answer(GetParam().key);
    // The call waits in the box until the timer of the answer object presses the key.
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("削除しますか?"), GetParam().preset), GetParam().answer);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.text, QStringLiteral("削除しますか?"));
    EXPECT_EQ(answer.icon, QMessageBox::Question);
}

// Return follows the preset button. Escape means no even when yes is the preset, and the plain
// letters Y and N override the preset.
INSTANTIATE_TEST_SUITE_P(
    Keys, QuestionBoxTest,
    ::testing::Values(AnswerCase{"ReturnPressesPresetYes", ui::Answer::Yes, Qt::Key_Return, true},
                      AnswerCase{"ReturnPressesPresetNo", ui::Answer::No, Qt::Key_Return, false},
                      AnswerCase{"EscapeAnswersNo", ui::Answer::Yes, Qt::Key_Escape, false},
                      AnswerCase{"YAnswersYesWhateverThePreset", ui::Answer::No, Qt::Key_Y, true},
                      AnswerCase{"NAnswersNoWhateverThePreset", ui::Answer::Yes, Qt::Key_N, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

TEST(QuestionBox, ButtonsAreHaiYAndIieNWithThePresetAsDefault) {
    for (const ui::Answer preset : {ui::Answer::Yes, ui::Answer::No}) {
        QStringList shown;
        QStringList keys;
        QString chosen;
        QTimer timer;
        // Reads the buttons while the box is open and then rejects it, which lets the question
        // below return. Its answer is not looked at here.
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer.stop();
            for (QAbstractButton* b : box->buttons()) {
                // The ampersand only marks the access key. It is removed for the comparison, and
                // the key itself is checked through the shortcut.
                shown << QString(b->text()).remove(QLatin1Char('&'));
                keys << b->shortcut().toString();
            }
            chosen = QString(box->defaultButton()->text()).remove(QLatin1Char('&'));
            box->reject();
        });
        timer.start(0);
        ui::WindowDialogs().question(QStringLiteral("よろしいですか?"), preset);
        // The order of the buttons depends on the style of the platform, so both lists are sorted
        // before they are compared.
        shown.sort();
        keys.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("いいえ(N)"), QStringLiteral("はい(Y)")}));
        EXPECT_EQ(keys, (QStringList{QStringLiteral("Alt+N"), QStringLiteral("Alt+Y")}));
        EXPECT_EQ(chosen, preset == ui::Answer::Yes ? QStringLiteral("はい(Y)") : QStringLiteral("いいえ(N)"));
    }
}

// A box to open through the interface and the text, title and icon it must show.
struct BoxCase {
    const char* name;
    std::function<void(ui::Dialogs&)> show;
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

// Names the case in test output.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

// Each box is shown with its text, title and icon, and Return closes it.
TEST_P(MessageBoxes, ReturnClosesTheShownBox) {
    // Used directly, without being installed, so the result does not depend on what dialogs()
    // returns.
    ui::WindowDialogs window;
    BoxAnswer answer(Qt::Key_Return);
    GetParam().show(window);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.text, GetParam().text);
    EXPECT_EQ(answer.title, GetParam().title);
    EXPECT_EQ(answer.icon, GetParam().icon);
    // A box still open here would go on blocking the window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxes,
    ::testing::Values(BoxCase{"Message", [](ui::Dialogs& d) { d.message(QStringLiteral("登録しました")); },
                              QStringLiteral("登録しました"), QStringLiteral("情報"), QMessageBox::Information},
                      BoxCase{"Error", [](ui::Dialogs& d) { d.error(QStringLiteral("失敗しました")); },
                              QStringLiteral("失敗しました"), QStringLiteral("エラー"), QMessageBox::Critical}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

// Without windows, messages and questions go to standard output and errors to standard error, one
// line each. A question is answered with yes without reading input, so an unattended run goes on.
TEST(TerminalDialogs, WritesUtf8AndAnswersYes) {
    ui::TerminalDialogs terminal;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    terminal.message(QStringLiteral("取込完了"));
    const bool answer = terminal.question(QStringLiteral("続けますか"));
    terminal.error(QStringLiteral("読めません"));
    // Both captures end before the checks, so that the output of a failed check is not swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answer);
    EXPECT_EQ(out, "取込完了\n続けますか\n");
    EXPECT_EQ(err, "読めません\n");
}

TEST(Dialogs, InstalledDialogsReplaceTheWindowsUntilRemoved) {
    // The address is kept to show later that the same object is back.
    ui::Dialogs* window = &ui::dialogs();
    {
        testsupport::ScriptedDialogs scripted;
        // One answer is scripted. The first question uses it up, and the second gets yes although
        // its preset is no. The recorded presets also show that a question asked without a preset
        // has yes.
        scripted.answers = {false};
        EXPECT_EQ(&ui::dialogs(), &scripted);
        EXPECT_FALSE(ui::dialogs().question(QStringLiteral("q")));
        EXPECT_TRUE(ui::dialogs().question(QStringLiteral("r"), ui::Answer::No)) << "はい when unscripted";
        EXPECT_EQ(scripted.presets, (QList<ui::Answer>{ui::Answer::Yes, ui::Answer::No}));
    }
    // The scripted dialogs remove themselves at the end of their scope.
    EXPECT_EQ(&ui::dialogs(), window);
}

}  // namespace
