// Tests of Connection and DatabaseError: opening a private file, running statements, the errors
// they raise, transactions and savepoints, and two connections sharing one file.
#include "db_test_support.h"

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using dbtest::DbTest;

// The permission bits of the file at path.
unsigned modeOf(const char* path) {
    // Zeroed first because EXPECT_EQ only records a failed stat and carries on; the function then
    // returns 0 instead of reading uninitialised memory.
    struct stat info {};
    EXPECT_EQ(::stat(path, &info), 0) << path;
    // st_mode also holds the file type bits, so they are masked off before comparing with plain
    // values such as 0600.
    return info.st_mode & 0777u;
}

TEST(ConnectionFile, NewFileIsCreatedPrivate) {
    testsupport::TempDir dir;
    // The umask belongs to the whole process, so it is put back right after open. Under 022 a file
    // requested as 0644 would stay 0644, so a result of 0600 has to come from the connection
    // itself.
    const mode_t previous = ::umask(022);  // a umask that would leave a new file readable by all
    db::Connection conn;
    conn.setDatabase(QStringLiteral("new.db"));
    conn.open();
    ::umask(previous);
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(modeOf("new.db"), 0600u);
    // A new database file stays empty until its first write, so the mode is checked again once it
    // has content.
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_EQ(modeOf("new.db"), 0600u);
}

TEST(ConnectionFile, ExistingFileKeepsItsMode) {
    testsupport::TempDir dir;
    // The umask can reduce the mode given to open, so the chmod below is what fixes it at 0644.
    // SQLite accepts a zero-length file as an empty database, which is why CREATE TABLE works on
    // it later.
    const int fd = ::open("old.db", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::chmod("old.db", 0644);
    db::Connection conn;
    conn.setDatabase(QStringLiteral("old.db"));
    conn.open();
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_EQ(modeOf("old.db"), 0644u);
}

// The stat call uses the UTF-8 bytes of the name, so it finds the file only if the connection
// passed SQLite those same bytes.
TEST(ConnectionFile, JapanesePathIsUsedAsUtf8) {
    testsupport::TempDir dir;
    db::Connection conn;
    conn.setDatabase(QStringLiteral("データ.DB"));
    conn.open();
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    struct stat info {};
    EXPECT_EQ(::stat(QStringLiteral("データ.DB").toUtf8().constData(), &info), 0);
}

TEST(ConnectionFile, UnopenableFileRaisesNamingThePath) {
    testsupport::TempDir dir;
    db::Connection conn;
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened on any
    // run.
    conn.setDatabase(QStringLiteral("missing-folder/x.db"));
    try {
        conn.open();
        FAIL() << "open succeeded";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_CANTOPEN);
        EXPECT_TRUE(e.text().contains(QStringLiteral("missing-folder/x.db"))) << e.what();
    }
    // A failed open must leave the connection closed, not half open.
    EXPECT_FALSE(conn.isOpen());
}

TEST(ConnectionFile, DataPersistsAcrossConnections) {
    testsupport::TempDir dir;
    {
        // The inner scope ends this connection before the next one opens, so the row read below
        // can only come from the file.
        db::Connection conn;
        conn.setDatabase(QStringLiteral("p.db"));
        conn.open();
        conn.execute(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES ('残る')"));
        conn.close();
        EXPECT_FALSE(conn.isOpen());
        conn.close();  // a second close has no effect
    }
    db::Connection conn;
    conn.setDatabase(QStringLiteral("p.db"));
    conn.open();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a FROM t"));
    q.open();
    EXPECT_EQ(q.asString(0), QStringLiteral("残る"));
}

// "delete" is the mode in which SQLite removes the journal file when a transaction ends. In this
// mode an exclusive lock also keeps readers out, which the held-database tests depend on.
TEST_F(DbTest, JournalModeIsTheRollbackJournal) {
    EXPECT_EQ(column(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
}

// The value is in milliseconds. ASecondConnectionWaitsForTheFirstToCommit needs a wait well above
// its own 100 ms check.
TEST_F(DbTest, BusyTimeoutIsSet) {
    EXPECT_EQ(column(QStringLiteral("PRAGMA busy_timeout")), QStringList{QStringLiteral("5000")});
}

TEST_F(DbTest, ExecuteRunsSeveralStatementsOfOneText) {
    // The text mixes in a comment, an empty statement between two semicolons and a SELECT whose
    // rows nobody reads. None of them may raise or stop the statements around it.
    conn.execute(QStringLiteral("CREATE TABLE t (a);\n INSERT INTO t VALUES (1); -- one\n"
                                "INSERT INTO t VALUES (2);;  SELECT * FROM t;"));
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // A lone comment is accepted, whereas an empty or blank text raises SQLITE_MISUSE, as
    // errorCases shows.
    conn.execute(QStringLiteral("-- only a comment"));
}

TEST_F(DbTest, ChangesCountsTheRowsOfTheLastStatement) {
    conn.execute(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3)"));
    EXPECT_EQ(conn.changes(), 3);
    // Of the values 1, 2 and 3, only 2 and 3 match a > 1, so the count falls from 3 to 2 and does
    // not add up over statements.
    conn.execute(QStringLiteral("UPDATE t SET a = a + 1 WHERE a > 1"));
    EXPECT_EQ(conn.changes(), 2);
}

// One statement that fails, and what its DatabaseError must say.
struct ErrorCase {
    // Also used as the test name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* sql;
    // The primary result code: a duplicate key is expected as SQLITE_CONSTRAINT, not as one of its
    // extended codes.
    int code;
    const char* message;
};

// Names the case in gtest output.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Each case runs on a table t with primary key k that already holds 1. UnknownColumn needs the
// table to exist, and DuplicateKey needs that row.
const ErrorCase errorCases[] = {
    {"BadStatement", "SELEC 1", SQLITE_ERROR, "near \"SELEC\": syntax error"},
    {"UnknownTable", "SELECT * FROM nope", SQLITE_ERROR, "no such table: nope"},
    {"UnknownColumn", "SELECT nope FROM t", SQLITE_ERROR, "no such column: nope"},
    {"EmptyStatement", "", SQLITE_MISUSE, "実行する文がありません"},
    {"BlankStatement", "  \n\t ", SQLITE_MISUSE, "実行する文がありません"},
    {"DuplicateKey", "INSERT INTO t VALUES (1)", SQLITE_CONSTRAINT,
     "UNIQUE constraint failed: t.k"},
    {"SecondStatementFails", "INSERT INTO t VALUES (2); INSERT INTO nope VALUES (1)", SQLITE_ERROR,
     "no such table: nope"},
};

// gtest builds a new fixture object for each parameter, so each case gets its own directory and
// database and no rows carry over.
class ExecuteError : public ::testing::TestWithParam<ErrorCase>, protected dbtest::OpenDatabase {};

TEST_P(ExecuteError, CarriesCodeMessageAndStatement) {
    const ErrorCase& c = GetParam();
    conn.execute(QStringLiteral("CREATE TABLE t (k PRIMARY KEY); INSERT INTO t VALUES (1)"));
    const QString sql = QString::fromUtf8(c.sql);
    try {
        conn.execute(sql);
        FAIL() << "no error for " << c.sql;
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        // The error keeps the whole text passed to execute, even when only the second statement of
        // a script failed.
        EXPECT_EQ(e.statement(), sql);
        // A first line in words a user can act on; SQLite's own message as the detail; the
        // statement kept for the program but not shown.
        const QStringList lines = e.text().split(QLatin1Char('\n'));
        // An assertion that stops the test, because lines[1] is indexed below.
        ASSERT_EQ(lines.size(), 2) << e.text().toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("してください"))) << e.text().toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("詳細: ") + e.message());
        // Blank statements are skipped because simplified() turns them into an empty string, which
        // every text contains.
        if (!sql.trimmed().isEmpty()) {
            EXPECT_FALSE(e.text().contains(sql.simplified())) << e.text().toStdString();
        }
        EXPECT_EQ(QString::fromUtf8(e.what()), e.text());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecuteError, ::testing::ValuesIn(errorCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DbTest, ErrorTextSaysWhatToDoAndKeepsTheStatementApart) {
    try {
        // The line breaks and indentation must come back unchanged from statement(), while text()
        // names only the database file and SQLite's message.
        conn.execute(QStringLiteral("SELECT *\n  FROM nope\n WHERE 1"));
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("test.db の処理ができませんでした。もう一度実行し、直らなければ test.db を確認してください\n"
                                           "詳細: no such table: nope"));
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT *\n  FROM nope\n WHERE 1"));
    }
}

// Outside a transaction each statement of a script commits by itself, so row 1 is already stored
// when the second INSERT fails. A caller that wants all or nothing has to begin a transaction
// first.
TEST_F(DbTest, AFailedStatementOfAScriptKeepsTheEarlierOnes) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO t VALUES (1); INSERT INTO nope VALUES (2)")),
                 db::DatabaseError);
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t")), QStringList{QStringLiteral("1")});
}

TEST(ConnectionClosed, RaisesDatabaseIsNotOpen) {
    db::Connection conn;
    EXPECT_FALSE(conn.isOpen());
    try {
        conn.execute(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("データベースが開いていません"));
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT 1"));
    }
    EXPECT_THROW(conn.prepare(QStringLiteral("SELECT 1")), db::DatabaseError);
    EXPECT_THROW(conn.beginTransaction(), db::DatabaseError);
    EXPECT_THROW(conn.requireOpen(QString()), db::DatabaseError);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.changes(), 0);
    // Ending a transaction on a closed connection does nothing, unlike beginning one, so cleanup
    // code may call these without checking isOpen first. An exception here would fail the test.
    conn.commit();
    conn.rollback();
    conn.rollbackTo(QStringLiteral("x"));
}

TEST(ConnectionClosed, NoFileSetRaises) {
    db::Connection conn;
    EXPECT_THROW(conn.open(), db::DatabaseError);
}

TEST_F(DbTest, CommitKeepsTheTransaction) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_FALSE(conn.inTransaction());
    conn.beginTransaction();
    EXPECT_TRUE(conn.inTransaction());
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn.commit();
    EXPECT_FALSE(conn.inTransaction());
    conn.rollback();  // no effect outside a transaction
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(DbTest, RollbackUndoesTheTransaction) {
    conn.execute(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (0)"));
    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.execute(QStringLiteral("DELETE FROM t WHERE a = 0"));
    // Both the insert of 1 and the delete of 0 are undone, which leaves just the row committed
    // before the transaction.
    conn.rollback();
    EXPECT_FALSE(conn.inTransaction());
    conn.commit();  // no effect outside a transaction
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t")), QStringList{QStringLiteral("0")});
}

TEST_F(DbTest, BeginInsideATransactionRaises) {
    conn.beginTransaction();
    // SQLite transactions do not nest. The refused call must leave the outer transaction open and
    // usable.
    EXPECT_THROW(conn.beginTransaction(), db::DatabaseError);
    EXPECT_TRUE(conn.inTransaction());
    conn.rollback();
}

TEST_F(DbTest, AFailingStatementLeavesTheTransactionAndItsOtherStatements) {
    conn.execute(QStringLiteral("CREATE TABLE t (k PRIMARY KEY)"));
    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    // By default a constraint failure undoes only the failing statement. Row 1 stays pending, row
    // 2 can still be added, and the commit stores both.
    EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO t VALUES (1)")), db::DatabaseError);
    conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(conn.inTransaction());
    conn.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(DbTest, RollbackToASavepointUndoesOnlyTheStatementsAfterIt) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.savepoint(QStringLiteral("row"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn.rollbackTo(QStringLiteral("row"));
    EXPECT_TRUE(conn.inTransaction());
    // The name can be used again after rolling back to it. Row 1 precedes the first savepoint and
    // is kept, row 2 is undone, and row 3 is kept by the release.
    conn.savepoint(QStringLiteral("row"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
    conn.release(QStringLiteral("row"));
    // Releasing the savepoint does not commit; row 3 is stored only by the commit below.
    EXPECT_TRUE(conn.inTransaction());
    conn.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
}

TEST_F(DbTest, SavepointNamesAreQuotedIdentifiers) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    conn.beginTransaction();
    // The quotes, space and semicolon would break or extend the SAVEPOINT text if the name were
    // pasted in without escaping.
    const QString name = QStringLiteral("行 \"1\"; DROP TABLE t");
    conn.savepoint(name);
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.rollbackTo(name);
    conn.commit();
    // An empty result shows two things: the row was rolled back, and t still exists, since reading
    // a dropped table would raise.
    EXPECT_TRUE(column(QStringLiteral("SELECT a FROM t")).isEmpty());
}

TEST_F(DbTest, ReleasingAnUnknownSavepointRaises) {
    conn.beginTransaction();
    // release reports an unknown name while rollbackTo swallows it, and neither ends the
    // transaction.
    EXPECT_THROW(conn.release(QStringLiteral("nope")), db::DatabaseError);
    conn.rollbackTo(QStringLiteral("nope"));  // never throws
    conn.rollback();
}

TEST_F(DbTest, ASecondConnectionWaitsForTheFirstToCommit) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    db::Connection other;
    other.setDatabase(QStringLiteral("test.db"));
    other.open();

    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));

    // The promise is fulfilled on the worker thread, so the 100 ms below are counted from when the
    // worker is running, not from when its thread was requested.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    // The async policy forces a real thread; a deferred task would not start until get(). The
    // future is declared after other, so it is destroyed first, and its destructor waits for the
    // task that still uses other.
    std::future<void> written = std::async(std::launch::async, [&] {
        started.set_value();
        other.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    });
    running.wait();
    // Without a busy timeout the write fails at once; with it, it is still waiting here.
    EXPECT_EQ(written.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The commit has to come before get(); otherwise the worker would wait out its timeout and
    // fail as busy.
    conn.commit();
    // get() rethrows anything thrown on the worker, so a busy error there fails the test here.
    EXPECT_NO_THROW(written.get());
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

}  // namespace
