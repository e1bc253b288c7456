// The grid's item model over a query: Qt's model tester through opens, moves and edits; columns;
// and storing an edited row into the update table, one case a line.
#include "platform/ui/query_model.h"
#include "tests/support/temp_dir.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Collects Qt warnings (the model tester reports through them) while alive.
class WarningCollector {
public:
    // The message handler belongs to the whole process. The one replaced here is kept so that the
    // destructor can put it back; nested collectors must therefore end in reverse order of their
    // creation.
    WarningCollector() { previous_ = qInstallMessageHandler(&WarningCollector::handle); }
    ~WarningCollector() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function pointer as its handler, which cannot carry an
    // object. The list outlives each collector, so a test clears it before relying on it.
    static inline QStringList warnings;

private:
    // Keeps warnings and anything more severe, and drops debug and info messages. Nothing is
    // passed on to the previous handler, so collected messages appear only if the test prints
    // them.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg) warnings << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// Each test gets a new fixture with its own connection, opened in SetUp. Members are destroyed in
// reverse order, so conn goes before dir.
class QueryModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setDatabase(QStringLiteral("SQDB.DB"));
        conn.open();
    }

    // The first column of every row sql returns, NULL shown as "<null>".
    QStringList values(const QString& sql) {
        // A separate query reads the table itself, so the result does not depend on rows held or
        // edits pending in the query under test. It shares conn and therefore sees what that
        // connection has written.
        db::Query q(conn);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << (q.isNullAt(r, 0) ? QStringLiteral("<null>") : q.valueAt(r, 0));
        return out;
    }

    testsupport::TempDir dir;
    db::Connection conn;
};

// Takes one model through opening, cursor moves, a column change, an edit, a reopen with fewer
// rows and a close, with the tester attached to check the model's signals and structure at each
// change.
TEST_F(QueryModelTest, PassesModelTesterThroughOpenMoveEditAndReopen) {
    conn.execute(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT);"
                                "INSERT INTO t VALUES (1,'x'),(2,'y'),(3,NULL);"));
    db::Query q(conn);
    q.setUpdateTable(QStringLiteral("t"));
    ui::QueryModel model(q);
    WarningCollector collector;
    WarningCollector::warnings.clear();
    {
        // In Warning mode the tester reports a broken rule as a Qt warning instead of stopping the
        // program. The collector must already be installed by then, and the inner block ends the
        // tester before the list is checked.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        q.setSql(QStringLiteral("SELECT a, b FROM t ORDER BY a"));
        q.open();
        EXPECT_EQ(model.rowCount(), 3);
        q.next();
        q.last();
        // The fields are listed in reverse, so column 0 is now b. The edit at index (1, 0) below
        // therefore changes b in the row with a = 2, from 'y' to 'z'.
        model.setColumns({{QStringLiteral("b"), QStringLiteral("名前")}, {QStringLiteral("a"), {}}});
        EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("z")));
        model.storePending();
        // Leaves the rows with a = 2 and a = 3, so the reopened model must shrink from three rows
        // to two.
        q.setSql(QStringLiteral("SELECT a FROM t WHERE a > 1"));
        q.open();
        EXPECT_EQ(model.rowCount(), 2);
        // An empty list goes back to showing every field of the query, which is now just a.
        model.setColumns({});
        EXPECT_EQ(model.columnCount(), 1);
        q.close();
        EXPECT_EQ(model.rowCount(), 0);
    }
    EXPECT_TRUE(WarningCollector::warnings.isEmpty()) << WarningCollector::warnings.join('\n').toStdString();
}

TEST_F(QueryModelTest, AModelOverManyRowsReadsOnlyTheRowsAskedFor) {
    // Four pages more than the cache may hold, so the limits checked below can be met only if
    // pages are dropped while reading.
    const int rows = db::Query::kPageRows * (db::Query::kCachedPages + 4);
    conn.execute(QStringLiteral("CREATE TABLE big (k INTEGER PRIMARY KEY, v TEXT)"));
    // The recursive query counts k from 1 to rows. With ORDER BY k, the zero-based model row r
    // holds k = r + 1 and the text 'v' followed by that number; row 0 shows "v1".
    conn.execute(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
                                "WHERE k < %1) INSERT INTO big SELECT k, 'v' || k FROM n")
                     .arg(rows));
    db::Query q(conn);
    ui::QueryModel model(q);
    q.setSql(QStringLiteral("SELECT k, v FROM big ORDER BY k"));
    q.open();
    // The full count is known straight after open, although the next check allows no more than one
    // page of rows to be held.
    ASSERT_EQ(model.rowCount(), rows);
    EXPECT_LE(q.heldRows(), db::Query::kPageRows);  // open reads the first page only
    // Scrolling to the end and back, as a grid asks for the rows it draws.
    for (int row : {rows - 1, rows - 30, 0, rows / 2, rows - 1}) {
        EXPECT_EQ(model.data(model.index(row, 1)).toString(), QStringLiteral("v%1").arg(row + 1));
    }
    // Walks the whole table in steps of seven, which leads through more rows than the cache may
    // keep. The held rows must still stay within kCachedPages pages.
    for (int row = 0; row < rows; row += 7) model.data(model.index(row, 0));
    EXPECT_LE(q.heldRows(), db::Query::kPageRows * db::Query::kCachedPages);
}

TEST_F(QueryModelTest, ListedColumnsResolveByNameWithTitles) {
    conn.execute(QStringLiteral("CREATE TABLE t(code INTEGER, name TEXT); INSERT INTO t VALUES (7,'七');"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT code, name FROM t"));
    q.open();
    ui::QueryModel model(q);
    EXPECT_EQ(model.columnCount(), 2) << "every field when nothing is listed";

    // Three kinds of entry: NAME finds the field name whatever its case, an empty title falls back
    // to the name code, and missing matches no field but still takes up a column.
    model.setColumns({{QStringLiteral("NAME"), QStringLiteral("名前")},
                      {QStringLiteral("code"), QString()},
                      {QStringLiteral("missing"), QStringLiteral("無")}});
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("名前"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("code"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("七"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("7"));
    // A column without a field keeps its place, with field index -1 and an invalid value for its
    // cells, so the positions of the other columns do not shift.
    EXPECT_EQ(model.fieldIndex(2), -1);
    EXPECT_FALSE(model.data(model.index(0, 2)).isValid());
    // columnOf gives the position among the listed columns, not in the query: code is field 0 but
    // column 1. Case is ignored, and an unlisted name gives -1.
    EXPECT_EQ(model.columnOf(QStringLiteral("Code")), 1);
    EXPECT_EQ(model.columnOf(QStringLiteral("other")), -1);
}

TEST_F(QueryModelTest, ColumnFormatsAlignAndGroupOnlyWhatIsShown) {
    conn.execute(QStringLiteral("CREATE TABLE t(name TEXT, n INTEGER, amount INTEGER);"
                                "INSERT INTO t VALUES ('a',1234567,-1234557),('b',NULL,NULL);"));
    db::Query q(conn);
    q.setUpdateTable(QStringLiteral("t"));
    q.setSql(QStringLiteral("SELECT name, n, amount FROM t ORDER BY name"));
    q.open();
    ui::QueryModel model(q);
    // Formats are tied to a field by name, again ignoring case: "N" reaches the field n.
    model.setFormat(QStringLiteral("N"), ui::CellFormat::Number);
    model.setFormat(QStringLiteral("amount"), ui::CellFormat::Money);
    // An invalid alignment means that the model has no say and the view uses its own default.
    const auto alignment = [&](int column) { return model.data(model.index(0, column), Qt::TextAlignmentRole); };
    EXPECT_FALSE(alignment(0).isValid()) << "text keeps the view's left alignment";
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    EXPECT_EQ(alignment(1).value<Qt::Alignment>(), right);
    EXPECT_EQ(alignment(2).value<Qt::Alignment>(), right);
    struct Cell {
        int row, column;
        const char* shown;
        const char* edited;
    };
    // Display text and edit text are listed apart because only the former may carry separators:
    // -1234557 is shown as "-1,234,557" but opens in an editor as "-1234557".
    const Cell cells[] = {
        {0, 1, "1234567", "1234567"},      // a number column is not grouped
        {0, 2, "-1,234,557", "-1234557"},  // money is grouped only for display
        {1, 2, "", ""},                    // NULL
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(model.data(model.index(c.row, c.column)).toString(), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(model.data(model.index(c.row, c.column), Qt::EditRole).toString(), QString::fromUtf8(c.edited));
    }
    // A pending edit shows grouped, and the digits are what is stored.
    ASSERT_TRUE(model.setData(model.index(1, 2), QStringLiteral("2147483647")));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("2,147,483,647"));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole).toString(), QStringLiteral("2147483647"));
    model.storePending();
    // typeof shows that plain digits reached the table. SQLite would keep "2,147,483,647" as text
    // even in an INTEGER column, since it does not read as a number.
    EXPECT_EQ(values(QStringLiteral("SELECT amount || '/' || typeof(amount) FROM t ORDER BY name")),
              (QStringList{"-1234557/integer", "2147483647/integer"}));
}

TEST_F(QueryModelTest, CellsAreEditableOnlyWithAnUpdateTable) {
    conn.execute(QStringLiteral("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1);"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a FROM t"));
    q.open();
    ui::QueryModel model(q);
    // Without an update table there is nowhere to store an edit, so the cell is not editable and
    // setData refuses the value as well.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("2")));
    // The table is named after the model was built and the query opened, and the flags follow at
    // once without a reopen.
    q.setUpdateTable(QStringLiteral("t"));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// One edit of one row, stored: what the column then holds and its SQLite type.
struct StoreCase {
    const char* name;
    int row;          // row of "SELECT * FROM goods ORDER BY rowid"
    const char* column;
    // Typed into the cell as is. The same text must be shown while the edit is pending and be held
    // by the query after the store, even where the table holds NULL for it.
    const char* text;
    const char* stored;   // the column's value afterwards, "<null>" for NULL
    const char* type;     // typeof() of it
};

// Names the case in test output.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// QueryModelTest already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class StoreTest : public QueryModelTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreTest, StoresTheEditIntoOneRow) {
    const StoreCase& c = GetParam();
    // No column is a key, so SQLite numbers the rowids 1 to 4 in order of insertion. The rows
    // differ in what makes them hard to find again: NULLs, empty text, an integer in the untyped
    // note, and 0.1 + 0.2, which as a double is not exactly 0.3 and may read as rounded text. The
    // last column's name itself contains quotes.
    conn.execute(QStringLiteral(
        "CREATE TABLE goods(id INTEGER, name TEXT, price REAL, note, \"unit \"\"size\"\"\" TEXT);"
        "INSERT INTO goods VALUES (5, 'りんご', 1.5, NULL, 'kg');"
        "INSERT INTO goods VALUES (6, 'みかん', 0.25, 'x', NULL);"
        "INSERT INTO goods VALUES (NULL, '', 2, 3, 'g');"
        "INSERT INTO goods VALUES (7, 'ぶどう', 0.1 + 0.2, NULL, NULL);"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM goods ORDER BY rowid"));
    q.setUpdateTable(QStringLiteral("goods"));
    q.open();
    ui::QueryModel model(q);
    const int column = model.columnOf(QString::fromUtf8(c.column));
    // An unknown column gives -1; stopping here keeps it from being used as an index.
    ASSERT_GE(column, 0);

    // setData only makes the row pending. The table is written by storePending, after which
    // pendingRow is back to -1.
    ASSERT_TRUE(model.setData(model.index(c.row, column), QString::fromUtf8(c.text)));
    EXPECT_EQ(model.pendingRow(), c.row);
    EXPECT_EQ(model.data(model.index(c.row, column)).toString(), QString::fromUtf8(c.text));
    model.storePending();
    EXPECT_EQ(model.pendingRow(), -1);

    // Model rows count from 0 and rowids from 1, so row 2 is rowid 3.
    const QString rowid = QString::number(c.row + 1);
    // Inside a quoted SQL name each quote is doubled: unit "size" becomes unit ""size"".
    const QString col = model.fieldName(column).replace('"', QStringLiteral("\"\""));
    EXPECT_EQ(values(QStringLiteral("SELECT \"%1\" FROM goods WHERE rowid = %2").arg(col, rowid)),
              QStringList{QString::fromUtf8(c.stored)});
    EXPECT_EQ(values(QStringLiteral("SELECT typeof(\"%1\") FROM goods WHERE rowid = %2").arg(col, rowid)),
              QStringList{QString::fromUtf8(c.type)});
    // IS also matches NULL with NULL, so the count works for the case that stores NULL. A new case
    // must use a value that no other row has in that column, or the count exceeds 1.
    EXPECT_EQ(values(QStringLiteral("SELECT count(*) FROM goods WHERE \"%1\" IS (SELECT \"%1\" FROM goods WHERE rowid = %2)")
                         .arg(col, rowid)),
              QStringList{QStringLiteral("1")})
        << "exactly one row holds the new value";
    EXPECT_EQ(q.valueAt(c.row, q.fieldIndex(model.fieldName(column))), QString::fromUtf8(c.text))
        << "the held value follows the table";
}

// The types follow the declared columns: "15" becomes an integer in id, "0.75" a real in price,
// and "abc" stays text in the untyped note. Empty text is stored as NULL. Row 2 has a NULL id,
// which a plain = comparison would never match.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTest,
    ::testing::Values(
        StoreCase{"TextInRowFoundByIntegerAndReal", 0, "name", "なし", "なし", "text"},
        StoreCase{"IntegerColumnKeepsIntegerType", 0, "id", "15", "15", "integer"},
        StoreCase{"RealColumn", 1, "price", "0.75", "0.75", "real"},
        StoreCase{"EmptyTextStoresNull", 1, "name", "", "<null>", "null"},
        StoreCase{"RowFoundThroughNullsAndEmptyText", 2, "id", "9", "9", "integer"},
        StoreCase{"UntypedColumn", 2, "note", "abc", "abc", "text"},
        StoreCase{"QuotedColumnName", 1, "unit \"size\"", "個", "個", "text"},
        StoreCase{"RowFoundThroughRealReadAsRoundedText", 3, "name", "巨峰", "巨峰", "text"}),
    [](const ::testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

// All three rows are equal in every column, so the values alone cannot tell them apart. Just one
// may change; which of them it is makes no difference to the sorted result.
TEST_F(QueryModelTest, TableWithoutKeyUpdatesOnlyOneOfEqualRows) {
    conn.execute(QStringLiteral("CREATE TABLE dup(a INTEGER, b TEXT);"
                                "INSERT INTO dup VALUES (1,'same'),(1,'same'),(1,'same');"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a, b FROM dup"));
    q.setUpdateTable(QStringLiteral("dup"));
    q.open();
    ui::QueryModel model(q);
    model.setData(model.index(1, 1), QStringLiteral("changed"));
    model.storePending();
    EXPECT_EQ(values(QStringLiteral("SELECT b FROM dup ORDER BY b")),
              (QStringList{QStringLiteral("changed"), QStringLiteral("same"), QStringLiteral("same")}));
}

// Two edits in the same row gather in one pending row, and a single storePending writes both, so b
// || c reads "BC".
TEST_F(QueryModelTest, EditsOfSeveralColumnsGoInOneStatement) {
    conn.execute(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT, c TEXT); INSERT INTO t VALUES (1,'b','c');"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a, b, c FROM t"));
    q.setUpdateTable(QStringLiteral("t"));
    q.open();
    ui::QueryModel model(q);
    model.setData(model.index(0, 1), QStringLiteral("B"));
    model.setData(model.index(0, 2), QStringLiteral("C"));
    model.storePending();
    EXPECT_EQ(values(QStringLiteral("SELECT b || c FROM t")), QStringList{QStringLiteral("BC")});
}

TEST_F(QueryModelTest, UnchangedTextLeavesNoPendingRow) {
    conn.execute(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1,'b');"));
    db::Query q(conn);
    q.setSql(QStringLiteral("SELECT a, b FROM t"));
    q.setUpdateTable(QStringLiteral("t"));
    q.open();
    ui::QueryModel model(q);
    // Setting the text already there counts as success but leaves nothing to store.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("b")));
    EXPECT_EQ(model.pendingRow(), -1);
    model.setData(model.index(0, 1), QStringLiteral("x"));
    // Going back to the held text cancels the earlier edit, so pendingRow returns to -1 without a
    // store.
    model.setData(model.index(0, 1), QStringLiteral("b"));
    EXPECT_EQ(model.pendingRow(), -1) << "an edit taken back";
}

// A table whose trigger refuses every update, or whose row changed under the grid.
class StoreFailureTest : public QueryModelTest {
protected:
    // The base must run first because it opens conn. Each test then starts with "new" pending over
    // a held and stored "old", and decides for itself what happens to the table before the store.
    void SetUp() override {
        QueryModelTest::SetUp();
        conn.execute(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1,'old');"));
        q.setSql(QStringLiteral("SELECT a, b FROM t"));
        q.setUpdateTable(QStringLiteral("t"));
        q.open();
        model.setData(model.index(0, 1), QStringLiteral("new"));
    }

    // After a failed store the edit is dropped, and both the shown and the held value are the old
    // ones. This holds even if the table has moved on: the grid keeps "old" until the query is
    // opened again.
    void expectOldValuesBack() {
        EXPECT_EQ(model.pendingRow(), -1);
        EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("old"));
        EXPECT_EQ(q.valueAt(0, 1), QStringLiteral("old"));
    }

    // The order matters: model refers to q and so is declared after it and destroyed before it.
    // Both are built before SetUp opens conn, so construction must not need an open connection.
    db::Query q{conn};
    ui::QueryModel model{q};
};

TEST_F(StoreFailureTest, RefusedUpdateRaisesAndShowsOldValues) {
    // RAISE(ABORT) makes the UPDATE fail and undoes it, and its message must reach the caller
    // inside the DatabaseError.
    conn.execute(QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON t BEGIN "
                                "SELECT RAISE(ABORT, 'edits refused'); END;"));
    try {
        model.storePending();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("edits refused"))) << e.text().toStdString();
    }
    expectOldValuesBack();
    EXPECT_EQ(values(QStringLiteral("SELECT b FROM t")), QStringList{QStringLiteral("old")});
}

TEST_F(StoreFailureTest, RowChangedElsewhereRaisesNamingTheTable) {
    // Goes straight through the connection, so q still holds "old" and the row to be updated can
    // no longer be found by that value.
    conn.execute(QStringLiteral("UPDATE t SET b = 'other'"));
    try {
        model.storePending();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("表の行がほかで変えられたか消されています。表を読み直してからもう一度直してください\n"
                                           "詳細: 直す行がテーブル t に見つかりません"));
    }
    expectOldValuesBack();
    // The change made elsewhere survives; the pending "new" is not forced over it.
    EXPECT_EQ(values(QStringLiteral("SELECT b FROM t")), QStringList{QStringLiteral("other")});
}

TEST_F(StoreFailureTest, ReopeningStoresThePendingRowFirst) {
    QStringList reported;
    model.onStoreFailed = [&](const QString& text) { reported << text; };
    // Opening again stores the pending edit before reading the rows, so the fresh result already
    // contains "new" and the callback stays silent.
    q.open();
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(values(QStringLiteral("SELECT b FROM t")), QStringList{QStringLiteral("new")});
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("new"));
}

TEST_F(StoreFailureTest, ReopeningReportsAFailedStore) {
    QStringList reported;
    model.onStoreFailed = [&](const QString& text) { reported << text; };
    conn.execute(QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON t BEGIN "
                                "SELECT RAISE(ABORT, 'edits refused'); END;"));
    // Here the failure goes to onStoreFailed, once, and open does not throw. The reopen still
    // completes: the edit is gone and the cell shows "old" as read from the table.
    q.open();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("edits refused")));
    EXPECT_EQ(model.pendingRow(), -1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("old"));
}

}  // namespace
