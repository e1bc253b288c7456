// The CSV transfer: the file format byte for byte, line splitting, the read's reports, the
// programs' steps and messages, and that a failed transfer loses nothing.
#include "tests/support/framework_fixture.h"

#include "framework/csv_transfer.h"
#include "platform/sys/folders.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

using testsupport::FrameworkTest;

namespace {

// Runs framework::CsvTransfer between files on disk and tables of a test database. A test prepares
// one side with exec() or writeBytes(), calls run() with a mode number, and then compares the
// file's bytes, the table's rows, and the messages and questions the dialogs recorded. In the
// modes used here an odd number writes a table and the next number reads it back. Answers to
// questions must be put into dialogs.answers before run(). What a transfer stored, skipped or
// could not write faithfully is asked of the same CsvTransfer object afterwards, and a missing
// file reads as "<missing>" here so that it differs from an empty one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// The bytes of a string literal, NUL bytes included.
template <std::size_t N>
QByteArray raw(const char (&literal)[N]) {
    // N counts the literal's closing NUL, which is left off. Passing the length keeps the NUL
    // bytes inside, where the constructor without one would stop at the first.
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

// Makes the folder first, since a read may be tested before a write has created it. The file is
// closed when f goes out of scope, so the bytes are there for the transfer that follows.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CsvTest : public FrameworkTest {
protected:
    // Creates the three tables that several tests share: the name goes into stnm, ucSql(6)
    // prepares the statement and uexSql() runs it. Tests that need another table, such as AKZGIO,
    // repeat these steps themselves.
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
    // The message that ends a transfer of the weather file: first, the file, the count.
    QString weatherDone(const char* first, const QString& count) const {
        return QString::fromUtf8(first) + QLatin1Char('\n') + sys::typedPath(weatherFile()) + QLatin1Char('\n') + count;
    }
    // The order of rowid is the order in which the rows were stored, so a comparison also checks
    // that the file's order was kept.
    QStringList weatherRows() { return rows(QStringLiteral("select * from ATNKI order by rowid")); }
    // A new transfer on each call. A test that asks for lastRead() or lastWrite() must keep the
    // object it ran.
    framework::CsvTransfer sollux() { return framework::CsvTransfer(*form, framework::solluxCsv()); }
};

TEST(CsvSplit, LineIntoColumns) {
    struct Case {
        QString line;
        int n;
        QStringList out;
    };
    // The last piece goes to the last column and missing ones are filled in before it, so "a,b"
    // over 4 columns is a, two empty ones, b. Surplus commas stay in the last column: "a,b,c,d,e"
    // over 3 ends in "c,d,e". Refusing short lines is left to the read, as the tests below show.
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
    // An empty table still leaves a file, one of no bytes; a missing file would give "<missing>".
    EXPECT_EQ(readBytes(weatherFile()), QByteArray());
    struct stat st {};
    ASSERT_EQ(stat(weatherFile().toUtf8().constData(), &st), 0);
    // The mask drops the file type bits. The owner alone may read and write the file, and the
    // folder made for it below is closed to others as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat("天気", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dialogs.messages, QStringList{weatherDone("CSVﾌｧｲﾙ書込終了", QStringLiteral("0 行を書き出しました"))});
}

TEST_F(CsvTest, WriteGivesTheFixedFormatAndReadsBack) {
    // Row 2 is stored before row 1, and the file must begin with row 1, so the write goes by CNT
    // and not by the order stored.
    exec(QStringLiteral("insert into ATNKI values (2, '2022/10/06', 'ﾄｳｷｮｳ', '21.5', 70, -3, NULL, '晴', '', '雨', '①～髙表')"));
    exec(QStringLiteral("insert into ATNKI values (1, '2022/10/05', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'x')"));
    sollux().run(1);
    const QByteArray bytes = readBytes(weatherFile());
    // NULL and the empty text are both written as nothing between commas. Half-width katakana take
    // one byte each in code page 932, so the five characters of the place are five bytes.
    EXPECT_TRUE(bytes.startsWith("1,2022/10/05,,,,,,,,,x\r\n2,2022/10/06,\xC4\xB3\xB7\xAE\xB3,21.5,70,-3,,"));
    // The last character, 表, ends in the byte 5C, which is a backslash in ASCII; it must go out as
    // it is, without escaping.
    EXPECT_TRUE(bytes.endsWith("\x89\x4A,\x87\x40\x81\x60\xFB\xFC\x95\x5C\r\n"));

    const QStringList before = rows(QStringLiteral("select * from ATNKI order by CNT"));
    dialogs.messages.clear();
    sollux().run(2);
    QStringList after = rows(QStringLiteral("select * from ATNKI order by CNT"));
    QStringList expectedRows = before;
    // An empty field is read as NULL, so the empty text of the second row does not survive the
    // round trip. Index 1 is that row because the rows are sorted by CNT.
    expectedRows[1].replace(QStringLiteral("|晴||雨|"), QStringLiteral("|晴|<null>|雨|"));
    EXPECT_EQ(after, expectedRows);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?")});
    EXPECT_EQ(dialogs.messages, QStringList{weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("2 行を読み込みました"))});
    // A second read must replace the rows and not add to them, so the table still holds two.
    sollux().run(2);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")), expectedRows);
}

TEST_F(CsvTest, HandMadeFileLinesAreStoredOrReported) {
    QByteArray file;
    file += "1,2022/10/05,\xB1\xB2\xB3,21.0,80,15,25,\x90\xB0,\x93\xDC,\x89\x4A,\x81\x60\x87\x40\xFB\xFC\r\n";  // katakana, 晴曇雨, ～①髙
    file += "2,2022/10/06,memo end\r\n";                                   // short line: refused
    file += "3,2022/10/07,P,1,2,3,4,a,b,c,d,e,f\r\n";                      // extra commas into the memo
    file += "\r\n";                                                        // empty line: passed over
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
                  "3|2022/10/07|P|1|2|3|4|a|b|c|d,e,f",
                  "5|2022/10/09|ABCDEFGHIJKLMNOPQRST|1|2|3|4|a|b|c|d",
                  "8|2022/10/12|P|1|2|3|4|a|b|c|last",
              }));
    // The eight lines come to 4 stored, 3 refused and 1 empty, which is counted in neither number.
    EXPECT_EQ(t.lastRead().stored, 4);
    ASSERT_EQ(t.lastRead().skipped.size(), 3);
    EXPECT_EQ(t.lastRead().skipped[0], QStringLiteral("2 行目: 項目が 3 個しかありません(このﾃｰﾌﾞﾙは 11 個です)"));
    EXPECT_TRUE(t.lastRead().skipped[1].startsWith(QStringLiteral("6 行目")));
    EXPECT_TRUE(t.lastRead().skipped[1].contains(QStringLiteral("ASIT")));
    EXPECT_TRUE(t.lastRead().skipped[2].startsWith(QStringLiteral("7 行目")));
    EXPECT_EQ(dialogs.messages.last(), weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("4 行を読み込み、3 行は読み込めませんでした")));
}

// Each kind of line a hand-made or foreign file may hold: what is stored, what is listed as
// refused (before the question whether to replace the table), and what is passed over.
TEST_F(CsvTest, EachKindOfLineIsStoredListedOrPassedOver) {
    // The eight columns between the date and the memo. Each "|<null>" has 7 characters, so
    // nulls.mid(7) leaves seven of them for rows where the place is filled.
    const QString nulls = QStringLiteral("|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|");
    const QString shortOf = QStringLiteral("%1 行目: 項目が %2 個しかありません(このﾃｰﾌﾞﾙは 11 個です)");
    struct Case {
        const char* name;
        QByteArray file;
        QStringList rows;    // the table afterwards, in the order stored
        QStringList listed;  // the refused lines, as listed
    };
    // CR LF, a lone LF and a lone CR all end a line, and a line with nothing in it is passed over.
    // A line of one space is not empty: it counts as one item and is refused. Ten commas make
    // eleven empty items and are stored as a row of NULLs, while four commas make five items and
    // are refused.
    const std::vector<Case> cases = {
        {"emptyLines", "\r\n1,2022/10/05,,,,,,,,,a\r\n\r\n\n\r2,2022/10/06,,,,,,,,,b\r\n\r\n",
         {"1|2022/10/05" + nulls + "a", "2|2022/10/06" + nulls + "b"}, {}},
        {"shortLines", "1,2\r\n3,2022/10/07,,,,,,,,,c\r\n \r\n4,2022/10/08,,,,,,,,\r\n",
         {"3|2022/10/07" + nulls + "c"}, {shortOf.arg(1).arg(2), shortOf.arg(3).arg(1), shortOf.arg(4).arg(10)}},
        {"longLineKeepsTheRestInTheMemo", "5,2022/10/09,,,,,,,,,memo, with, commas,\r\n",
         {"5|2022/10/09" + nulls + "memo, with, commas,"}, {}},
        {"onlyCommas", ",,,,,,,,,,\r\n,,,,\r\n",
         {"<null>|<null>" + nulls + "<null>"}, {shortOf.arg(2).arg(5)}},
        {"utf8WithMark", "\xEF\xBB\xBF" "6,2022/10/10,\xEF\xBE\x84\xEF\xBD\xB3,,,,,,,,\xE6\x95\xB5\xE5\xAF\xBE\r\n",
         {"6|2022/10/10|ﾄｳ" + nulls.mid(7) + "敵対"}, {}},
        {"utf8WithoutMark", "7,2022/10/11,\xEF\xBE\x84\xEF\xBD\xB3,,,,,,,,\xE6\x95\xB5\xE5\xAF\xBE\r\n",
         {"7|2022/10/11|ﾄｳ" + nulls.mid(7) + "敵対"}, {}},
        {"asciiOnly", "8,2022/10/12,Tokyo,21.5,60,10,20,a,b,c,memo~\\\r\n",
         {"8|2022/10/12|Tokyo|21.5|60|10|20|a|b|c|memo~\\"}, {}},
        {"cp932", "9,2022/10/13,\xC4\xB3,,,,,,,,\x93\x47\x91\xCE\r\n",
         {"9|2022/10/13|ﾄｳ" + nulls.mid(7) + "敵対"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from ATNKI"));
        // A row from before, which must be gone afterwards: the read replaces the table.
        exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2000/01/01')"));
        writeBytes(weatherFile(), c.file);
        dialogs.messages.clear();
        dialogs.questions.clear();
        framework::CsvTransfer t = sollux();
        t.run(2);
        EXPECT_EQ(weatherRows(), c.rows);
        EXPECT_EQ(t.lastRead().skipped, c.listed);
        EXPECT_TRUE(t.lastRead().done);
        // The refused lines come in a second question, before the table is replaced.
        QStringList questions = {QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?")};
        QString done = weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("%1 行を読み込みました").arg(c.rows.size()));
        // With no refused line there is one question and the plain count; otherwise the second
        // question lists the lines and the closing message gives both counts.
        if (!c.listed.isEmpty()) {
            questions << QStringLiteral("次の %1 行は読み込めません:\n").arg(c.listed.size()) + c.listed.join(QLatin1Char('\n')) +
                             QStringLiteral("\n読み込めた %1 行でﾃｰﾌﾞﾙを置き換えますか?").arg(c.rows.size());
            done = weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("%1 行を読み込み、%2 行は読み込めませんでした")
                                                              .arg(c.rows.size())
                                                              .arg(c.listed.size()));
        }
        EXPECT_EQ(dialogs.questions, questions);
        EXPECT_EQ(dialogs.messages.last(), done);
    }
}

// What the writer writes comes back unchanged: an all-NULL row, a memo written last with its
// commas, UTF-8 characters of code page 932.
TEST_F(CsvTest, OwnFilesRoundTrip) {
    // Ten commas in the file, which must come back as a row of NULLs and not be taken for an empty
    // line.
    exec(QStringLiteral("insert into ATNKI values (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // The memo can hold commas because it is the last column. The integers here and in the next
    // row reach both ends of the 32-bit range.
    exec(QStringLiteral("insert into ATNKI values (2, '2022/10/06', 'ﾄｳｷｮｳ', '21.5', 70, -3, 2147483647, '晴', '曇', '雨', '敵対,①～,髙')"));
    exec(QStringLiteral("insert into ATNKI values (3, '2022/10/07', 'Tokyo', NULL, -2147483648, 0, NULL, 'a', 'b', 'c', 'ascii')"));
    const QStringList before = weatherRows();
    sollux().run(1);
    sollux().run(2);
    EXPECT_EQ(weatherRows(), before);
    EXPECT_EQ(dialogs.messages.last(), weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("3 行を読み込みました")));
}

TEST_F(CsvTest, Utf8FileWithByteOrderMarkIsReadAsUtf8) {
    // The mark must be taken off before the line is split, or it would stand before the 1 of the
    // integer column CNT and the line could not be stored.
    writeBytes(weatherFile(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("1,2022/10/05,ｱｲｳ,1,2,3,4,晴,曇,雨,①～\r\n").toUtf8());
    sollux().run(2);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|ｱｲｳ|1|2|3|4|晴|曇|雨|①～"});
}

TEST_F(CsvTest, MissingFileOrNoAnswerChangesNothing) {
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05')"));
    try {
        // In this program a missing file comes as an exception, before the question is asked. Bolk
        // shows a message instead, as BolkStepsAndMessages checks.
        sollux().run(2);
        FAIL() << "no error";
    } catch (const sys::FileError& e) {
        EXPECT_TRUE(e.text().contains(weatherFile()));
    }
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(weatherRows().size(), 1);

    writeBytes(weatherFile(), QByteArray("9,2022/10/09,,,,,,,,,\r\n"));
    // The single answer is no to the question whether the rows may be deleted, so a readable file
    // must leave the table alone too.
    dialogs.answers = {false};
    framework::CsvTransfer t = sollux();
    t.run(2);
    EXPECT_FALSE(t.lastRead().done);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"});
}

// Files that must not replace the table: each leaves the row there and says why; files in an
// encoding or with line ends other than the usual are read.
TEST_F(CsvTest, OddFilesAreRefusedWholeOrReadAsTheyAre) {
    const QString kept = QStringLiteral("\nﾃｰﾌﾞﾙは変更していません");
    const QStringList old = {"1|2022/10/05|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"};
    struct Case {
        const char* name;
        // A function and not just bytes, because one case has to make a FIFO in place of a file.
        std::function<void(const QString&)> make;
        QStringList rows;   // the table afterwards
        QString message;    // the last message; %1 is the file's path
        bool asked;         // whether the question to delete the rows came
    };
    // The inner function holds its own copy of the bytes, since it runs long after the outer call
    // has ended.
    auto bytes = [](QByteArray b) { return [b](const QString& path) { writeBytes(path, b); }; };
    // Files that are refused as a whole are found out before the question, so asked is false for
    // them. Where the lines themselves are at fault, the question comes first and the message then
    // lists them. No second question follows there, as no row is left to store. The FIFO must be
    // refused without an ordinary open for reading, which would wait for a writer.
    const std::vector<Case> cases = {
        {"utf16", bytes(raw("\xFF\xFE" "2\0,\0" "2\0")),
         old, QStringLiteral("読込ﾌｧｲﾙの文字ｺｰﾄﾞが UTF-16 です(CP932 か UTF-8 のﾌｧｲﾙを読み込めます):%1") + kept, false},
        {"nulByte", bytes(raw("2,2022/10/06,,,,,,,,,\r\n3,2022/10/07,\0,,,,,,,,\r\n")), old,
         QStringLiteral("読込ﾌｧｲﾙの 2 行目に NUL 文字があり、ﾃｷｽﾄﾌｧｲﾙではありません:%1") + kept, false},
        {"fifo", [](const QString& path) { ASSERT_EQ(::mkfifo(path.toUtf8().constData(), 0600), 0); }, old,
         QStringLiteral("読込ﾌｧｲﾙが通常のﾌｧｲﾙではありません:%1") + kept, false},
        {"emptyFile", bytes(QByteArray()), old, QStringLiteral("読込ﾌｧｲﾙに行がありません:%1") + kept, false},
        {"onlyEmptyLines", bytes("\r\n\r\n\n\r"), old, QStringLiteral("読込ﾌｧｲﾙには空の行しかありません:%1") + kept, false},
        {"linesOfAnotherTable", bytes("1,1,\x95\x81\x92\xCA,x,058,1234567,\r\n\r\n2,1,,,,,\r\n"), old,
         QStringLiteral("読み込める行がありませんでした:%1\n1 行目: 項目が 7 個しかありません(このﾃｰﾌﾞﾙは 11 個です)\n"
                        "3 行目: 項目が 7 個しかありません(このﾃｰﾌﾞﾙは 11 個です)") + kept, true},
        {"noLineStorable", bytes("x,2022/10/06,,,,,,,,,\r\n\x81\r\n"), old,
         QStringLiteral("読み込める行がありませんでした:%1\n1 行目 CNT (1 番目の項目): x は整数ではありません\n"
                        "2 行目: 文字ｺｰﾄﾞが正しくありません\nﾃｰﾌﾞﾙは変更していません"), true},
        {"utf8WithoutMark", bytes(QStringLiteral("2,2022/10/06,ｱｲｳ,1,2,3,4,晴,曇,雨,①～\r\n").toUtf8()),
         {"2|2022/10/06|ｱｲｳ|1|2|3|4|晴|曇|雨|①～"}, QStringLiteral("CSVﾌｧｲﾙからの読込終了\n%1\n1 行を読み込みました"), true},
        {"loneCrLineEnds", bytes("2,2022/10/06,,,,,,,,,a\r3,2022/10/07,,,,,,,,,b\r4,2022/10/08,,,,,,,,,c\r"),
         {"2|2022/10/06|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|a",
          "3|2022/10/07|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|b",
          "4|2022/10/08|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|c"},
         QStringLiteral("CSVﾌｧｲﾙからの読込終了\n%1\n3 行を読み込みました"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from ATNKI"));
        exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05')"));
        // The case before may have left a FIFO here, and opening that for writing would wait for a
        // reader.
        QFile::remove(weatherFile());
        // mkfifo makes no folders, so the path has to exist before the case runs.
        QDir().mkpath(QFileInfo(weatherFile()).path());
        c.make(weatherFile());
        dialogs.messages.clear();
        dialogs.questions.clear();
        framework::CsvTransfer t = sollux();
        t.run(2);
        EXPECT_EQ(weatherRows(), c.rows);
        // The cases that succeed leave other rows than the old one, so a changed table and done
        // must go together.
        EXPECT_EQ(t.lastRead().done, c.rows != old);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString message = QString(c.message).replace(QStringLiteral("%1"), sys::typedPath(weatherFile()));
        EXPECT_TRUE(dialogs.messages[0].startsWith(message)) << dialogs.messages[0].toStdString();
        EXPECT_EQ(dialogs.questions.size(), c.asked ? 1 : 0);
    }
}

TEST_F(CsvTest, BolkRefusesAFileThatIsNotTextAfterItsQuestion) {
    exec(QStringLiteral("insert into AKZLST values (1, 1, '普通', 'ゆうちょ(例)', '058', '1234567', NULL)"));
    const QString path = QDir::current().filePath(QStringLiteral("口座/CSV/口座.CSV"));
    // This constructor stops at the NUL, so three bytes are written, and the mark at the start is
    // enough for the file to be taken as UTF-16.
    writeBytes(path, QByteArray("\xFF\xFE" "1\0"));
    framework::CsvTransfer bolk(*form, framework::bolkCsv());
    bolk.run(4);
    // Bolk asks before it looks into the file, while the other program refuses the same kind of
    // file without a question. Even after a yes the old row must stay.
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("現在のﾃｰﾌﾞﾙは消去されますがよろしいですか ")});
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("読込ﾌｧｲﾙの文字ｺｰﾄﾞが UTF-16 です(CP932 か UTF-8 のﾌｧｲﾙを読み込めます):") +
                                            path + QStringLiteral("\nﾃｰﾌﾞﾙは変更していません")});
    EXPECT_EQ(rows(QStringLiteral("select * from AKZLST")), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
}

// Refused lines are a question asked before anything is stored: いいえ keeps the old rows,
// はい stores the lines that were read.
TEST_F(CsvTest, RefusedLinesAskBeforeReplacingTheTable) {
    // The middle line has x in the integer column CNT; the two lines around it can be stored.
    writeBytes(weatherFile(), QByteArray("2,2022/10/06,,,,,,,,,a\r\nx,2022/10/07,,,,,,,,,b\r\n4,2022/10/08,,,,,,,,,c\r\n"));
    const QStringList old = {"1|2022/10/05|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"};
    struct Case {
        const char* name;
        bool answer;
        QStringList rows;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"いいえ", false, old, {}},
        {"はい", true,
         {"2|2022/10/06|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|a",
          "4|2022/10/08|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|c"},
         {weatherDone("CSVﾌｧｲﾙからの読込終了", QStringLiteral("2 行を読み込み、1 行は読み込めませんでした"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from ATNKI"));
        exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05')"));
        dialogs.messages.clear();
        dialogs.questions.clear();
        // The first answer allows the rows to be deleted, the second decides about the refused
        // line.
        dialogs.answers = {true, c.answer};
        framework::CsvTransfer t = sollux();
        t.run(2);
        EXPECT_EQ(weatherRows(), c.rows);
        EXPECT_EQ(t.lastRead().done, c.answer);
        // A no ends the read without a message, since the user knows the outcome from the answer.
        EXPECT_EQ(dialogs.messages, c.messages);
        ASSERT_EQ(dialogs.questions.size(), 2);
        // The question has three lines here: the heading with the count, the one refused line, and
        // the closing question with the number of rows that were read.
        const QStringList question = dialogs.questions[1].split(QLatin1Char('\n'));
        ASSERT_EQ(question.size(), 3);
        EXPECT_EQ(question[0], QStringLiteral("次の 1 行は読み込めません:"));
        EXPECT_TRUE(question[1].startsWith(QStringLiteral("2 行目 CNT (1 番目の項目): "))) << question[1].toStdString();
        EXPECT_EQ(question[2], QStringLiteral("読み込めた 2 行でﾃｰﾌﾞﾙを置き換えますか?"));
    }
    // The connection is usable afterwards, with no transaction left open.
    exec(QStringLiteral("insert into ATNKI (CNT) values (9)"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI where CNT = 9")), QStringList{"1"});
}

// The question lists the first ten refused lines and counts the rest.
TEST_F(CsvTest, RefusedLinesQuestionListsTenAndCountsTheRest) {
    struct Case {
        int refused;
        int listed;
        QString more;   // the line after the list, empty when every refused line is listed
    };
    // Ten is the last count that is listed whole; from 11 on a line with the remainder follows, so
    // 25 refused lines give 10 listed and 15 counted.
    const std::vector<Case> cases = {
        {1, 1, {}}, {9, 9, {}}, {10, 10, {}}, {11, 10, QStringLiteral("… ほか 1 件")}, {25, 10, QStringLiteral("… ほか 15 件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // One good line is needed, because a file without a storable line ends in a message and
        // the second question never comes.
        QByteArray file("1,2022/10/05,,,,,,,,,\r\n");
        for (int i = 0; i < c.refused; ++i) file += "x" + QByteArray::number(i) + ",2022/10/06,,,,,,,,,\r\n";
        writeBytes(weatherFile(), file);
        dialogs.questions.clear();
        // Yes to the first question brings up the second, and no to that one leaves the table as
        // it is.
        dialogs.answers = {true, false};
        sollux().run(2);
        ASSERT_EQ(dialogs.questions.size(), 2);
        const QStringList lines = dialogs.questions[1].split(QLatin1Char('\n'));
        // Heading, listed lines, the line with the remainder if there is one, and the closing
        // question: for 11 refused lines that is 1 + 10 + 1 + 1 = 13.
        ASSERT_EQ(lines.size(), 1 + c.listed + (c.more.isEmpty() ? 0 : 1) + 1);
        EXPECT_EQ(lines.first(), QStringLiteral("次の %1 行は読み込めません:").arg(c.refused));
        for (int k = 1; k <= c.listed; ++k)
            EXPECT_EQ(lines[k], QStringLiteral("%1 行目 CNT (1 番目の項目): x%2 は整数ではありません").arg(k + 1).arg(k - 1));
        if (!c.more.isEmpty()) {
            EXPECT_EQ(lines[c.listed + 1], c.more);
        }
        EXPECT_EQ(lines.last(), QStringLiteral("読み込めた 1 行でﾃｰﾌﾞﾙを置き換えますか?"));
    }
}

TEST_F(CsvTest, ReadTableWithoutAStorableLineChangesNothing) {
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05')"));
    writeBytes(QStringLiteral("bad.csv"), QByteArray("x,2022/10/06,,,,,,,,,\r\n"));
    framework::CsvTransfer t = sollux();
    // Calls the read directly, with a table and a path in place of a mode. The result it returns
    // must tell that nothing was replaced and which line was at fault.
    const framework::CsvReadResult r = t.readTable(QStringLiteral("ATNKI"), QStringLiteral("bad.csv"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.skipped.size(), 1);
    EXPECT_EQ(weatherRows(), QStringList{"1|2022/10/05|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"});
}

TEST_F(CsvTest, BolkStepsAndMessages) {
    framework::CsvTransfer bolk(*form, framework::bolkCsv());
    const QString path = QDir::current().filePath(QStringLiteral("口座/CSV/口座.CSV"));
    // No file has been written yet, so the read ends in a message that names the path, without an
    // exception and without a question.
    bolk.run(4);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("読込ﾌｧｲﾙが見つかりません:") + sys::typedPath(path)});
    EXPECT_TRUE(dialogs.questions.isEmpty());

    exec(QStringLiteral("insert into AKZLST values (1, 1, '普通', 'ゆうちょ(例)', '058', '1234567', NULL)"));
    dialogs.messages.clear();
    bolk.run(3);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("CSV ﾌｧｲﾙに書出を終了しました\n") + sys::typedPath(path) +
                                            QStringLiteral("\n1 行を書き出しました")});
    // Empties the table so that the row compared at the end can only have come from the file.
    exec(QStringLiteral("delete from AKZLST"));
    bolk.run(4);
    // The question ends in a space, and the comparison is exact.
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("現在のﾃｰﾌﾞﾙは消去されますがよろしいですか "));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("CSVからの読込終了しました\n") + sys::typedPath(path) +
                                           QStringLiteral("\n1 行を読み込みました"));
    EXPECT_EQ(rows(QStringLiteral("select * from AKZLST")), QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
}

// Each write and read ends in one message: the program's words, the file as the user would type
// its path (the home folder as "~"), and the rows written or read.
TEST_F(CsvTest, EachTransferEndsInOneMessageNamingTheFileAndTheRows) {
    form->stnm = QStringLiteral("AUYKZL");
    form->ucSql(6);
    form->uexSql();
    // The tables get 2, 1, 1 and 3 rows, so the count in a message helps to show that the mode
    // reached the right table.
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (1, '2022/10/05'), (2, '2022/10/06')"));
    exec(QStringLiteral("insert into ATNHD (CNT, DT) values (1, '2022/10/05')"));
    exec(QStringLiteral("insert into AKZLST values (1, 1, '普通', 'ゆうちょ(例)', '058', '1234567', NULL)"));
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (1, 'a'), (2, 'b'), (3, 'c')"));
    const QByteArray oldHome = qgetenv("HOME");
    // The home folder is set to the current one, so the paths of the files written here begin with
    // "~" in the messages.
    qputenv("HOME", QDir::currentPath().toUtf8());
    struct Case {
        const char* name;
        framework::CsvProgram program;
        // The mode that writes; the loop reads the same table back with the next number.
        int writeMode;
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"Sollux 天気", framework::solluxCsv(), 1, "CSVﾌｧｲﾙ書込終了\n~/天気/CSV/天気.CSV\n2 行を書き出しました",
         "CSVﾌｧｲﾙからの読込終了\n~/天気/CSV/天気.CSV\n2 行を読み込みました"},
        {"Sollux 日長", framework::solluxCsv(), 3, "CSVﾌｧｲﾙ書込終了\n~/天気/CSV/日長.CSV\n1 行を書き出しました",
         "CSVﾌｧｲﾙからの読込終了\n~/天気/CSV/日長.CSV\n1 行を読み込みました"},
        {"Bolk 口座", framework::bolkCsv(), 3, "CSV ﾌｧｲﾙに書出を終了しました\n~/口座/CSV/口座.CSV\n1 行を書き出しました",
         "CSVからの読込終了しました\n~/口座/CSV/口座.CSV\n1 行を読み込みました"},
        {"Mirta 口座", framework::mirtaCsv(), 7, "CSVﾌｧｲﾙ書込終了\n~/運用/CSV/口座.CSV\n3 行を書き出しました",
         "CSVﾌｧｲﾙからの読込終了\n~/運用/CSV/口座.CSV\n3 行を読み込みました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framework::CsvTransfer t(*form, c.program);
        dialogs.messages.clear();
        t.run(c.writeMode);
        // The whole list is compared, so a second message would fail the test as well.
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.written)});
        dialogs.messages.clear();
        t.run(c.writeMode + 1);
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.read)});
    }
    // Must come before HOME is put back, because this sentence shortens the home folder to "~"
    // too.
    EXPECT_EQ(framework::csvFolderSentence(QStringLiteral("天気/CSV")), QStringLiteral("~ 以下の 天気/CSV 内のﾌｧｲﾙを読み書きします"));
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the changed home folder.
    qputenv("HOME", oldHome);
}

TEST_F(CsvTest, WriteTellsOfValuesThatWillNotReadBack) {
    // The comma in TNAM would shift the columns on reading, so it is reported. The one in TYO is
    // harmless, because the last column keeps its commas.
    exec(QStringLiteral("insert into ATNKI (CNT, TNAM, TYO) values (1, 'a,b', 'c,d')"));
    // This character is not in code page 932 and goes out as "?", which the last check of the test
    // finds in the file.
    exec(QStringLiteral("insert into ATNKI (CNT, TNAM) values (2, '가')"));
    framework::CsvTransfer t = sollux();
    t.run(1);
    // Two reports for three awkward values: TNAM of the first row and TNAM of the second.
    ASSERT_EQ(t.lastWrite().lossy.size(), 2);
    EXPECT_TRUE(t.lastWrite().lossy[0].contains(QStringLiteral("TNAM")));
    EXPECT_TRUE(t.lastWrite().lossy[1].startsWith(QStringLiteral("2 行目")));
    ASSERT_EQ(dialogs.messages.size(), 1) << "the count and the values that will not read back in one box";
    EXPECT_TRUE(dialogs.messages[0].startsWith(weatherDone("CSVﾌｧｲﾙ書込終了", QStringLiteral("2 行を書き出しました\n次の値は"))));
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("元に戻りません")));
    EXPECT_TRUE(readBytes(weatherFile()).contains("2,,?,"));
}

TEST_F(CsvTest, LineBreaksInAValueAreToldAndTheRecordStaysOneLine) {
    // The memo holds a lone LF, a lone CR and a CR LF at its end, so that the three kinds of line
    // break are tried in one value.
    exec(QStringLiteral("insert into ATNKI (CNT, DT, TNAM, TYO) values (1, '2022/10/05', 'a' || char(13, 10) || 'b', "
                        "'x' || char(10) || 'y' || char(13) || 'z' || char(13, 10))"));
    exec(QStringLiteral("insert into ATNKI (CNT, DT, TYO) values (2, '2022/10/06', 'ok')"));
    framework::CsvTransfer t = sollux();
    t.run(1);
    // A CR LF becomes one space and not two: "a b" in the place, and "x y z " with a single space
    // at the end of the memo.
    EXPECT_EQ(readBytes(weatherFile()), QByteArray("1,2022/10/05,a b,,,,,,,,x y z \r\n2,2022/10/06,,,,,,,,,ok\r\n"));
    // One report for a column, even though the memo has three breaks.
    EXPECT_EQ(t.lastWrite().lossy, (QStringList{QStringLiteral("1 行目 TNAM (3 番目の項目): 値に改行があります(空白にして書きました)"),
                                                QStringLiteral("1 行目 TYO (11 番目の項目): 値に改行があります(空白にして書きました)")}));
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("次の値はCSVから読み込むと元に戻りません:\n1 行目 TNAM (3 番目の項目)")))
        << dialogs.messages.last().toStdString();
    sollux().run(2);
    // What comes back has spaces where the breaks were, as the report said; the record is still
    // one row.
    EXPECT_EQ(weatherRows(), (QStringList{"1|2022/10/05|a b|<null>|<null>|<null>|<null>|<null>|<null>|<null>|x y z ",
                                          "2|2022/10/06|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|ok"}));
}

// Memos of half-width katakana alone, written by the cash book, read back as they were stored
// (their bytes are valid UTF-8 as well).
TEST_F(CsvTest, KanaOnlyMemosRoundTrip) {
    form->stnm = QStringLiteral("AKZGIO");
    form->ucSql(6);
    form->uexSql();
    // In code page 932 the memo ﾃｽ is the bytes C3 BD, which as UTF-8 would be the single letter
    // ý. A read that took the file as UTF-8 because its bytes are valid would store that letter.
    const QStringList memos = {QStringLiteral("ﾏｲﾅｽ"), QStringLiteral("ﾃｽ"), QStringLiteral("ﾒｲﾝｶﾞｽ"),
                               QStringLiteral("ﾎﾞｰﾅｽ"), QStringLiteral("ｶﾞｽﾀﾞｲ")};
    framework::CsvTransfer bolk(*form, framework::bolkCsv());
    for (const QString& memo : memos) {
        SCOPED_TRACE(memo.toStdString());
        exec(QStringLiteral("delete from AKZGIO"));
        exec(QStringLiteral("insert into AKZGIO (CNT, DT, SG, NG, ZG, TYO) values (1, '2022/10/05', 100, NULL, 100, '%1')").arg(memo));
        const QStringList before = rows(QStringLiteral("select * from AKZGIO"));
        bolk.run(7);
        // Deleted between the write and the read, so the row compared below comes from the file.
        exec(QStringLiteral("delete from AKZGIO"));
        bolk.run(8);
        EXPECT_EQ(rows(QStringLiteral("select * from AKZGIO")), before);
    }
}

TEST_F(CsvTest, FailedWriteKeepsTheOldFile) {
    writeBytes(weatherFile(), QByteArray("old backup\r\n"));
    framework::CsvTransfer t(*form, framework::solluxCsv());
    // Without its entry in AAATBN the table cannot be found, which makes the write fail after an
    // older file is already in place.
    exec(QStringLiteral("delete from AAATBN where TNAM = 'ATNKI'"));
    EXPECT_THROW(t.run(1), framework::TableNotFound);
    EXPECT_EQ(readBytes(weatherFile()), QByteArray("old backup\r\n"));
    // Hidden files are counted too, so a temporary file left behind by the failed write would show
    // up here.
    EXPECT_EQ(QDir(QFileInfo(weatherFile()).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CsvTest, BoundPathStoresWhatTheLiteralPathStores) {
    // Awkward values for a table with integer, real, untyped and text columns.
    makeCatalog({QStringLiteral("1:AWK")}, {QStringLiteral("1:I:Integer::5"), QStringLiteral("1:R:Real::5"),
                                             QStringLiteral("1:U:Blob::5"), QStringLiteral("1:T:nchar:4:5")});
    // Leading zeros, signs, a negative zero, spaces, empty items, both ends of the 32-bit range
    // and numbers too long for 64 bits. The last column is 4 wide in the catalog: "ab😀" is 4
    // UTF-16 units, while in "abc😀" a cut after 4 units would fall inside the pair.
    const QStringList lines = {"05,1.50,007,ab'cd",  "-0,+2,1.0, lead",  ",,,",   "+7,-0.25,12,ｱｲｳｴｵ",
                               "2147483647,10,-3,''", "1,3.0,+4.50,a,b",
                               "-2147483648,123456789012345678901,9223372036854775807,abc😀",
                               " 5 ,-0,000000000000000000012,ab😀",  "-00,-123456789012345678,+0,ｱ表😀x"};
    form->stnm = QStringLiteral("AWK");
    form->ucSql(6);
    form->uexSql();
    for (const QString& l : lines) {
        // The same split as the file read is meant to match, so "a,b" at the end of a line stays
        // one value in the fourth column.
        const QStringList v = framework::splitCsvLine(l, 4);
        // The four values go into slots 11 to 14, from which ucSql(2) builds the insert that
        // uexSql() runs.
        for (int k = 0; k < 4; ++k) form->sa(11 + k) = v[k];
        form->ucSql(2);
        form->uexSql();
    }
    // The storage types are read along with the values, since two rows could print alike while one
    // holds a number and the other a text.
    const QString typed = QStringLiteral("select I, typeof(I), R, typeof(R), U, typeof(U), T, typeof(T) from AWK order by rowid");
    // Has to be taken before readTable(), which replaces these rows with those from the file.
    const QStringList literal = rows(typed);
    // Written as UTF-8 with its mark, because the lines hold characters that code page 932 does
    // not have.
    writeBytes(QStringLiteral("awk.csv"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8().prepend("\xEF\xBB\xBF"));
    framework::CsvTransfer t(*form, framework::solluxCsv());
    const framework::CsvReadResult r = t.readTable(QStringLiteral("AWK"), QStringLiteral("awk.csv"));
    // A refused line would make the comparison below fail without a reason, so the reports are
    // printed first.
    EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(typed), literal);
}

}  // namespace
