// Undo and redo in Sollux's window: each kind of action taken back with Alt+Z or the button, the
// whole table compared with its state before, redo with Alt+Shift+Z, and after a restart.
#include "tests/sollux/sollux_fixture.h"

#include "platform/ui/keys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

const QString kWeather = QStringLiteral("select rowid, * from ATNKI order by rowid");
const QString kDaylight = QStringLiteral("select rowid, * from ATNHD order by rowid");

class SolluxUndoTest : public SolluxTest {
protected:
    // Alt+Z answered with answer; the question asked.
    QString undo(bool answer = true) {
        dialogs.answers = {answer};
        press(Qt::Key_Z, Qt::AltModifier);
        return dialogs.questions.value(dialogs.questions.size() - 1);
    }
    QString redo() {
        dialogs.answers = {true};
        press(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        return dialogs.questions.value(dialogs.questions.size() - 1);
    }
    std::string errors() const { return dialogs.errors.join(QLatin1Char('\n')).toStdString(); }
};

TEST_F(SolluxUndoTest, ARegistrationIsTakenBackAskedWithNoPresetAndRedone) {
    const QStringList before = rows(kWeather);
    press(Qt::Key_Down);                      // 2022/10/07
    press(Qt::Key_R, Qt::AltModifier);        // 登録
    const QStringList after = rows(kWeather);
    ASSERT_EQ(after.size(), 2);
    const QString typed = form->b12dtE->text();

    // Enter answers the preset いいえ: nothing changes.
    dialogs.answers = {std::nullopt};
    press(Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「天気 2022/10/07 の登録」を元に戻しますか?"));
    EXPECT_EQ(dialogs.presets.last(), ui::Answer::No);
    EXPECT_EQ(rows(kWeather), after);

    EXPECT_EQ(undo(), QStringLiteral("「天気 2022/10/07 の登録」を元に戻しますか?"));
    EXPECT_EQ(rows(kWeather), before);
    EXPECT_EQ(form->tdm().q1.recordCount(), 1);  // the grid shows the table again
    EXPECT_EQ(form->b12dtE->text(), typed);      // the panel stays as typed
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));

    EXPECT_EQ(redo(), QStringLiteral("「天気 2022/10/07 の登録」をやり直しますか?"));
    EXPECT_EQ(rows(kWeather), after);
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(SolluxUndoTest, ACorrectionAndAGridEditAreTakenBackNewestFirstAcrossTabs) {
    const QStringList start = rows(kWeather);
    // A cell edit of 湿度 in the weather grid.
    tabTo(QStringLiteral("dg1"));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    type(QStringLiteral("66"));
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    const QStringList edited = rows(kWeather);
    ASSERT_NE(edited, start);
    // A registration on the 日の出 tab, reached by keys.
    const QStringList daylightBefore = rows(kDaylight);
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("c25dtE"));
    press(Qt::Key_R, Qt::AltModifier);
    ASSERT_NE(rows(kDaylight), daylightBefore) << errors();

    // Newest first: the daylight registration, then the cell edit on the other tab.
    EXPECT_TRUE(undo().startsWith(QStringLiteral("「日の出 ")));
    EXPECT_EQ(rows(kDaylight), daylightBefore);
    EXPECT_EQ(rows(kWeather), edited);
    EXPECT_EQ(undo(), QStringLiteral("「天気記録 1 の修正」を元に戻しますか?"));
    EXPECT_EQ(rows(kWeather), start);
    EXPECT_EQ(form->tdm().q1.asString(QStringLiteral("ASIT")), QStringLiteral("80"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(SolluxUndoTest, StepsOutliveARestartAndAChangedRowRefusesTheUndo) {
    const QStringList before = rows(kWeather);
    press(Qt::Key_Down);
    press(Qt::Key_R, Qt::AltModifier);
    restartWith(QStringLiteral("select 1"));
    EXPECT_EQ(undo(), QStringLiteral("「天気 2022/10/07 の登録」を元に戻しますか?"));
    EXPECT_EQ(rows(kWeather), before);

    redo();
    restartWith(QStringLiteral("update ATNKI set TYO = 'ﾍﾝｺｳ' where CNT = 2"));
    const QStringList changed = rows(kWeather);
    undo();
    EXPECT_EQ(rows(kWeather), changed);
    EXPECT_EQ(dialogs.errors, QStringList{"「天気 2022/10/07 の登録」を元に戻せません: 天気記録 の 番号 2 の行が、"
                                          "そのあとで変更されています。何も変更していません。一覧で今の内容を確かめてください"});
}

TEST_F(SolluxUndoTest, ACsvReadIsTakenBackWholeWithTheTableAsDefined) {
    const QString schema = QStringLiteral("select type, name, sql from sqlite_master where tbl_name = 'ATNKI' order by name");
    const QStringList definitions = rows(schema);
    ASSERT_GT(definitions.size(), 1) << "the weather table has its indexes";
    // To the CSV tab by keys; write the table, add a line to the file, read it back.
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(form->pc->activeIndex(), 2);
    press(Qt::Key_A, Qt::AltModifier);
    QFile f(QDir::current().filePath(QStringLiteral("天気/CSV/天気.CSV")));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("2,2022/10/06,\xB6\xDE\xAF\xBA\xB3,19.5,70,12,20,\x89\x4A,\x89\x4A,\x90\xB0,\r\n");
    f.close();
    const QStringList before = rows(kWeather);
    dialogs.answers = {true};
    press(Qt::Key_B, Qt::AltModifier);
    const QStringList after = rows(kWeather);
    ASSERT_EQ(after.size(), 2) << errors();
    // The rows read over were kept aside whole for the step, not copied one by one.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name like 'SQDB\\_UNDO\\_%' escape '\\'")),
              QStringList{"1"});

    EXPECT_EQ(undo(), QStringLiteral("「天気.CSV の読込 (2 行)」を元に戻しますか?"));
    EXPECT_EQ(rows(kWeather), before);
    EXPECT_EQ(rows(schema), definitions);
    EXPECT_EQ(form->tdm().q1.recordCount(), 1);
    EXPECT_EQ(redo(), QStringLiteral("「天気.CSV の読込 (2 行)」をやり直しますか?"));
    EXPECT_EQ(rows(kWeather), after);
    EXPECT_EQ(rows(schema), definitions);
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(SolluxUndoTest, TheButtonBesideCloseUndoesAndSaysWhenNothingIsLeft) {
    auto* button = dynamic_cast<ui::Button*>(form->window().findControl(QStringLiteral("undoBB")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->caption(), QStringLiteral("元に戻す(&Z)"));
    button->click();
    EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("元に戻せる操作はありません"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

}  // namespace
