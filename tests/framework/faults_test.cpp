// The framework under faults and hostile files: a batch whose transaction the database ends by
// itself (a disk that fills half-way), two connections taking the next record number, a held
// database, definition files with hostile column names and kinds or nothing to store.
#include "tests/support/framework_fixture.h"

#include "framework/csv_transfer.h"
#include "framework/headless_form.h"
#include "platform/sys/textfile.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <functional>

using testsupport::FrameworkTest;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lets the database file grow by only a couple of pages more on conn: the disk "fills".
void limitFileGrowth(db::Connection& conn) {
    db::Query q(conn);
    q.setSql(QStringLiteral("PRAGMA page_count"));
    q.open();
    conn.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(q.asInteger(0) + 2));
}

// The text an action that meets a lost transaction reports, and the cause it names.
void expectFullDisk(const db::TransactionLost& e) {
    EXPECT_EQ(e.code(), SQLITE_FULL);
    EXPECT_EQ(e.text(), QStringLiteral("ディスクがいっぱいで SQDB.DB に書き込めません。データベースがこの処理を途中で"
                                       "取り消しました。この処理で書き込んだものは保存されていません。"
                                       "ディスクの空きを作ってからもう一度実行してください\n"
                                       "詳細: database or disk is full"));
}

class FaultsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        shippedWeatherTable();
        exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) "
                            "insert into ATNKI select i, printf('2022/01/%02d', i % 28 + 1), 'ﾄｳｷｮｳ', 20, 60, "
                            "10, 25, '晴', '曇', '雨', 'old ' || i from n"));
    }
};

// Sollux's weather CSV file below the current directory.
QString weatherFile() { return QDir::current().filePath(QStringLiteral("天気/CSV/天気.CSV")); }

// A file of many weather lines, far more than the old rows.
QByteArray manyWeatherLines(int count) {
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += QByteArray::number(i) + ",2023/01/01,P,21.5,70,12,24,a,b,c," + QByteArray(30, 'm') + "\r\n";
    return file;
}

// A column definition file of many lines for one table.
QByteArray manyColumnLines(int count) {
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += QByteArray::number(i) + ",1,1," + QByteArray::number(i) + ",C" + QByteArray::number(i) +
                ",nchar,40,10," + QByteArray(30, 'm') + "\r\n";
    return file;
}

// One action that writes as a batch, the rows it must leave as they were when the disk fills.
struct FullDiskCase {
    const char* name;
    std::function<void(testsupport::BareForm&)> prepare;
    std::function<void(testsupport::BareForm&)> action;
    const char* before;  // the rows compared before and after
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public FaultsTest, public ::testing::WithParamInterface<FullDiskCase> {};

const FullDiskCase fullDiskCases[] = {
    {"CsvRead", [](testsupport::BareForm&) { writeBytes(weatherFile(), manyWeatherLines(3000)); },
     [](testsupport::BareForm& f) { framework::CsvTransfer(f, framework::solluxCsv()).run(2); },
     "select * from ATNKI order by rowid"},
    {"CatalogRebuild",
     [](testsupport::BareForm& f) {
         writeBytes(QStringLiteral("def/tbl.csv"), "1,1,1,,BIG,\r\n");
         writeBytes(QStringLiteral("def/tblstrc.csv"), manyColumnLines(3000));
         f.setDefinitionFolder(QStringLiteral("def"));
     },
     [](testsupport::BareForm& f) { f.uqTst(3); },
     "select * from AAATBN, AAATST order by AAATBN.rowid, AAATST.rowid"},
};

TEST_P(FullDisk, EndsTheActionAndLeavesTheOldRowsWhole) {
    const FullDiskCase& c = GetParam();
    c.prepare(*form);
    const QString sql = QString::fromUtf8(c.before);
    const QStringList before = rows(sql);
    limitFileGrowth(dm->csq);
    try {
        c.action(*form);
        FAIL() << "the full disk was not reported";
    } catch (const db::TransactionLost& e) {
        expectFullDisk(e);
    }
    EXPECT_FALSE(dm->csq.inTransaction());
    EXPECT_EQ(rows(sql), before);
    EXPECT_FALSE(dialogs.messages.contains(QStringLiteral(" CSVﾌｧｲﾙからの読込終了 ")));
    EXPECT_FALSE(dialogs.messages.contains(QStringLiteral("読込終了")));

    // With room again, the same action succeeds on the same connection.
    exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    c.action(*form);
    EXPECT_NE(rows(sql), before);
}

INSTANTIATE_TEST_SUITE_P(Batches, FullDisk, ::testing::ValuesIn(fullDiskCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A second form of the framework on the same SQDB.DB: another window of the same program.
struct SecondWindow {
    SecondWindow() {
        form.attachDataModule(dm);
        dm.csq.setDatabase(QDir::current().filePath(QStringLiteral("SQDB.DB")));
        dm.csq.open();
        dm.csq.setBusyTimeout(0);  // fail at once instead of waiting
        form.stdb = QStringLiteral("csq");
    }
    framework::DataModule dm;
    testsupport::BareForm form{framework::ProgramTraits{}};
};

// The next record number of ATNKI as a window registering reads it.
int nextNumber(framework::RecordForm& f) {
    db::Query& q = f.dm().qw;
    q.close();
    q.setSql(QStringLiteral(" select Max(CNT) as CNT from ATNKI "));
    q.open();
    const int next = q.asInteger(0) + 1;
    q.close();
    return next;
}

// Inserts a weather row with the record number n, the memo and the humidity.
void insertRow(framework::RecordForm& f, int n, const QString& memo, const QString& humidity = QString()) {
    f.sa.clear(11, 60);
    f.sa(11) = QString::number(n);
    f.sa(12) = QStringLiteral("2023/02/01");
    f.sa(15) = humidity;
    f.sa(21) = memo;
    f.stnm = QStringLiteral("ATNKI");
    f.ucSql(2);
    f.uexSql();
}

TEST_F(FaultsTest, TwoWindowsRegisteringAtOnceNeverShareANumber) {
    SecondWindow other;
    auto registerRow = [](framework::RecordForm& f, const QString& memo) {
        f.inWriteTransaction([&] { insertRow(f, nextNumber(f), memo); });
    };
    form->inWriteTransaction([&] {
        const int mine = nextNumber(*form);
        // The other window registers while this one holds its number: it is turned away whole.
        try {
            registerRow(other.form, QStringLiteral("other"));
            FAIL() << "the second window wrote inside the first one's registration";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.isBusy());
            EXPECT_TRUE(e.text().startsWith(QStringLiteral(
                "SQDB.DB は他のプログラムが使用中です。しばらくしてからもう一度実行してください\n")))
                << e.what();
        }
        EXPECT_FALSE(other.dm.csq.inTransaction());
        insertRow(*form, mine, QStringLiteral("first"));
    });
    registerRow(other.form, QStringLiteral("other"));
    EXPECT_EQ(rows(QStringLiteral("select CNT, TYO from ATNKI where CNT > 40 order by CNT")),
              (QStringList{"41|first", "42|other"}));
}

TEST_F(FaultsTest, AFailedRegistrationInAWriteTransactionStoresNothing) {
    form->inWriteTransaction([&] { insertRow(*form, nextNumber(*form), QStringLiteral("kept")); });
    const QStringList before = rows(QStringLiteral("select * from ATNKI order by CNT"));
    EXPECT_THROW(form->inWriteTransaction([&] {
        insertRow(*form, nextNumber(*form), QStringLiteral("half"));
        insertRow(*form, 99, QStringLiteral("never"), QStringLiteral("warm"));  // not a number
    }),
                 sys::ConversionError);
    EXPECT_FALSE(dm->csq.inTransaction());
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")), before);
}

// ---------------------------------------------------------------- hostile definition files

// One column definition line and whether the rebuild stores it.
struct DefinitionLine {
    const char* line;
    bool stored;
};

const DefinitionLine definitionLines[] = {
    {"1,1,1,1,CNT,Integer,,5,", true},
    {"2,1,1,2,KZNM,int);DROP TABLE AKZDTY;--,,5,", false},
    {"3,1,1,3,X) ;DROP TABLE AKZDTY;--,Integer,,5,", false},
    {"4,1,1,4,1ST,Integer,,5,", false},
    {"5,1,1,5,,Integer,,5,", false},
    {"6,1,1,6,A B,Integer,,5,", false},
    {"7,1,1,7,A\"B,Integer,,5,", false},
    {"8,1,1,8,VAL,nchar(10,,5,", false},
    {"9,1,1,9,VAL,int;,,5,", false},
    {"10,1,1,10,VAL,nchar(10)),,5,", false},
    {"11,1,1,11,VAL,int -- note,,5,", false},
    {"12,1,1,12,日付_2,nchar,10,5,", true},
    {"13,1,1,13,_x,numeric (8),,5,", true},
    {"14,1,1,14,ﾃﾞｰﾀ,unsigned big int,,5,", true},
    {"15,1,1,15,NOKIND,,,5,", true},
};

TEST_F(FaultsTest, RebuildRefusesColumnNamesAndKindsThatAreNotNamesAndNoTableIsDropped) {
    exec(QStringLiteral("create table AKZDTY (CNT Integer); insert into AKZDTY values (7)"));
    QStringList expectedNames;
    QStringList refusedLines;
    writeBytes(QStringLiteral("def/tbl.csv"), "1,1,1,,HOSTILE,\r\n");
    {
        // Written in code page 932, as the definition files are.
        sys::TextWriter w(sys::toPath(QDir::current().filePath(QStringLiteral("def/tblstrc.csv"))));
        int number = 0;
        for (const DefinitionLine& d : definitionLines) {
            const QString line = QString::fromUtf8(d.line);
            ASSERT_TRUE(w.writeLine(line));
            ++number;
            if (d.stored)
                expectedNames << line.section(QLatin1Char(','), 4, 4);
            else
                refusedLines << QStringLiteral("tblstrc.csv の %1 行目:").arg(number);
        }
        w.commit();
    }
    form->setDefinitionFolder(QStringLiteral("def"));
    form->uqTst(3);

    EXPECT_EQ(rows(QStringLiteral("select CNAM from AAATST order by CNT")), expectedNames);
    QStringList problems = form->rebuildProblems();
    ASSERT_EQ(problems.size(), refusedLines.size()) << problems.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < problems.size(); ++i)
        EXPECT_TRUE(problems[i].startsWith(refusedLines[i])) << problems[i].toStdString();
    EXPECT_TRUE(dialogs.messages.last().contains(refusedLines.first()));
    EXPECT_EQ(rows(QStringLiteral("select CNT from AKZDTY")), QStringList{"7"});
}

// Definition files that hold no line the rebuild could store.
struct NothingToStore {
    const char* name;
    QByteArray tbl;
    QByteArray tblstrc;
    const char* told;  // what the failure says
};

void PrintTo(const NothingToStore& c, std::ostream* os) { *os << c.name; }

const NothingToStore nothingCases[] = {
    {"RandomBytes", QByteArray("\x81\xff\x13\xfe\x80\x81,\x82\r\n\x9f\xfc\xfd\x85"),
     "1,1,1,1,CNT,Integer,,5,\r\n", "def/tbl.csv に読み込める行がありません。"},
    {"BinaryFile", QByteArray("\x7f" "ELF\x02\x01\x00\x00,,,,,\r\n", 15), "1,1,1,1,CNT,Integer,,5,\r\n",
     "def/tbl.csv の 1 行目に NUL 文字があるので読めません"},
    {"AWeatherFileInstead", "1,2022/10/05,P,21.0,80,15,25,a,b,c,memo\r\n", "1,1,1,1,CNT,Integer,,5,\r\n",
     "def/tbl.csv に読み込める行がありません。"},
    {"EmptyColumnFile", "1,1,1,,T,\r\n", "", "def/tblstrc.csv に読み込める行がありません。"},
    {"EveryColumnLineHostile", "1,1,1,,T,\r\n",
     "1,1,1,1,CNT,int);DROP TABLE AAATBN;--,,5,\r\n2,1,1,2,A;B,Integer,,5,\r\n",
     "def/tblstrc.csv に読み込める行がありません。"},
};

class NoStorableLine : public FaultsTest, public ::testing::WithParamInterface<NothingToStore> {};

TEST_P(NoStorableLine, LeavesTheCatalogAsItWas) {
    const NothingToStore& c = GetParam();
    writeBytes(QStringLiteral("def/tbl.csv"), c.tbl);
    writeBytes(QStringLiteral("def/tblstrc.csv"), c.tblstrc);
    const QStringList tables = rows(QStringLiteral("select * from AAATBN order by rowid"));
    const QStringList columns = rows(QStringLiteral("select * from AAATST order by rowid"));
    form->setDefinitionFolder(QStringLiteral("def"));
    try {
        form->uqTst(3);
        FAIL() << "the rebuild went on";
    } catch (const sys::Error& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.told))) << e.what();
    }
    EXPECT_FALSE(dm->csq.inTransaction());
    EXPECT_EQ(rows(QStringLiteral("select * from AAATBN order by rowid")), tables);
    EXPECT_EQ(rows(QStringLiteral("select * from AAATST order by rowid")), columns);
}

INSTANTIATE_TEST_SUITE_P(Files, NoStorableLine, ::testing::ValuesIn(nothingCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CatalogCommand, ANothingToStoreRebuildEndsWithStatusTwo) {
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    writeBytes(QStringLiteral("def/tbl.csv"), "not a definition\r\n");
    writeBytes(QStringLiteral("def/tblstrc.csv"), "1,1,1,1,CNT,Integer,,5,\r\n");
    framework::ProgramTraits traits;
    const int status = framework::runInTerminal(traits, [](framework::HeadlessForm& f) {
        f.setDefinitionFolder(QStringLiteral("def"));
        f.dm().csq.setDatabase(QStringLiteral("SQDB.DB"));
        f.uqTst(3);
        return f.rebuildProblems().isEmpty() ? 0 : 1;
    });
    EXPECT_EQ(status, 2);
}

}  // namespace
