// The CSV tab driven through the real window: reached by keys, the buttons pressed by their access
// keys, the question answered both ways, the file's bytes, files refused whole, refused lines
// asked about, and the reset of the tab whose table was read.
#include "tests/sollux/sollux_fixture.h"
#include "platform/sys/folders.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <optional>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kExampleWeather = QStringLiteral("1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱");

class CsvTabTest : public SolluxTest {
protected:
    // From the date field of the 天気 tab, where the window starts, to the CSV tab, by keys.
    void toCsvTab() {
        ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
        press(Qt::Key_Escape);  // to the tab strip
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        ASSERT_EQ(form->pc->activeIndex(), 2);
    }
    QString weatherFile() const { return QDir::current().filePath(QStringLiteral("天気/CSV/天気.CSV")); }
    QStringList weatherRows() { return rows(QStringLiteral("select * from ATNKI order by rowid")); }
};

TEST_F(CsvTabTest, WeatherButtonsWriteAndReadTheFile) {
    toCsvTab();
    press(Qt::Key_A, Qt::AltModifier);
    const QString path = weatherFile();
    EXPECT_EQ(fileBytes(path),
              QByteArray("1,2022/10/05,\x89\xBC\x92\x6E\x96\xBC,21.0,80,15,25,\x90\xB0,\x90\xB0,\x90\xB0,"
                         "\x96\x6B\x93\x8C\x95\x97\x8E\xE3\r\n"));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("CSVﾌｧｲﾙ書込終了\n%1\n1 行を書き出しました").arg(sys::typedPath(path))});

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("2,2022/10/06,\xB6\xDE\xAF\xBA\xB3,19.5,70,12,20,\x89\x4A,\x89\x4A,\x90\xB0,\r\n");
    f.close();

    dialogs.answers = {false};
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(weatherRows(), QStringList{kExampleWeather});

    form->b12dtE->setText(QStringLiteral("typed"));
    dialogs.answers = {true};
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?"));
    EXPECT_EQ(weatherRows(), (QStringList{kExampleWeather, "2|2022/10/06|ｶﾞｯｺｳ|19.5|70|12|20|雨|雨|晴|<null>"}));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/07"));  // the weather tab was reset
    EXPECT_EQ(form->b13tkE->text(), QStringLiteral("ｶﾞｯｺｳ"));
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CsvTabTest, DaylightButtonsRoundTripAndResetTheTab) {
    const QStringList before = rows(QStringLiteral("select * from ATNHD"));
    // A date typed on the 日の出 tab, which the reset after the read empties.
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("c25dtE"));
    retype(QStringLiteral("2000/01/01"));
    press(Qt::Key_Escape);  // the date is the tab's first field: back to the strip
    press(Qt::Key_Right);
    ASSERT_EQ(form->pc->activeIndex(), 2);

    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QFile::exists(QDir::current().filePath(QStringLiteral("天気/CSV/日長.CSV"))));
    dm->csq.execute(QStringLiteral("update ATNHD set TNAM = 'changed'"));
    press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNHD")), before);
    EXPECT_EQ(form->c25dtE->text(), QString());
    EXPECT_EQ(form->c12tkE->text(), QStringLiteral("仮地名"));
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("新規"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// Alt+C on the CSV tab writes the daylight table: no other control of the window claims the key.
TEST_F(CsvTabTest, AltCOnTheCsvTabWritesTheDaylightTable) {
    toCsvTab();
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QFile::exists(QDir::current().filePath(QStringLiteral("天気/CSV/日長.CSV"))));
    EXPECT_TRUE(form->window().widget()->isVisible());
}

// Refused lines are asked about before the table is replaced: いいえ, and Enter, which presses it,
// keep the rows and the tab as they were; はい stores the lines read and resets the tab.
TEST_F(CsvTabTest, RefusedLinesAreAskedAbout) {
    struct Case {
        const char* name;
        std::optional<bool> answer;  // nothing: Enter
        QStringList rows;
        QString date;  // the date field afterwards
    };
    const std::vector<Case> cases = {
        {"いいえ", false, {kExampleWeather}, QStringLiteral("typed")},
        {"Enter", std::nullopt, {kExampleWeather}, QStringLiteral("typed")},
        {"はい", true,
         {"3|2022/10/07|ﾏﾁ|18.0|60|10|19|曇|曇|曇|<null>", "5|2022/10/09|ﾏﾁ|17.0|65|9|18|雨|雨|雨|<null>"},
         QStringLiteral("2022/10/10")},
    };
    toCsvTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(weatherFile(), QByteArray("3,2022/10/07,\xCF\xC1,18.0,60,10,19,\x93\xDC,\x93\xDC,\x93\xDC,\r\n"
                                            "4,2022/10/08,\xCF\xC1,16.0,x60,10,19,\x90\xB0,\x90\xB0,\x90\xB0,\r\n"
                                            "5,2022/10/09,\xCF\xC1,17.0,65,9,18,\x89\x4A,\x89\x4A,\x89\x4A,\r\n"));
        form->b12dtE->setText(QStringLiteral("typed"));
        dialogs.questions.clear();
        dialogs.answers = {true, c.answer};
        press(Qt::Key_B, Qt::AltModifier);
        EXPECT_EQ(weatherRows(), c.rows);
        ASSERT_EQ(dialogs.questions.size(), 2);
        // The value is named by its column's caption in the grid and its place on the line.
        EXPECT_EQ(dialogs.questions[1], QStringLiteral("次の 1 行は読み込めません:\n2 行目 湿度 (5 番目の項目): x60 は整数ではありません\n"
                                                       "読み込めた 2 行でﾃｰﾌﾞﾙを置き換えますか?"));
        EXPECT_EQ(dialogs.presets.last(), ui::Answer::No) << "Enter answers いいえ";
        EXPECT_EQ(form->b12dtE->text(), c.date);
        EXPECT_EQ(form->tdm().q1.recordCount(), c.rows.size());
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    }
}

// A file that is not text is refused before the question, in a message; the table stays.
TEST_F(CsvTabTest, AFileThatIsNotTextIsRefusedWhole) {
    toCsvTab();
    writeFile(weatherFile(), QByteArray("\xFF\xFE" "2\0,\0", 6));
    dialogs.messages.clear();
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(dialogs.messages.last(),
              QStringLiteral("読込ﾌｧｲﾙの文字ｺｰﾄﾞが UTF-16 です(CP932 か UTF-8 のﾌｧｲﾙを読み込めます):") + weatherFile() +
                  QStringLiteral("\nﾃｰﾌﾞﾙは変更していません"));
    EXPECT_EQ(weatherRows(), QStringList{kExampleWeather});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
