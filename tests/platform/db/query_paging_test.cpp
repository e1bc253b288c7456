// Tests of a Query over results larger than its held pages: moves across page edges, reads in any
// order, locate outside the held rows, reopening after an insert, bound values, statements
// without a unique order, and the bound on the rows held.
#include "db_test_support.h"

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kPage = db::Query::kPageRows;
constexpr int kHeldAtMost = db::Query::kPageRows * db::Query::kCachedPages;
// More rows than the query holds at once, ending inside a page.
constexpr int kRows = kHeldAtMost + 3 * kPage + 5;

// A table t of kRows rows: i = 1..kRows, s = 'r<i>', d = i % 7 (many rows share each d).
struct BigTable : dbtest::OpenDatabase {
    BigTable() : q(conn) {
        conn.execute(QStringLiteral("CREATE TABLE t (i INTEGER PRIMARY KEY, s TEXT, d INTEGER)"));
        insertRows(1, kRows);
        q.setSql(QStringLiteral("SELECT i, s FROM t ORDER BY i"));
        q.open();
    }
    void insertRows(int from, int to) {
        conn.beginTransaction();
        db::Statement insert =
            conn.prepare(QStringLiteral("INSERT INTO t (i, s, d) VALUES (?1, 'r' || ?1, ?1 % 7)"));
        for (int i = from; i <= to; ++i) {
            insert.bind(1, db::Value::of(std::int64_t{i}));
            insert.execute();
        }
        conn.commit();
    }
    db::Query q;
};

class Paging : public ::testing::Test, protected BigTable {};

// The row index from 0 whose column i holds row + 1, for the query over t ordered by i.
QString textOf(int row) { return QString::number(row + 1); }

// A series of moves and where the cursor must end: its row, and bof and eof.
struct MoveCase {
    const char* name;
    std::function<void(db::Query&)> moves;
    int recNo;
    bool bof;
    bool eof;
};

const MoveCase moveCases[] = {
    {"LastRowOfTheFirstPage", [](db::Query& q) { q.setRecNo(kPage - 1); }, kPage - 1, false, false},
    {"NextOverThePageEdge",
     [](db::Query& q) {
         q.setRecNo(kPage - 1);
         q.next();
     },
     kPage, false, false},
    {"PriorOverThePageEdge",
     [](db::Query& q) {
         q.setRecNo(kPage);
         q.prior();
     },
     kPage - 1, false, false},
    {"PriorFromLastIntoAnEarlierPage",
     [](db::Query& q) {
         q.last();
         for (int k = 0; k < kPage; ++k) q.prior();
     },
     kRows - 1 - kPage, false, false},
    {"LastThenPastTheEnd",
     [](db::Query& q) {
         q.last();
         q.next();
     },
     kRows - 1, false, true},
    {"FirstAfterLast",
     [](db::Query& q) {
         q.last();
         q.first();
     },
     0, true, false},
    {"PriorPastTheStartAfterAWalkToTheEnd",
     [](db::Query& q) {
         while (!q.eof()) q.next();
         q.first();
         q.prior();
     },
     0, true, false},
    {"RecNoBeyondTheEndClamps", [](db::Query& q) { q.setRecNo(kRows + 50); }, kRows - 1, false, false},
};

class Moves : public ::testing::TestWithParam<MoveCase>, protected BigTable {};

TEST_P(Moves, EndOnTheRightRowWithItsValues) {
    const MoveCase& c = GetParam();
    c.moves(q);
    EXPECT_EQ(q.recNo(), c.recNo);
    EXPECT_EQ(q.bof(), c.bof);
    EXPECT_EQ(q.eof(), c.eof);
    EXPECT_EQ(q.asString(0), textOf(c.recNo));
    EXPECT_EQ(q.asString(1), QLatin1Char('r') + textOf(c.recNo));
    EXPECT_EQ(q.recordCount(), kRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, Moves, ::testing::ValuesIn(moveCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Paging, WalksBothWaysVisitEveryRowOnceWithinTheHeldBound) {
    int expected = 0;
    for (q.first(); !q.eof(); q.next()) {
        ASSERT_EQ(q.asString(0), textOf(expected)) << "forward at " << expected;
        ++expected;
        ASSERT_LE(q.heldRows(), kHeldAtMost);
    }
    EXPECT_EQ(expected, kRows);
    for (q.last(); !q.bof(); q.prior()) {
        --expected;
        ASSERT_EQ(q.asString(0), textOf(expected)) << "backward at " << expected;
        ASSERT_LE(q.heldRows(), kHeldAtMost);
    }
    EXPECT_EQ(expected, 0);
}

TEST_F(Paging, AGridReadsAnyRowInAnyOrder) {
    // Page edges, the last row, and jumps back and forth as a scrolled grid makes them.
    const int rows[] = {kRows - 1, 0,         kPage - 1, kPage,     kRows - kPage, 2 * kPage - 1,
                        kHeldAtMost, kRows / 2, 1,         kRows - 2, kPage + 1,     kRows - 1};
    for (int row : rows) {
        EXPECT_EQ(q.valueAt(row, 0), textOf(row)) << "row " << row;
        EXPECT_EQ(q.valueAt(row, 1), QLatin1Char('r') + textOf(row)) << "row " << row;
    }
    EXPECT_EQ(q.recNo(), 0);  // reading rows does not move the cursor
    EXPECT_THROW(q.valueAt(kRows, 0), db::DatabaseError);
}

TEST_F(Paging, HoldsARowTheGridStoredAfterItsPageIsDropped) {
    q.setValueAt(1, 1, QStringLiteral("edited"), false);
    for (int row = 0; row < kRows; row += kPage) q.valueAt(row, 0);  // drops the first pages
    EXPECT_EQ(q.valueAt(1, 1), QStringLiteral("edited"));
    EXPECT_TRUE(q.locate(QStringLiteral("s"), QStringLiteral("edited")));
    EXPECT_EQ(q.recNo(), 1);
    q.open();
    EXPECT_EQ(q.valueAt(1, 1), QStringLiteral("r2"));  // reopening reads the table again
}

TEST_F(Paging, ALocateFindsTheEarlierRowTheGridStoredAValueIntoBeforeALaterTableRow) {
    const QString later = QStringLiteral("r%1").arg(kRows - 2);  // the table's row kRows - 3
    q.setValueAt(1, 1, later, false);
    q.first();
    EXPECT_EQ(q.find(QStringLiteral("s"), later), std::optional<int>(1));
    ASSERT_TRUE(q.locate(QStringLiteral("s"), later));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.asString(1), later);
}

// A value to locate and the row it must be found on (-1: not found, cursor unchanged).
struct LocateCase {
    const char* name;
    const char* column;
    QString value;
    int recNo;
};

const LocateCase locateCases[] = {
    {"LastRow", "i", QString::number(kRows), kRows - 1},
    {"FarPage", "s", QStringLiteral("r%1").arg(kHeldAtMost + kPage + 3), kHeldAtMost + kPage + 2},
    {"FirstRowOfAPage", "i", QString::number(2 * kPage + 1), 2 * kPage},
    {"Missing", "i", QString::number(kRows + 1), -1},
    {"NumberAsTextOnly", "i", QStringLiteral("01"), -1},
    {"NoPrefixMatch", "s", QStringLiteral("r"), -1},
};

class Locates : public ::testing::TestWithParam<LocateCase>, protected BigTable {};

TEST_P(Locates, FindTheFirstMatchOutsideTheHeldRows) {
    const LocateCase& c = GetParam();
    q.setRecNo(5);
    EXPECT_EQ(q.locate(QLatin1String(c.column), c.value), c.recNo >= 0);
    EXPECT_EQ(q.recNo(), c.recNo >= 0 ? c.recNo : 5);
    if (c.recNo >= 0) {
        EXPECT_EQ(q.asString(QLatin1String(c.column)), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Locates, ::testing::ValuesIn(locateCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Paging, LocateTakesTheFirstOfRepeatedValuesInTheResultOrder) {
    q.setSql(QStringLiteral("SELECT d, i FROM t ORDER BY i DESC"));
    q.open();
    q.last();
    ASSERT_TRUE(q.locate(QStringLiteral("d"), QStringLiteral("3")));
    // The highest i with i % 7 == 3 comes first when ordered downwards.
    int highest = kRows;
    while (highest % 7 != 3) --highest;
    EXPECT_EQ(q.asString(QStringLiteral("i")), QString::number(highest));
    EXPECT_EQ(q.recNo(), kRows - highest);
}

TEST_F(Paging, ReopenAfterAnInsertCountsAndReadsTheNewRows) {
    q.last();
    ASSERT_EQ(q.asString(0), textOf(kRows - 1));
    insertRows(kRows + 1, kRows + kPage + 1);
    q.open();
    EXPECT_EQ(q.recordCount(), kRows + kPage + 1);
    q.last();
    EXPECT_EQ(q.asString(0), textOf(kRows + kPage));
    EXPECT_EQ(q.valueAt(kRows, 0), textOf(kRows));
    ASSERT_TRUE(q.locate(QStringLiteral("s"), QStringLiteral("r%1").arg(kRows + 1)));
    EXPECT_EQ(q.recNo(), kRows);
}

TEST_F(Paging, BoundValuesReachTheCountTheReadsAndLocate) {
    q.setSql(QStringLiteral("SELECT i, s FROM t WHERE i > :p0 AND d <> :p1 ORDER BY i"));
    q.bindValue(QStringLiteral(":p0"), db::Value::of(std::int64_t{kPage}));
    q.bindValue(QStringLiteral(":p1"), db::Value::of(std::int64_t{0}));
    q.open();
    int expected = 0;
    for (int i = kPage + 1; i <= kRows; ++i) expected += i % 7 != 0;
    EXPECT_EQ(q.recordCount(), expected);
    q.last();
    EXPECT_EQ(q.asString(0), QString::number(kRows % 7 != 0 ? kRows : kRows - 1));
    EXPECT_TRUE(q.locate(QStringLiteral("i"), QString::number(kRows - 10)));
    EXPECT_FALSE(q.locate(QStringLiteral("i"), QString::number(kPage)));
    EXPECT_FALSE(q.locate(QStringLiteral("i"), QString::number((kPage / 7 + 1) * 7)));  // d = 0
}

// A statement to read in pages; its rows must come in the order of one direct pass.
struct OrderCase {
    const char* name;
    const char* sql;
    const char* setup = "";  // run before the query opens
};

const OrderCase orderCases[] = {
    {"NoOrderBy", "SELECT s, i FROM t"},
    {"NonUniqueOrderBy", "SELECT d, i FROM t ORDER BY d"},
    {"DescendingText", "SELECT s, d FROM t ORDER BY s DESC"},
    {"TrailingSemicolons", "SELECT i, s FROM t ORDER BY i ;; "},
    {"TrailingLineComment", "SELECT i, s FROM t ORDER BY i -- the whole table"},
    {"CommonTableExpression", "WITH w AS (SELECT i, d FROM t WHERE d > 2) SELECT d, i FROM w"},
    {"Expressions", "SELECT i * 0.5, NULL, CAST(i AS TEXT) || 'x' FROM t ORDER BY i DESC"},
    {"NotASelect", "PRAGMA table_info(t)"},
    // Read from the end in the reversed order: terms with directions, collations, commas and
    // parentheses of their own, and order words inside literals and comments.
    {"NonUniqueDescendingThenUnique", "SELECT d, i FROM t ORDER BY d DESC, s"},
    {"TermsWithCommasAndCollation", "SELECT d, s, i FROM t ORDER BY coalesce(d, 0) DESC, s COLLATE NOCASE ASC"},
    {"CommentBeforeTheOrder", "SELECT i, s FROM t /* all, (rows) ORDER BY */ WHERE s <> 'x' ORDER BY i"},
    {"OrderWordsInLiterals", "SELECT i, 'ORDER BY s DESC' AS \"order by\" FROM t WHERE s <> ')' ORDER BY i DESC"},
    {"OrderByResultColumnNumber", "SELECT s, i FROM t ORDER BY 2 DESC"},
    // Read forwards only: what the reversed order could change.
    {"Limited", "SELECT i FROM t ORDER BY i LIMIT 9000 OFFSET 3"},
    {"Grouped", "SELECT d, count(*) FROM t GROUP BY d ORDER BY d"},
    {"Distinct", "SELECT DISTINCT d FROM t ORDER BY d DESC"},
    {"JoinWithoutOneRowId", "SELECT a.i, b.s FROM t a JOIN t b ON b.i = a.i ORDER BY a.i DESC"},
    {"Compound", "SELECT i FROM t WHERE d = 1 UNION ALL SELECT i FROM t WHERE d = 2 ORDER BY 1"},
    {"OrderOnlyInASubquery", "SELECT i, s FROM (SELECT * FROM t ORDER BY i DESC)"},
    // Over a view or a subquery rowid is NULL, so an order with ties has no mirror to read from
    // the end.
    {"ViewWithTies", "SELECT d, i FROM v ORDER BY d", "CREATE VIEW v AS SELECT * FROM t"},
    {"SubqueryWithTiesDownwards", "SELECT d, s FROM (SELECT * FROM t WHERE i > 3) ORDER BY d DESC"},
};

class Orders : public ::testing::TestWithParam<OrderCase>, protected BigTable {};

TEST_P(Orders, ReadInPagesAsInOnePass) {
    if (*GetParam().setup) conn.execute(QString::fromUtf8(GetParam().setup));
    const QString sql = QString::fromUtf8(GetParam().sql);
    std::vector<QStringList> direct;
    {
        db::Statement s = conn.prepare(sql);
        while (s.next()) {
            QStringList row;
            for (int c = 0; c < s.columnCount(); ++c)
                row << QString::fromUtf8(s.text(c).data(), static_cast<int>(s.text(c).size()));
            direct.push_back(row);
        }
    }
    q.setSql(sql);
    q.open();
    ASSERT_EQ(q.recordCount(), static_cast<int>(direct.size()));
    auto rowOf = [&](int r) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c) row << q.valueAt(r, c);
        return row;
    };
    // Backwards first, so that every page is read from its own offset, then forwards.
    for (int r = q.recordCount() - 1; r >= 0; r -= 97) ASSERT_EQ(rowOf(r), direct[std::size_t(r)]) << r;
    int r = 0;
    for (q.first(); !q.eof(); q.next(), ++r) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c) row << q.asString(c);
        ASSERT_EQ(row, direct[std::size_t(r)]) << "row " << r;
    }
    EXPECT_EQ(r, static_cast<int>(direct.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Orders, ::testing::ValuesIn(orderCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Counts SQLite's virtual machine steps, in units of 100, while it is installed.
struct StepCounter {
    explicit StepCounter(db::Connection& c) : conn(c) {
        sqlite3_progress_handler(conn.handle(), 100, &StepCounter::tick, this);
    }
    ~StepCounter() { sqlite3_progress_handler(conn.handle(), 0, nullptr, nullptr); }
    static int tick(void* self) {
        ++static_cast<StepCounter*>(self)->ticks;
        return 0;
    }
    db::Connection& conn;
    long ticks = 0;
};

// The steps f takes, in units of 100.
long stepsOf(db::Connection& c, const std::function<void()>& f) {
    StepCounter steps(c);
    f();
    return steps.ticks;
}

TEST_F(Paging, TheLastRowsCostNoMoreThanTheSecondPage) {
    q.setSql(QStringLiteral("SELECT i, s FROM t WHERE d >= 0 ORDER BY i"));
    q.open();
    const long second = stepsOf(conn, [&] { EXPECT_EQ(q.valueAt(kPage, 0), textOf(kPage)); });
    const long last = stepsOf(conn, [&] {
        q.last();
        EXPECT_EQ(q.asString(0), textOf(kRows - 1));
        EXPECT_EQ(q.valueAt(kRows - kPage, 0), textOf(kRows - kPage));
    });
    // Skipping every row before the last pages would take many times the second page's work.
    EXPECT_LE(last, 2 * second + 1) << "second page " << second << ", last pages " << last;
}

// A locate in a result ordered by the located column alone, checked against a walk of the rows.
struct OrderedLocateCase {
    const char* name;
    const char* setup;  // run before the query opens; may be empty
    const char* sql;
    const char* column;
    const char* value;
};

const OrderedLocateCase orderedLocateCases[] = {
    {"Unique", "", "SELECT i, s FROM t ORDER BY i", "i", "9000"},
    {"RepeatedDownwards", "", "SELECT d, i FROM t ORDER BY d DESC", "d", "3"},
    {"RepeatedAfterNulls", "UPDATE t SET d = NULL WHERE i % 5 = 0", "SELECT d, i FROM t ORDER BY d", "d", "2"},
    {"NullsLastDownwards", "UPDATE t SET d = NULL WHERE i % 5 = 0", "SELECT d, i FROM t ORDER BY d DESC", "d", "0"},
    {"OtherCaseAndAFilter", "", "SELECT d, i FROM t WHERE i > 100 ORDER BY D", "d", "5"},
    {"SameNumberOtherText", "", "SELECT i, s FROM t ORDER BY i", "i", "1.0"},
    {"Missing", "", "SELECT d, i FROM t ORDER BY d", "d", "7"},
    // Another column than the order's: the match's order value, then the rows sharing it.
    {"OtherColumnUniqueOrder", "CREATE INDEX t_s ON t (s)", "SELECT i, s, d FROM t ORDER BY i DESC", "s", "r9000"},
    {"OtherColumnRepeatedValue", "", "SELECT i, s, d FROM t ORDER BY i", "d", "3"},
    {"InsideARunOfOneOrderValue", "", "SELECT d, s FROM t ORDER BY d", "s", "r14"},
    {"BeyondALongRunOfOneOrderValue", "", "SELECT d, s FROM t ORDER BY d", "s", "r9219"},
    {"OtherColumnMissing", "", "SELECT d, s FROM t ORDER BY d", "s", "r0"},
    // A column without affinity holding the value as an integer or a blob before it holds it as
    // text: the earlier row is the match.
    {"IntegerBeforeText",
     "CREATE TABLE m AS SELECT i AS k, CASE i WHEN 500 THEN 7 WHEN 900 THEN '7' ELSE s END AS v FROM t",
     "SELECT k, v FROM m ORDER BY k", "v", "7"},
    {"BlobBeforeText",
     "CREATE TABLE m AS SELECT i AS k, CASE i WHEN 900 THEN CAST('x7' AS BLOB) WHEN 500 THEN 'x7' ELSE s END AS v "
     "FROM t",
     "SELECT k, v FROM m ORDER BY k DESC", "v", "x7"},
    {"RealWhoseTextIsRounded",
     "CREATE TABLE m AS SELECT i AS k, CASE i WHEN 500 THEN 0.1 + 0.2 WHEN 900 THEN 0.3 ELSE s END AS v FROM t",
     "SELECT k, v FROM m ORDER BY k", "v", "0.3"},
};

class OrderedLocates : public ::testing::TestWithParam<OrderedLocateCase>, protected BigTable {};

TEST_P(OrderedLocates, FindTheRowAWalkFinds) {
    const OrderedLocateCase& c = GetParam();
    if (*c.setup) conn.execute(QString::fromUtf8(c.setup));
    q.setSql(QString::fromUtf8(c.sql));
    q.open();
    const QString column = QString::fromUtf8(c.column);
    const QString value = QString::fromUtf8(c.value);
    const int col = q.fieldIndex(column);
    // The expected row from one direct pass of the statement, ties in row id order as the query
    // promises.
    int walked = -1;
    {
        db::Statement direct = conn.prepare(QString::fromUtf8(c.sql) + QStringLiteral(", rowid"));
        for (int r = 0; walked < 0 && direct.next(); ++r) {
            const std::string_view text = direct.text(col);
            if (!direct.isNull(col) && QString::fromUtf8(text.data(), int(text.size())) == value) walked = r;
        }
    }
    q.first();
    EXPECT_EQ(q.find(column, value), walked >= 0 ? std::optional<int>(walked) : std::nullopt);
    EXPECT_EQ(q.recNo(), 0);  // find leaves the cursor where it was
    EXPECT_EQ(q.locate(column, value), walked >= 0);
    EXPECT_EQ(q.recNo(), walked >= 0 ? walked : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderedLocates, ::testing::ValuesIn(orderedLocateCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Paging, AParameterOnlyInTheOrderKeepsTheRowIdOrderAndACheapEnd) {
    // Read through the index on s, the rows come to the sort out of row id order.
    conn.execute(QStringLiteral("CREATE INDEX t_s ON t (s)"));
    q.setSql(QStringLiteral("SELECT d, i FROM t INDEXED BY t_s WHERE s > '' ORDER BY abs(d - :p)"));
    q.bindValue(QStringLiteral(":p"), db::Value::of(std::int64_t{3}));
    q.open();
    std::vector<QStringList> direct;
    for (db::Statement s = conn.prepare(QStringLiteral("SELECT d, i FROM t ORDER BY abs(d - 3), i")); s.next();)
        direct.push_back({QString::fromUtf8(s.text(0).data(), int(s.text(0).size())),
                          QString::fromUtf8(s.text(1).data(), int(s.text(1).size()))});
    ASSERT_EQ(q.recordCount(), int(direct.size()));
    const long second = stepsOf(conn, [&] { (void)q.valueAt(kPage, 0); });
    const long last = stepsOf(conn, [&] { q.last(); });
    EXPECT_LE(last, 2 * second + 1) << "second page " << second << ", last pages " << last;
    for (int r = q.recordCount() - 1; r >= 0; r -= 89)
        ASSERT_EQ((QStringList{q.valueAt(r, 0), q.valueAt(r, 1)}), direct[std::size_t(r)]) << r;
}

TEST_F(Paging, ALocateInTheOrderOfItsColumnCostsNoWalk) {
    const long second = stepsOf(conn, [&] { EXPECT_EQ(q.valueAt(kPage, 0), textOf(kPage)); });
    const long located = stepsOf(conn, [&] { ASSERT_TRUE(q.locate(QStringLiteral("i"), textOf(kRows - kPage))); });
    EXPECT_EQ(q.recNo(), kRows - kPage);
    EXPECT_LE(located, 2 * second + 1) << "second page " << second << ", locate " << located;
}

TEST_F(Paging, AQueryNotReopenedAfterAnInsertKeepsReadingTheRowsOfItsOpen) {
    // A row added after open at the end of the order must not shift the rows read from the end.
    conn.execute(QStringLiteral("INSERT INTO t (i, s, d) VALUES (%1, 'new', 0)").arg(kRows + 1));
    for (int row : {kRows - 1, kRows - kPage, kRows / 2 + kPage, 0}) EXPECT_EQ(q.valueAt(row, 0), textOf(row)) << row;
    EXPECT_EQ(q.recordCount(), kRows);
    q.open();
    EXPECT_EQ(q.recordCount(), kRows + 1);
    q.last();
    EXPECT_EQ(q.asString(0), textOf(kRows));
}

TEST_F(Paging, AWriteElsewhereKeepsTheLastRowsCheap) {
    // Another table written, and a row of the result updated in place: the count is the same,
    // so the last rows are still read from the end, and read as they are now.
    q.setSql(QStringLiteral("SELECT i, s FROM t ORDER BY i"));
    q.open();
    conn.execute(QStringLiteral("CREATE TABLE other (x); INSERT INTO other VALUES (1)"));
    conn.execute(QStringLiteral("UPDATE t SET s = 'changed' WHERE i = %1").arg(kRows));
    const long second = stepsOf(conn, [&] { EXPECT_EQ(q.valueAt(kPage, 0), textOf(kPage)); });
    const long last = stepsOf(conn, [&] {
        EXPECT_EQ(q.valueAt(kRows - 1, 1), QStringLiteral("changed"));
        EXPECT_EQ(q.valueAt(kRows - kPage, 0), textOf(kRows - kPage));
    });
    EXPECT_LE(last, 2 * second + 1) << "second page " << second << ", last pages " << last;
}

TEST_F(Paging, ATableWithoutRowIdsIsReadInPagesForwards) {
    conn.execute(QStringLiteral("CREATE TABLE k (a INTEGER PRIMARY KEY, b TEXT) WITHOUT ROWID; "
                                "INSERT INTO k SELECT i, s FROM t"));
    q.setSql(QStringLiteral("SELECT a, b FROM k ORDER BY a"));
    q.open();
    ASSERT_EQ(q.recordCount(), kRows);
    q.last();
    EXPECT_EQ(q.asString(0), textOf(kRows - 1));
    EXPECT_EQ(q.valueAt(kPage, 1), QStringLiteral("r%1").arg(kPage + 1));
}

TEST_F(Paging, RowsDeletedSinceOpenReadAsNullUntilReopened) {
    conn.execute(QStringLiteral("DELETE FROM t WHERE i > %1").arg(kRows - 3));
    EXPECT_EQ(q.valueAt(kRows - 4, 0), textOf(kRows - 4));
    EXPECT_TRUE(q.isNullAt(kRows - 1, 0));
    q.open();
    EXPECT_EQ(q.recordCount(), kRows - 3);
}

TEST_F(Paging, AFailingReadIsRaisedAndTheQueryStaysUsable) {
    q.setSql(QStringLiteral("SELECT i, s FROM t ORDER BY i"));
    q.open();
    conn.execute(QStringLiteral("ALTER TABLE t RENAME TO gone"));
    EXPECT_THROW(q.valueAt(kRows - 1, 0), db::DatabaseError);
    EXPECT_EQ(q.valueAt(0, 0), textOf(0));  // the held first page is still there
    conn.execute(QStringLiteral("ALTER TABLE gone RENAME TO t"));
    EXPECT_EQ(q.valueAt(kRows - 1, 0), textOf(kRows - 1));
}

}  // namespace
