// Tests of the connection under faults: a transaction that the database ends by itself (disk
// full, interrupt, a conflict clause that rolls back) stops every later statement until rollback,
// and a database held by another connection fails as busy with a message a user can act on.
#include "db_test_support.h"

#include <sqlite3.h>

#include <functional>

namespace {

using dbtest::DbTest;

// Makes the next statements on conn fail once the file has grown by a few pages.
void limitFileGrowth(db::Connection& conn) {
    // The limit is set relative to the present size, since SQLite will not lower it below the
    // pages already in use. A file of 2 pages, for example, may grow to 4, after which a write
    // needing another page fails with SQLITE_FULL.
    db::Query q(conn);
    q.setSql(QStringLiteral("PRAGMA page_count"));
    q.open();
    const int pages = q.asInteger(0);
    conn.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
}

// Fails every statement on conn after a few virtual machine steps (an interrupt).
int interruptAtOnce(void*) { return 1; }

// A fault that makes SQLite end the open transaction, and the code it reports.
struct LostCase {
    const char* name;
    // Must create t with the columns k and v, which the shared test body fills.
    const char* table;                          // CREATE TABLE t ...
    // Does nothing where the fault already lies in the table definition.
    std::function<void(db::Connection&)> arm;   // prepares the fault before the failing write
    // Has to throw db::TransactionLost; returning normally fails the test.
    std::function<void(db::Connection&)> write; // the write that meets it
    int code;
    const char* told;  // what the user reads above SQLite's own message
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

// Inserts rows of a long text until a statement fails.
void fillUntilItFails(db::Connection& conn) {
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"));
    // The loop has no exit of its own and ends only when execute throws, so call it only after
    // limitFileGrowth. Keys start at 100 to stay apart from the 1, 2 and 50 written by the test.
    for (int k = 100;; ++k) {
        insert.bind(1, db::Value::of(std::int64_t{k}));
        // Long texts fill pages quickly, so the limit is reached after a few rows.
        insert.bind(2, db::Value::of(QString(2000, QLatin1Char('x'))));
        insert.execute();
    }
}

// DiskFull runs out of pages. Interrupt installs a progress handler that returns non-zero, which
// makes SQLite abandon the write and roll back. ConflictClauseRollsBack repeats key 50, which the
// test has just inserted in the same transaction, so the ON CONFLICT ROLLBACK clause of the key
// ends it.
const LostCase lostCases[] = {
    {"DiskFull", "CREATE TABLE t (k INTEGER, v TEXT)", limitFileGrowth, fillUntilItFails, SQLITE_FULL,
     "ディスクがいっぱいで test.db に書き込めません。データベースがこの処理を途中で取り消しました。この処理で書き込んだものは保存されていません。ディスクの空きを作ってからもう一度実行してください"},
    {"Interrupt", "CREATE TABLE t (k INTEGER, v TEXT)",
     [](db::Connection& c) { sqlite3_progress_handler(c.handle(), 1, interruptAtOnce, nullptr); },
     [](db::Connection& c) { c.execute(QStringLiteral("INSERT INTO t (k, v) VALUES (100, 'x')")); },
     SQLITE_INTERRUPT, "データベースがこの処理を途中で取り消しました。この処理で書き込んだものは保存されていません。もう一度実行してください"},
    {"ConflictClauseRollsBack", "CREATE TABLE t (k INTEGER PRIMARY KEY ON CONFLICT ROLLBACK, v TEXT)",
     [](db::Connection&) {},
     [](db::Connection& c) { c.execute(QStringLiteral("INSERT INTO t (k, v) VALUES (50, 'again')")); },
     SQLITE_CONSTRAINT, "test.db に保存できない値です。データベースがこの処理を途中で取り消しました。この処理で書き込んだものは保存されていません。値を直してください"},
};

class LostTransaction : public ::testing::TestWithParam<LostCase>, protected dbtest::OpenDatabase {};

TEST_P(LostTransaction, StopsEveryLaterStatementUntilRollback) {
    const LostCase& c = GetParam();
    conn.execute(QString::fromUtf8(c.table));
    // Committed before the transaction begins, so these two rows are the state that the rollback
    // has to restore.
    conn.execute(QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'old'), (2, 'old')"));

    conn.beginTransaction();
    // The transaction both deletes old rows and adds a new one, so a partial rollback would show
    // up in the final SELECT.
    conn.execute(QStringLiteral("DELETE FROM t"));
    conn.execute(QStringLiteral("INSERT INTO t (k, v) VALUES (50, 'new')"));
    // Armed only now; an earlier fault would hit the setup statements instead of the write under
    // test.
    c.arm(conn);
    try {
        c.write(conn);
        FAIL() << "the fault did not fail the write";
    } catch (const db::TransactionLost& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.told) + QStringLiteral("\n詳細: ") + e.message());
    }
    // The handler has to go before the next checks. Left in place, it could interrupt later
    // statements itself, hiding whether they were refused because of the loss, and it would break
    // the final SELECT.
    sqlite3_progress_handler(conn.handle(), 0, nullptr, nullptr);
    // inTransaction() is already false while the loss is still pending, so false alone does not
    // mean that the connection accepts statements.
    EXPECT_FALSE(conn.inTransaction());

    // Nothing runs in autocommit after the loss: each statement raises the same cause.
    auto refused = [&](const char* what, const std::function<void()>& run) {
        // Only TransactionLost with the original code counts as a refusal. ADD_FAILURE records a
        // statement that ran and lets the remaining operations be checked too.
        try {
            run();
            ADD_FAILURE() << what << " ran after the transaction was lost";
        } catch (const db::TransactionLost& e) {
            EXPECT_EQ(e.code(), c.code) << what;
        }
    };
    refused("execute", [&] { conn.execute(QStringLiteral("INSERT INTO t (k, v) VALUES (60, 'after')")); });
    refused("prepare", [&] { conn.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (61, 'after')")); });
    refused("query", [&] {
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT k FROM t"));
        q.open();
    });
    refused("savepoint", [&] { conn.savepoint(QStringLiteral("row")); });
    // commit must come last. It raises the loss, so the caller cannot believe the work was stored,
    // and it also ends the lost state; anything refused above would run again after it.
    refused("commit", [&] { conn.commit(); });

    // The action has ended: the connection works again and the table is as the rollback left it.
    EXPECT_EQ(column(QStringLiteral("SELECT k || v FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1old"), QStringLiteral("2old")}));
}

INSTANTIATE_TEST_SUITE_P(Faults, LostTransaction, ::testing::ValuesIn(lostCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DbTest, RollbackEndsALostTransactionQuietly) {
    conn.execute(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY ON CONFLICT ROLLBACK)"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.beginTransaction();
    EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO t VALUES (1)")), db::TransactionLost);
    // SQLite has already closed the transaction, yet rollback must still be called to clear the
    // loss, and it does so without raising. Row 2 is then written in autocommit and row 3 in a new
    // transaction.
    conn.rollback();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
    conn.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(DbTest, AFailureThatKeepsTheTransactionIsAnOrdinaryError) {
    // The key has no ON CONFLICT clause, so a duplicate undoes only its own statement, unlike the
    // table in the previous test.
    conn.execute(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY)"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    conn.beginTransaction();
    // Handlers are tried in order, so TransactionLost is listed first to keep a lost transaction
    // from being taken for an ordinary error.
    try {
        conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        FAIL();
    } catch (const db::TransactionLost&) {
        FAIL() << "a constraint failure does not end the transaction";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    }
    conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(DbTest, ACommitOrRollbackRunAsTextEndsTheTransactionWithoutALoss) {
    conn.execute(QStringLiteral("CREATE TABLE t (k)"));
    // Here the transaction ends without commit() or rollback() being called, and the connection
    // must not mistake that for a loss. The COMMIT round stores 1 and 2; the ROLLBACK round drops
    // its 1 and stores only 2, giving 1, 2, 2. The column has no key, so the second 2 is allowed.
    for (const char* end : {"COMMIT", "ROLLBACK"}) {
        conn.beginTransaction();
        conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        conn.execute(QString::fromUtf8(end));
        EXPECT_NO_THROW(conn.execute(QStringLiteral("INSERT INTO t VALUES (2)"))) << end;
        // No transaction is open by now, so commit has nothing to do and must not raise.
        EXPECT_NO_THROW(conn.commit()) << end;
    }
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")}));
}


// One operation on a database that another connection holds.
struct BusyCase {
    const char* name;
    // For a prepared statement this is the text with its placeholder, not with the bound value.
    const char* statement;  // as named in the error
    std::function<void(db::Connection&)> run;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

// The cases reach the lock by different ways in: starting a transaction, direct execution, a
// prepared statement and a read. The first also fixes that beginTransaction issues BEGIN
// IMMEDIATE, taking the write lock at once instead of at the first write.
const BusyCase busyCases[] = {
    {"BeginTransaction", "BEGIN IMMEDIATE", [](db::Connection& c) { c.beginTransaction(); }},
    {"Execute", "INSERT INTO t VALUES (9)",
     [](db::Connection& c) { c.execute(QStringLiteral("INSERT INTO t VALUES (9)")); }},
    {"Statement", "INSERT INTO t VALUES (?)",
     [](db::Connection& c) {
         db::Statement s = c.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
         s.bind(1, db::Value::of(std::int64_t{9}));
         s.execute();
     }},
    {"Query", "SELECT a FROM t",
     [](db::Connection& c) {
         db::Query q(c);
         q.setSql(QStringLiteral("SELECT a FROM t"));
         q.open();
     }},
};

class HeldDatabase : public ::testing::TestWithParam<BusyCase>, protected dbtest::OpenDatabase {};

TEST_P(HeldDatabase, FailsAsBusyInWordsAUserCanActOnAndStoresNothing) {
    const BusyCase& c = GetParam();
    conn.execute(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1)"));
    db::Connection other;
    other.setDatabase(QStringLiteral("test.db"));
    other.open();
    // Sent as text because beginTransaction takes only an immediate lock, which still admits
    // readers; the Query case would then succeed.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));

    // With no timeout the error comes at once instead of after the default five seconds in each
    // case.
    conn.setBusyTimeout(0);
    try {
        c.run(conn);
        FAIL() << "ran on a held database";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_BUSY);
        EXPECT_TRUE(e.isBusy());
        EXPECT_EQ(e.message(), QStringLiteral("database is locked"));
        EXPECT_EQ(e.text(), QStringLiteral("test.db は他のプログラムが使用中です。"
                                           "しばらくしてからもう一度実行してください\n"
                                           "詳細: database is locked"));
        EXPECT_EQ(e.statement(), QString::fromUtf8(c.statement));
    }
    // A BEGIN that failed must not leave the connection believing it is in a transaction.
    EXPECT_FALSE(conn.inTransaction());
    // The lock has to be released before the table can be read. The single row 1 then shows that
    // no case stored its 9.
    other.rollback();
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t")), QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Operations, HeldDatabase, ::testing::ValuesIn(busyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BusyTimeout, IsSettableBeforeAndAfterOpen) {
    testsupport::TempDir dir;
    db::Connection conn;
    conn.setDatabase(QStringLiteral("b.db"));
    EXPECT_EQ(conn.busyTimeout(), 5000);
    // No database is open yet, so the connection has to remember the value and apply it in open().
    conn.setBusyTimeout(40);
    conn.open();
    // Asks SQLite for the timeout in force, which busyTimeout() alone would not prove.
    auto pragma = [&] {
        db::Query q(conn);
        q.setSql(QStringLiteral("PRAGMA busy_timeout"));
        q.open();
        return q.asInteger(0);
    };
    EXPECT_EQ(pragma(), 40);
    conn.setBusyTimeout(0);
    EXPECT_EQ(pragma(), 0);
}

TEST(BusyError, OtherFailuresHaveTheirOwnFirstLine) {
    // Errors are built directly from code, message, statement and file name, so the wording is
    // tested without provoking a real failure.
    const db::DatabaseError plain(SQLITE_ERROR, QStringLiteral("no such table: x"), QStringLiteral("SELECT 1"),
                                  QStringLiteral("SQDB.DB"));
    EXPECT_FALSE(plain.isBusy());
    EXPECT_EQ(plain.text(), QStringLiteral("SQDB.DB の処理ができませんでした。もう一度実行し、直らなければ SQDB.DB を確認してください\n"
                                           "詳細: no such table: x"));
    // SQLITE_LOCKED counts as busy just like SQLITE_BUSY and gets the same first line; only the
    // detail differs.
    const db::DatabaseError locked(SQLITE_LOCKED, QStringLiteral("database table is locked"), QString(),
                                   QStringLiteral("SQDB.DB"));
    EXPECT_TRUE(locked.isBusy());
    EXPECT_EQ(locked.text(), QStringLiteral("SQDB.DB は他のプログラムが使用中です。"
                                            "しばらくしてからもう一度実行してください\n"
                                            "詳細: database table is locked"));
}

}  // namespace
