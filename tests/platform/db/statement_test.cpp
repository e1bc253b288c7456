// Tests of Statement: binding by position and by name, reuse over many rows, errors, and moves.
#include "db_test_support.h"

#include <sqlite3.h>

#include <utility>

namespace {

using dbtest::DbTest;

// Runs prepared statements against a SQLite database and judges them mainly by what the table
// holds afterwards. The usual path is conn.execute for the schema, then prepare, bind and execute,
// then column(), which runs a separate query and hands back its result as strings. The fixture
// supplies an open conn; the lifetime test opens and closes its own. Expected failures arrive as
// db::DatabaseError, whose code, message and statement text are compared where they matter.
TEST_F(DbTest, StatementIsReusedWithDifferentValuesOverManyRows) {
    conn.execute(QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT)"));
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
    EXPECT_EQ(insert.parameterCount(), 2);
    // One transaction spans the loop, so SQLite commits once instead of after each of the 1000
    // inserts.
    conn.beginTransaction();
    for (int i = 1; i <= 1000; ++i) {
        insert.bind(1, db::Value::of(std::int64_t{i}));
        insert.bind(2, db::Value::of(QStringLiteral("行%1").arg(i)));
        insert.execute();
        EXPECT_EQ(conn.changes(), 1);
    }
    conn.commit();
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500, so a value left over from an earlier pass
    // would show even though the row count was right.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) || ' ' || sum(n) FROM t")),
              QStringList{QStringLiteral("1000 500500")});
    EXPECT_EQ(column(QStringLiteral("SELECT s FROM t WHERE n = 777")),
              QStringList{QStringLiteral("行777")});
}

TEST_F(DbTest, StatementBindsByName) {
    conn.execute(QStringLiteral("CREATE TABLE t (a, b)"));
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO t VALUES (:p0, :p1)"));
    // The names carry their colon and are bound in the reverse of their order in the SQL, so -5
    // reaches column a only if the name decides the position. The quote in the text needs no
    // escaping because a bound value is never parsed as SQL.
    insert.bind(QStringLiteral(":p1"), db::Value::of(QStringLiteral("it's")));
    insert.bind(QStringLiteral(":p0"), db::Value::of(std::int64_t{-5}));
    insert.execute();
    EXPECT_EQ(column(QStringLiteral("SELECT a || '|' || b FROM t")),
              QStringList{QStringLiteral("-5|it's")});
}

TEST_F(DbTest, StatementBindsEachKindOfValue) {
    // The column has no declared type, so SQLite stores each value with the type it was bound as.
    conn.execute(QStringLiteral("CREATE TABLE t (v)"));
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    // 1 << 40 does not fit in 32 bits, so a narrowing bind would change it. The last value is a
    // null QString, which must be stored as empty text and not as NULL.
    const db::Value values[] = {db::Value::null(), db::Value::of(std::int64_t{1} << 40),
                                db::Value::ofReal(1.5), db::Value::of(QStringLiteral("日本語")),
                                db::Value::of(QString())};
    for (const db::Value& v : values) {
        insert.bind(1, v);
        insert.execute();
    }
    // ifnull turns NULL into an empty string, so only typeof tells the first row from the last.
    EXPECT_EQ(column(QStringLiteral("SELECT typeof(v) || ':' || ifnull(v, '') FROM t ORDER BY rowid")),
              (QStringList{QStringLiteral("null:"), QStringLiteral("integer:1099511627776"),
                           QStringLiteral("real:1.5"), QStringLiteral("text:日本語"),
                           QStringLiteral("text:")}));
}

TEST_F(DbTest, StatementClearsBindingsAfterExecute) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    insert.bind(1, db::Value::of(std::int64_t{7}));
    insert.execute();
    // Nothing is bound for this second run, so it inserts NULL. SQLite keeps bindings when a
    // statement is reset, so Statement has to clear them itself; otherwise 7 would be inserted
    // twice.
    insert.execute();
    EXPECT_EQ(column(QStringLiteral("SELECT ifnull(a, 'NULL') FROM t ORDER BY rowid")),
              (QStringList{QStringLiteral("7"), QStringLiteral("NULL")}));
}

TEST_F(DbTest, StatementErrorNamesTheStatementAndLeavesItUsable) {
    conn.execute(QStringLiteral("CREATE TABLE t (k PRIMARY KEY)"));
    const QString sql = QStringLiteral("INSERT INTO t VALUES (?)");
    db::Statement insert = conn.prepare(sql);
    insert.bind(1, db::Value::of(std::int64_t{1}));
    insert.execute();
    insert.bind(1, db::Value::of(std::int64_t{1}));
    try {
        insert.execute();
        FAIL();
    } catch (const db::DatabaseError& e) {
        // This is the primary result code, not one of SQLite's extended constraint codes.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(e.message(), QStringLiteral("UNIQUE constraint failed: t.k"));
        EXPECT_EQ(e.statement(), sql);
    }
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this works
    // only if the failed execute reset it.
    insert.bind(1, db::Value::of(std::int64_t{2}));
    insert.execute();
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t ORDER BY k")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(DbTest, StatementBindErrors) {
    const QString sql = QStringLiteral("SELECT :a");
    db::Statement s = conn.prepare(sql);
    try {
        s.bind(QStringLiteral(":nope"), db::Value::null());
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_RANGE);
        EXPECT_EQ(e.message(), QStringLiteral("パラメータ :nope がありません"));
        EXPECT_EQ(e.statement(), sql);
    }
    // The statement has one parameter and SQLite counts from 1, so 2 lies just past the range and
    // 0 just before it.
    EXPECT_THROW(s.bind(2, db::Value::null()), db::DatabaseError);
    EXPECT_THROW(s.bind(0, db::Value::null()), db::DatabaseError);
}

// A text given to prepare, and the message of the error it raises.
struct PrepareCase {
    const char* name;
    const char* sql;
    const char* message;
};

// Names the case in gtest output.
void PrintTo(const PrepareCase& c, std::ostream* os) { *os << c.name; }

// SQLite reports no error for blank text or a lone comment, and compiles only the first of two
// statements. The first four messages therefore come from the wrapper, while the last three are
// SQLite's own wording.
const PrepareCase prepareCases[] = {
    {"Empty", "", "実行する文がありません"},
    {"Blank", "   ", "実行する文がありません"},
    {"OnlyAComment", "-- nothing", "実行する文がありません"},
    {"TwoStatements", "SELECT 1; SELECT 2", "一つの文のあとに別の文があります"},
    {"SyntaxError", "SELECT FROM", "near \"FROM\": syntax error"},
    {"IncompleteInput", "SELECT 1 +", "incomplete input"},
    {"UnknownTable", "INSERT INTO nope VALUES (1)", "no such table: nope"},
};

class PrepareError : public ::testing::TestWithParam<PrepareCase>, protected dbtest::OpenDatabase {};

TEST_P(PrepareError, Raises) {
    const PrepareCase& c = GetParam();
    try {
        conn.prepare(QString::fromUtf8(c.sql));
        FAIL() << "no error for " << c.sql;
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(e.statement(), QString::fromUtf8(c.sql));
    }
}

// gtest builds the test name from this text, so each case name must be unique and hold only ASCII
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrepareError, ::testing::ValuesIn(prepareCases),
                         [](const auto& p) { return std::string(p.param.name); });

// What follows the first statement is refused only if it holds another statement, as in the
// TwoStatements case.
TEST_F(DbTest, PrepareAcceptsATrailingSemicolonAndComment) {
    db::Statement s = conn.prepare(QStringLiteral("SELECT 1; -- done"));
    EXPECT_EQ(s.parameterCount(), 0);
}

TEST_F(DbTest, StatementMovesKeepTheHandle) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    db::Statement first = conn.prepare(QStringLiteral("INSERT INTO t VALUES (1)"));
    db::Statement moved(std::move(first));
    moved.execute();
    db::Statement other = conn.prepare(QStringLiteral("INSERT INTO t VALUES (2)"));
    // The target already holds a prepared insert of 2, which the assignment must replace. The
    // table ends with 1 twice and no 2.
    other = std::move(moved);
    other.execute();
    EXPECT_EQ(first.parameterCount(), 0);
    EXPECT_THROW(first.execute(), db::DatabaseError);
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
}

TEST(StatementLifetime, OutlivingItsClosedConnectionIsSafe) {
    testsupport::TempDir dir;
    db::Connection conn;
    conn.setDatabase(QStringLiteral("s.db"));
    conn.open();
    db::Statement s = conn.prepare(QStringLiteral("SELECT 1"));
    // The connection closes while s is still alive. s must then raise an error when run, and it is
    // destroyed before conn because it was declared later.
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_THROW(s.execute(), db::DatabaseError);
}

}  // namespace

namespace {

// A statement read row by row gives the texts the database renders, NULL as empty, and can run
// again after it has been read to its end.
TEST_F(DbTest, StatementStepsThroughRowsAndRunsAgain) {
    // Connection::execute runs both statements of this text, whereas prepare accepts only one.
    conn.execute(QStringLiteral("create table t (a integer, b text, c real); "
                                "insert into t values (1, 'ｱ,～', 21.0), (-2, NULL, NULL)"));
    db::Statement s = conn.prepare(QStringLiteral("select a, b, c from t order by rowid"));
    ASSERT_EQ(s.columnCount(), 3);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> seen;
        // next() returns false after the last row, and the second pass must then start again from
        // the first. isNull is asked before text because text gives an empty string for NULL as
        // well.
        while (s.next())
            for (int c = 0; c < 3; ++c) seen.emplace_back(s.isNull(c) ? "<null>" : std::string(s.text(c)));
        EXPECT_EQ(seen, (std::vector<std::string>{"1", "ｱ,～", "21.0", "-2", "<null>", "<null>"}));
    }
}

}  // namespace
