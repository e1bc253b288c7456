// The CSV transfer: the file format byte for byte, line splitting, the read's reports, the
// programs' steps and messages, and that a failed transfer loses nothing.
#include "tests/support/framework_fixture.h"

#include "framework/csv_transfer.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using testsupport::FrameworkTest;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CsvTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        shippedCatalog();
        for (const char* t : {"ATNKI", "ATNHD", "AKZLST"}) {
            form->stnm = QString::fromUtf8(t);
            form->ucSql(6);
            form->uexSql();
        }
    }
    QString weatherFile() const { return QDir::current().filePath(QStringLiteral("天気/CSV/天気.CSV")); }
    QStringList weatherRows() { return rows(QStringLiteral("select * from ATNKI order by rowid")); }
    framework::CsvTransfer sollux() { return framework::CsvTransfer(*form, framework::solluxCsv()); }
};

TEST(CsvSplit, LineIntoColumns) {
    struct Case {
        QString line;
        int n;
        QStringList out;
    };
    const std::vector<Case> cases = {
        {"a,b,c", 3, {"a", "b", "c"}},
        {"a,b", 4, {"a", "", "", "b"}},
        {"a,b,c,d,e", 3, {"a", "b", "c,d,e"}},
        {"", 3, {"", "", ""}},
        {",,", 3, {"", "", ""}},
        {"only", 1, {"only"}},
        {"x,y", 1, {"x,y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(framework::splitCsvLine(c.line, c.n), c.out) << c.line.toStdString();
}

TEST_F(CsvTest, EmptyTableWritesAnEmptyPrivateFile) {
    sollux().run(1);
    EXPECT_EQ(readBytes(weatherFile()), QByteArray());
    struct stat st {};
    ASSERT_EQ(stat(weatherFile().toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat("天気", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dialogs.messages, (QStringList{weatherFile() + QStringLiteral("ﾌｧｲﾙに出力します"),
                                             QStringLiteral("CSVﾌｧｲﾙ書込終了")}));
}

TEST_F(CsvTest, WriteGivesTheFixedFormatAndReadsBack) {
    exec(QStringLiteral("insert into ATNKI values (2, '2022/10/06', 'ﾄｳｷｮｳ', '21.5', 70, -3, NULL, '晴', '', '雨', '①～髙表')"));
    exec(QStringLiteral("insert into ATNKI values (1, '2022/10/05', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'x')"));
    sollux().run(1);
    const QByteArray bytes = readBytes(weatherFile());
    EXPECT_TRUE(bytes.startsWith("1,2022/10/05,,,,,,,,,x\r\n2,2022/10/06,\xC4\xB3\xB7\xAE\xB3,21.5,70,-3,,"));
    EXPECT_TRUE(bytes.endsWith("\x89\x4A,\x87\x40\x81\x60\xFB\xFC\x95\x5C\r\n"));

    const QStringList before = rows(QStringLiteral("select * from ATNKI order by CNT"));
    dialogs.messages.clear();
    sollux().run(2);
    QStringList after = rows(QStringLiteral("select * from ATNKI order by CNT"));
    QStringList expectedRows = before;
    expectedRows[1].replace(QStringLiteral("|晴||雨|"), QStringLiteral("|晴|<null>|雨|"));
    EXPECT_EQ(after, expectedRows);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?")});
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral(" CSVﾌｧｲﾙからの読込終了 "));
    sollux().run(2);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")), expectedRows);
}

TEST_F(CsvTest, HandMadeFileLinesAreStoredOrReported) {
    QByteArray file;
    file += "1,2022/10/05,\xB1\xB2\xB3,21.0,80,15,25,\x90\xB0,\x93\xDC,\x89\x4A,\x81\x60\x87\x40\xFB\xFC\r\n";  // katakana, 晴曇雨, ～①髙
    file += "2,2022/10/06,memo end\r\n";                                   // short line
    file += "3,2022/10/07,P,1,2,3,4,a,b,c,d,e,f\r\n";                      // extra commas into the memo
    file += "\r\n";                                                        // empty line
    file += "5,2022/10/09,ABCDEFGHIJKLMNOPQRSTUVWXYZ,1,2,3,4,a,b,c,d\r\n"; // place longer than 20
    file += "6,2022/10/10,P,1,x2,3,4,a,b,c,d\r\n";                         // letter in an integer column
    file += "7,2022/10/11,\x81\r\n";                                        // not valid code page 932
    file += "8,2022/10/12,P,1,2,3,4,a,b,c,last";                           // no line end
    writeBytes(weatherFile(), file);
    framework::CsvTransfer t = sollux();
    t.run(2);
    EXPECT_EQ(weatherRows(),
              (QStringList{
                  "1|2022/10/05|ｱｲｳ|21.0|80|15|25|晴|曇|雨|～①髙",
                  "2|2022/10/06|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|memo end",
                  "3|2022/10/07|P|1|2|3|4|a|b|c|d,e,f",
                  "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                  "5|2022/10/09|ABCDEFGHIJKLMNOPQRST|1|2|3|4|a|b|c|d",
                  "8|2022/10/12|P|1|2|3|4|a|b|c|last",
              }));
    EXPECT_EQ(t.lastRead().stored, 6);
    ASSERT_EQ(t.lastRead().skipped.size(), 2);
    EXPECT_TRUE(t.lastRead().skipped[0].startsWith(QStringLiteral("6 行目")));
    EXPECT_TRUE(t.lastRead().skipped[0].contains(QStringLiteral("ASIT")));
    EXPECT_TRUE(t.lastRead().skipped[1].startsWith(QStringLiteral("7 行目")));
    EXPECT_TRUE(dialogs.messages.last().startsWith(QStringLiteral(" CSVﾌｧｲﾙからの読込終了 \n6 行を読み込み")));
}

TEST_F(CsvTest, Utf8FileWithByteOrderMarkIsReadAsUtf8) {
    writeBytes(weatherFile(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("1,2022/10/05,ｱｲｳ,1,2,3,4,晴,曇,雨,①～\r\n").toUtf8());
    sollux().run(2);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|ｱｲｳ|1|2|3|4|晴|曇|雨|①～"});
}

TEST_F(CsvTest, MissingFileOrNoAnswerChangesNothing) {
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05')"));
    try {
        sollux().run(2);
        FAIL() << "no error";
    } catch (const sys::FileError& e) {
        EXPECT_TRUE(e.text().contains(weatherFile()));
    }
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(weatherRows().size(), 1);

    writeBytes(weatherFile(), QByteArray("9,2022/10/09,,,,,,,,,\r\n"));
    dialogs.answers = {false};
    framework::CsvTransfer t = sollux();
    t.run(2);
    EXPECT_FALSE(t.lastRead().done);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"});
}

TEST_F(CsvTest, BolkStepsAndMessages) {
    framework::CsvTransfer bolk(*form, framework::bolkCsv());
    const QString path = QDir::current().filePath(QStringLiteral("口座/CSV/口座.CSV"));
    bolk.run(4);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("読込ﾌｧｲﾙが見つかりません:") + path});
    EXPECT_TRUE(dialogs.questions.isEmpty());

    exec(QStringLiteral("insert into AKZLST values (1, 1, '普通', 'ゆうちょ(例)', '058', '1234567', NULL)"));
    dialogs.messages.clear();
    bolk.run(3);
    EXPECT_EQ(dialogs.messages, (QStringList{" CSVﾌｧｲﾙに書出します ", " CSV ﾌｧｲﾙに書出を終了しました "}));
    exec(QStringLiteral("delete from AKZLST"));
    bolk.run(4);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("現在のﾃｰﾌﾞﾙは消去されますがよろしいですか "));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("CSVからの読込終了しました"));
    EXPECT_EQ(rows(QStringLiteral("select * from AKZLST")), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
}

TEST_F(CsvTest, WriteTellsOfValuesThatWillNotReadBack) {
    exec(QStringLiteral("insert into ATNKI (CNT, TNAM, TYO) values (1, 'a,b', 'c,d')"));
    exec(QStringLiteral("insert into ATNKI (CNT, TNAM) values (2, '가')"));
    framework::CsvTransfer t = sollux();
    t.run(1);
    ASSERT_EQ(t.lastWrite().lossy.size(), 2);
    EXPECT_TRUE(t.lastWrite().lossy[0].contains(QStringLiteral("TNAM")));
    EXPECT_TRUE(t.lastWrite().lossy[1].startsWith(QStringLiteral("2 行目")));
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("元に戻りません")));
    EXPECT_TRUE(readBytes(weatherFile()).contains("2,,?,"));
}

TEST_F(CsvTest, FailedWriteKeepsTheOldFile) {
    writeBytes(weatherFile(), QByteArray("old backup\r\n"));
    framework::CsvTransfer t(*form, framework::solluxCsv());
    exec(QStringLiteral("delete from AAATBN where TNAM = 'ATNKI'"));
    EXPECT_THROW(t.run(1), framework::TableNotFound);
    EXPECT_EQ(readBytes(weatherFile()), QByteArray("old backup\r\n"));
    EXPECT_EQ(QDir(QFileInfo(weatherFile()).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CsvTest, BoundPathStoresWhatTheLiteralPathStores) {
    // Awkward values for a table with integer, real, untyped and text columns.
    makeCatalog({QStringLiteral("1:AWK")}, {QStringLiteral("1:I:Integer::5"), QStringLiteral("1:R:Real::5"),
                                             QStringLiteral("1:U:Blob::5"), QStringLiteral("1:T:nchar:4:5")});
    const QStringList lines = {"05,1.50,007,ab'cd",  "-0,+2,1.0, lead",  ",,,",   "+7,-0.25,12,ｱｲｳｴｵ",
                               "2147483647,10,-3,''", "1,3.0,+4.50,a,b"};
    form->stnm = QStringLiteral("AWK");
    form->ucSql(6);
    form->uexSql();
    for (const QString& l : lines) {
        const QStringList v = framework::splitCsvLine(l, 4);
        for (int k = 0; k < 4; ++k) form->sa(11 + k) = v[k];
        form->ucSql(2);
        form->uexSql();
    }
    const QString typed = QStringLiteral("select I, typeof(I), R, typeof(R), U, typeof(U), T, typeof(T) from AWK order by rowid");
    const QStringList literal = rows(typed);
    writeBytes(QStringLiteral("awk.csv"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8().prepend("\xEF\xBB\xBF"));
    framework::CsvTransfer t(*form, framework::solluxCsv());
    const framework::CsvReadResult r = t.readTable(QStringLiteral("AWK"), QStringLiteral("awk.csv"));
    EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(typed), literal);
}

}  // namespace
