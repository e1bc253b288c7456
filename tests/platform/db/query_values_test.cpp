// Tests of the values a Query holds: every cell as text, NULL, the 32-bit integer conversion,
// named parameters, columns and display widths, held-value replacement, and open failures.
#include "db_test_support.h"

#include <sqlite3.h>

#include <string>

namespace {

using dbtest::DbTest;

// One SQL expression, the text the query must hold for it, and whether it is NULL.
struct TextCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and use only
    // letters, digits and underscores, which is all gtest accepts there.
    const char* name;
    // Pasted unchanged into "SELECT %1 AS v", so a text value must bring its own SQL quotes, as
    // 'abc' does.
    const char* expression;
    const char* text;
    // Tells NULL from empty text: the Null and EmptyText rows both expect "" and differ only in
    // this flag.
    bool null;
};

// Names the case in gtest output.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The number rows fix which SQL type reaches the text: a whole real keeps its ".0", and 7 / 2
// divides as integers to 3 while 7 / 2.0 gives 3.5. The blob's bytes 41 42 43 are read as
// characters, giving ABC.
const TextCase textCases[] = {
    {"Integer", "21", "21", false},
    {"Negative", "-7", "-7", false},
    {"Zero", "0", "0", false},
    {"Large", "9223372036854775807", "9223372036854775807", false},
    {"Null", "NULL", "", true},
    {"RealWhole", "21.0", "21.0", false},
    {"RealFraction", "1.5", "1.5", false},
    {"RealNegative", "-0.25", "-0.25", false},
    {"Text", "'abc'", "abc", false},
    {"EmptyText", "''", "", false},
    {"Japanese", "'日本語のテキスト'", "日本語のテキスト", false},
    {"HalfWidthKana", "'ｶﾅ'", "ｶﾅ", false},
    {"Quote", "'it''s'", "it's", false},
    {"Blob", "x'414243'", "ABC", false},
    {"IntegerDivision", "7 / 2", "3", false},
    {"RealDivision", "7 / 2.0", "3.5", false},
};

// gtest builds a new fixture object for each case, so every expression runs on a database of its
// own.
class CellText : public ::testing::TestWithParam<TextCase>, protected dbtest::OpenDatabase {};

// Reads the single cell by column number, by name and by row index. The cursor reads and the
// indexed reads must agree on both the text and the NULL flag.
TEST_P(CellText, IsHeldAsText) {
    const TextCase& c = GetParam();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT %1 AS v").arg(QString::fromUtf8(c.expression)));
    q.open();
    // An assertion that ends the test, because the reads below need row 0 to exist.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(0), QString::fromUtf8(c.text));
    EXPECT_EQ(q.asString(QStringLiteral("v")), QString::fromUtf8(c.text));
    EXPECT_EQ(q.isNull(0), c.null);
    EXPECT_EQ(q.valueAt(0, 0), QString::fromUtf8(c.text));
    EXPECT_EQ(q.isNullAt(0, 0), c.null);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellText, ::testing::ValuesIn(textCases),
                         [](const auto& p) { return std::string(p.param.name); });

// One SQL expression and the 32-bit integer it reads as, or the conversion error it raises.
struct IntegerCase {
    const char* name;
    const char* expression;
    // Compared only when error is nullptr; the failing rows put 0 here as a filler.
    std::int32_t value;
    const char* error;  // nullptr when the conversion succeeds
};

// Names the case in gtest output.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

// NULL and empty text read as 0, and blanks and leading zeros are accepted, so '0042' gives 42. A
// real is refused even when whole: 21.0 raises instead of giving 21. The limits are tested on both
// sides, 2147483647 passing and 2147483648 raising. Min is written as a subtraction because
// 2147483648, the literal behind the minus sign, does not fit a 32-bit int.
const IntegerCase integerCases[] = {
    {"Integer", "21", 21, nullptr},
    {"Negative", "-7", -7, nullptr},
    {"Null", "NULL", 0, nullptr},
    {"EmptyText", "''", 0, nullptr},
    {"Max", "2147483647", 2147483647, nullptr},
    {"Min", "-2147483648", -2147483647 - 1, nullptr},
    {"TextDigits", "'0042'", 42, nullptr},
    {"TextWithBlanks", "' 12 '", 12, nullptr},
    {"AboveMax", "2147483648", 0, "値が大きすぎます (-2147483648 から 2147483647)。範囲内の値に直してください"},
    {"BelowMin", "-2147483649", 0, "値が大きすぎます (-2147483648 から 2147483647)。範囲内の値に直してください"},
    {"Real", "21.0", 0, "21.0 は整数ではありません。半角の数字で入力してください"},
    {"Letters", "'abc'", 0, "abc は整数ではありません。半角の数字で入力してください"},
    {"FullWidthDigits", "'１２'", 0, "１２ は整数ではありません。半角の数字で入力してください"},
};

class AsInteger : public ::testing::TestWithParam<IntegerCase>, protected dbtest::OpenDatabase {};

TEST_P(AsInteger, ConvertsOrNamesTheText) {
    const IntegerCase& c = GetParam();
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT %1 AS v").arg(QString::fromUtf8(c.expression)));
    q.open();
    if (!c.error) {
        EXPECT_EQ(q.asInteger(0), c.value);
        // The column is aliased as lower-case v, so this also checks that the lookup by name
        // ignores case.
        EXPECT_EQ(q.asInteger(QStringLiteral("V")), c.value);
        return;
    }
    try {
        q.asInteger(0);
        // Reached only if asInteger returned. FAIL records the failure and leaves the test, so a
        // missing exception cannot pass unnoticed.
        FAIL() << "no error for " << c.expression;
    } catch (const sys::ConversionError& e) {
        // Compares the whole message, which for the texts that are not integers begins with the
        // offending text itself.
        EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AsInteger, ::testing::ValuesIn(integerCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DbTest, ColumnsAreNamedAndFoundWithoutRegardToCase) {
    conn.execute(QStringLiteral("CREATE TABLE t (Code INTEGER, 名前 TEXT)"));
    db::Query q(conn);
    // The table has no rows, so the names and the field count must come from the statement and not
    // from a row read.
    q.setSql(QStringLiteral("SELECT Code, 名前, Code * 2 AS double FROM t"));
    q.open();
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.column(0).name, QStringLiteral("Code"));
    EXPECT_EQ(q.column(1).name, QStringLiteral("名前"));
    EXPECT_EQ(q.column(2).name, QStringLiteral("double"));
    EXPECT_EQ(q.fieldIndex(QStringLiteral("code")), 0);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("CODE")), 0);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("名前")), 1);
    // The two lookups differ on a missing name: findField returns an empty optional, while
    // fieldIndex raises an error naming the column.
    EXPECT_EQ(q.findField(QStringLiteral("DOUBLE")), std::optional<int>(2));
    EXPECT_EQ(q.findField(QStringLiteral("nope")), std::nullopt);
    try {
        q.fieldIndex(QStringLiteral("nope"));
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("列 nope がありません"));
    }
    // With three fields the valid indexes are 0 to 2, so 3 and -1 are the nearest values outside
    // on each side.
    EXPECT_THROW(q.column(3), db::DatabaseError);
    EXPECT_THROW(q.column(-1), db::DatabaseError);
}

TEST_F(DbTest, DisplayWidthsAreKeptUntilTheNextOpen) {
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT 1 AS a, 2 AS b"));
    q.open();
    EXPECT_EQ(q.displayWidth(0), 0);
    q.setDisplayWidth(0, 8);
    q.setDisplayWidth(1, 12);
    EXPECT_EQ(q.displayWidth(0), 8);
    EXPECT_EQ(q.column(1).displayWidth, 12);
    // Moving the cursor must leave the widths alone; only the close and open below set them back
    // to 0.
    q.first();
    EXPECT_EQ(q.displayWidth(1), 12);
    q.close();
    q.open();
    EXPECT_EQ(q.displayWidth(0), 0);
    EXPECT_EQ(q.displayWidth(1), 0);
    EXPECT_THROW(q.setDisplayWidth(2, 1), db::DatabaseError);
}

TEST_F(DbTest, SetValueAtReplacesAHeldValue) {
    conn.execute(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2)"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a FROM t ORDER BY a"));
    q.open();
    q.setValueAt(1, 0, QStringLiteral("二"), false);
    // With the null flag set the text passed is dropped: the cell then reads as an empty string
    // and as NULL, and converts to 0.
    q.setValueAt(0, 0, QStringLiteral("ignored"), true);
    EXPECT_EQ(q.valueAt(1, 0), QStringLiteral("二"));
    EXPECT_FALSE(q.isNullAt(1, 0));
    EXPECT_EQ(q.valueAt(0, 0), QString());
    EXPECT_TRUE(q.isNullAt(0, 0));
    // Takes no row, so it reads the cursor's row, which is row 0 after open. A replaced value is
    // therefore seen through the cursor as well as through valueAt.
    EXPECT_TRUE(q.isNull(0));
    EXPECT_EQ(q.asInteger(0), 0);
    EXPECT_THROW(q.valueAt(2, 0), db::DatabaseError);
    EXPECT_THROW(q.setValueAt(0, 1, QString(), true), db::DatabaseError);
    // Reads the table with a fresh statement: setValueAt changed only the values the query holds,
    // and the stored rows are still 1 and 2.
    EXPECT_EQ(column(QStringLiteral("SELECT a FROM t ORDER BY a")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(DbTest, NamedParametersAreBoundAsValues) {
    // Quotes are doubled inside SQL literals, so the second row stores x' OR '1'='1.
    conn.execute(QStringLiteral("CREATE TABLE t (k, s); INSERT INTO t VALUES (1, 'O''Brien'), "
                                "(2, 'x'' OR ''1''=''1')"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT k FROM t WHERE s = :p0"));
    q.bindValue(QStringLiteral(":p0"), db::Value::of(QStringLiteral("O'Brien")));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(0), QStringLiteral("1"));

    // Binding the same name again replaces the earlier value and takes effect at the next open,
    // without another setSql. Pasted into the statement as text, this value would make the
    // condition true for both rows; bound as a value it matches just the row that stores it, hence
    // a count of 1.
    q.bindValue(QStringLiteral(":p0"), db::Value::of(QStringLiteral("x' OR '1'='1")));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(0), QStringLiteral("2"));

    q.bindValue(QStringLiteral(":p0"), db::Value::of(QStringLiteral("'; DROP TABLE t; --")));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    // Both rows are still there, so the bound text was compared as data and not run.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("2")});
}

TEST_F(DbTest, NamedParametersOfEachKind) {
    db::Query q(conn);
    // :p0 appears twice and is bound once; both places receive 41, so the last column is 42.
    // typeof shows that :p3 arrived as a real NULL, since it returns the word null as text.
    q.setSql(QStringLiteral("SELECT :p0, :p1, :p2, typeof(:p3), :p0 + 1"));
    q.bindValue(QStringLiteral(":p0"), db::Value::of(std::int64_t{41}));
    q.bindValue(QStringLiteral(":p1"), db::Value::ofReal(2.0));
    q.bindValue(QStringLiteral(":p2"), db::Value::of(QStringLiteral("日付")));
    q.bindValue(QStringLiteral(":p3"), db::Value::null());
    q.open();
    EXPECT_EQ(q.asString(0), QStringLiteral("41"));
    EXPECT_EQ(q.asString(1), QStringLiteral("2.0"));
    EXPECT_EQ(q.asString(2), QStringLiteral("日付"));
    EXPECT_EQ(q.asString(3), QStringLiteral("null"));
    EXPECT_EQ(q.asInteger(4), 42);
}

TEST_F(DbTest, SetSqlClearsTheBoundValues) {
    db::Query q(conn);
    const QString sql = QStringLiteral("SELECT :p0");
    q.setSql(sql);
    q.bindValue(QStringLiteral(":p0"), db::Value::of(std::int64_t{1}));
    q.open();
    EXPECT_EQ(q.asString(0), QStringLiteral("1"));
    // Setting the very same text still closes the query and drops its values. SQLite reads an
    // unbound parameter as NULL, which is what the next open shows.
    q.setSql(sql);
    EXPECT_FALSE(q.active());
    q.open();
    EXPECT_TRUE(q.isNull(0));
}

TEST_F(DbTest, UnknownParameterNameRaisesAndLeavesTheQueryClosed) {
    db::Query q(conn);
    const QString sql = QStringLiteral("SELECT :p0");
    q.setSql(sql);
    // Binding a name the statement lacks is accepted here; the error comes from open, which is why
    // only open stands inside the try.
    q.bindValue(QStringLiteral(":p1"), db::Value::of(std::int64_t{1}));
    try {
        q.open();
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.code(), SQLITE_RANGE);
        EXPECT_EQ(e.message(), QStringLiteral("パラメータ :p1 がありません"));
        EXPECT_EQ(e.statement(), sql);
    }
    EXPECT_FALSE(q.active());
}

// A statement a Query cannot open, and the message of its error.
struct OpenErrorCase {
    const char* name;
    const char* sql;
    const char* message;
};

// Names the case in gtest output.
void PrintTo(const OpenErrorCase& c, std::ostream* os) { *os << c.name; }

// The rows fail at different stages. An unknown table or bad syntax fails when the statement is
// compiled, while the abs call compiles and fails only when run, because the smallest 64-bit
// integer has no positive counterpart.
const OpenErrorCase openErrorCases[] = {
    {"UnknownTable", "SELECT * FROM nope", "no such table: nope"},
    {"BadStatement", "SELEC 1", "near \"SELEC\": syntax error"},
    {"Empty", "", "実行する文がありません"},
    {"TwoStatements", "SELECT 1; SELECT 2", "一つの文のあとに別の文があります"},
    {"RuntimeError", "SELECT abs(-9223372036854775807 - 1)", "integer overflow"},
};

class OpenError : public ::testing::TestWithParam<OpenErrorCase>, protected dbtest::OpenDatabase {};

TEST_P(OpenError, RaisesNamingTheStatementAndStaysClosed) {
    const OpenErrorCase& c = GetParam();
    db::Query q(conn);
    // Opens a good statement first, so the test also shows that nothing of its row and column
    // remains after the failed open.
    q.setSql(QStringLiteral("SELECT 1"));
    q.open();
    int layout = 0;
    // Added after the first open, so that open is not counted.
    q.addLayoutListener([&] { ++layout; });
    const QString sql = QString::fromUtf8(c.sql);
    q.setSql(sql);
    try {
        q.open();
        FAIL() << "no error for " << c.sql;
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(e.statement(), sql);
    }
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_EQ(layout, 1);  // the close by setSql; the failed open changes nothing
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenError, ::testing::ValuesIn(openErrorCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Uses plain TEST because the connection must never have been opened.
TEST(QueryOnClosedConnection, RaisesDatabaseIsNotOpen) {
    db::Connection conn;
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT 1"));
    try {
        q.open();
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("データベースが開いていません"));
    }
    EXPECT_FALSE(q.active());
    EXPECT_EQ(&q.connection(), &conn);
}

TEST_F(DbTest, OpenSeesTheCurrentRowsEachTime) {
    conn.execute(QStringLiteral("CREATE TABLE t (a)"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a FROM t"));
    q.setUpdateTable(QStringLiteral("t"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    // The inserted rows stay out of the count until the query is opened again.
    EXPECT_EQ(q.recordCount(), 0);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // The table name set before the first open is kept through the reopening.
    EXPECT_EQ(q.updateTable(), QStringLiteral("t"));
}

}  // namespace
