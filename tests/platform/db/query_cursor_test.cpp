// Tests of the Query cursor over results of 0, 1, 2 and 5 rows: the classic dataset rules for
// open, next, prior, first, last, recNo and locate, and the listeners told of each move.
#include "db_test_support.h"

#include <string>

namespace {

// A Query over a table of rows 1..n (column i) and the texts 'r1'..'rn' (column s).
struct Rows : dbtest::OpenDatabase {
    // The connection belongs to the base class, so it already exists when q is bound to it. With n
    // = 0 the loop adds nothing and q still opens, on a result with two columns and no row.
    explicit Rows(int n) : q(conn) {
        conn.execute(QStringLiteral("CREATE TABLE t (i INTEGER, s TEXT)"));
        // arg replaces both places of %1 with the same number, so i = 3 inserts (3, 'r3').
        for (int i = 1; i <= n; ++i)
            conn.execute(QStringLiteral("INSERT INTO t VALUES (%1, 'r%1')").arg(i));
        // The order is what ties position to value: the row at recNo k holds i = k + 1, and the
        // checks below rely on it.
        q.setSql(QStringLiteral("SELECT i, s FROM t ORDER BY i"));
        q.open();
    }
    // Being a member of the derived struct, it is destroyed before the connection in the base.
    db::Query q;
};

// Applies ops to q: n next, p prior, f first, l last, a digit setRecNo(digit), N setRecNo(99),
// Z setRecNo(-5).
void apply(db::Query& q, const std::string& ops) {
    for (char op : ops) {
        switch (op) {
        case 'n': q.next(); break;
        case 'p': q.prior(); break;
        case 'f': q.first(); break;
        case 'l': q.last(); break;
        // Past the end of every size used here, so it shows the clamp to the last row: recNo 4 of
        // 5 rows.
        case 'N': q.setRecNo(99); break;
        case 'Z': q.setRecNo(-5); break;
        // Any character without a case of its own lands here, so ops may hold only the letters
        // above and digits; '2' gives setRecNo(2).
        default: q.setRecNo(op - '0'); break;
        }
    }
}

// Moves from the open state of a result of `rows` rows, and where the cursor must end.
struct CursorCase {
    int rows;
    const char* ops;
    // Counted from zero, and -1 when the result has no row.
    int recNo;
    // Not the same as standing on the first row: open, first and a prior that finds no earlier row
    // set it, while setRecNo(0) leaves it false.
    bool bof;
    // Set by last or by a next that finds no further row, not by reaching the last row: with 2
    // rows "n" gives recNo 1 and false, "nn" the same recNo and true.
    bool eof;
};

// Names the case in gtest output.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.rows << " rows, ops \"" << c.ops << '"'; }

// Trace of "lnnp" on 5 rows: last goes to 4 with eof set, both next calls stay there, and prior
// goes to 3 and clears eof. Running past an end any number of times is thus undone by one step
// back.
const CursorCase cursorCases[] = {
    // rows  ops         recNo  bof    eof
    {0, "", -1, true, true},
    {0, "n", -1, true, true},
    {0, "p", -1, true, true},
    {0, "f", -1, true, true},
    {0, "l", -1, true, true},
    {0, "0", -1, true, true},
    {0, "N", -1, true, true},
    {0, "nnpp", -1, true, true},

    {1, "", 0, true, false},
    {1, "n", 0, false, true},
    {1, "nn", 0, false, true},
    {1, "np", 0, true, false},
    {1, "p", 0, true, false},
    {1, "l", 0, false, true},
    {1, "lp", 0, true, false},
    {1, "lf", 0, true, false},
    {1, "0", 0, false, false},
    {1, "0n", 0, false, true},
    {1, "0p", 0, true, false},
    {1, "N", 0, false, false},

    {2, "", 0, true, false},
    {2, "n", 1, false, false},
    {2, "nn", 1, false, true},
    {2, "nnn", 1, false, true},
    {2, "nnp", 0, false, false},
    {2, "nnpp", 0, true, false},
    {2, "p", 0, true, false},
    {2, "l", 1, false, true},
    {2, "lp", 0, false, false},
    {2, "lpp", 0, true, false},
    {2, "lf", 0, true, false},
    {2, "1", 1, false, false},
    {2, "1n", 1, false, true},
    {2, "Z", 0, false, false},
    {2, "N", 1, false, false},

    {5, "", 0, true, false},
    {5, "n", 1, false, false},
    {5, "nnnn", 4, false, false},
    {5, "nnnnn", 4, false, true},
    {5, "nnnnnnn", 4, false, true},
    {5, "nnnnnp", 3, false, false},
    {5, "l", 4, false, true},
    {5, "lpppp", 0, false, false},
    {5, "lppppp", 0, true, false},
    {5, "lpppppp", 0, true, false},
    {5, "lf", 0, true, false},
    {5, "fl", 4, false, true},
    {5, "2", 2, false, false},
    {5, "2n", 3, false, false},
    {5, "2p", 1, false, false},
    {5, "N", 4, false, false},
    {5, "Nn", 4, false, true},
    {5, "Z", 0, false, false},
    {5, "Zp", 0, true, false},
    {5, "lnnp", 3, false, false},
};

class Cursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(Cursor, EndsWhereTheRulesSay) {
    const CursorCase& c = GetParam();
    Rows r(c.rows);
    apply(r.q, c.ops);
    EXPECT_EQ(r.q.recordCount(), c.rows);
    EXPECT_EQ(r.q.recNo(), c.recNo);
    EXPECT_EQ(r.q.bof(), c.bof);
    EXPECT_EQ(r.q.eof(), c.eof);
    // An empty result has no current value and reading one throws. Elsewhere this shows that the
    // values follow the cursor, not just its number.
    if (c.rows > 0) {
        EXPECT_EQ(r.q.asInteger(0), c.recNo + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Cursor, ::testing::ValuesIn(cursorCases), [](const auto& p) {
    std::string ops = p.param.ops;
    // Gives names such as rows5_lnnp; the empty ops become "open" so that the name does not end in
    // a bare underscore.
    return "rows" + std::to_string(p.param.rows) + "_" + (ops.empty() ? "open" : ops);
});

// The row counts every whole-result check runs over.
class EachSize : public ::testing::TestWithParam<int> {};

TEST_P(EachSize, ForwardLoopVisitsEveryRowOnce) {
    Rows r(GetParam());
    QStringList seen;
    // Ends because next on the last row keeps the row but sets eof; with no rows eof is already
    // true and the body is skipped.
    for (r.q.first(); !r.q.eof(); r.q.next()) seen << r.q.asString(QStringLiteral("s"));
    QStringList expected;
    for (int i = 1; i <= GetParam(); ++i) expected << QStringLiteral("r%1").arg(i);
    EXPECT_EQ(seen, expected);
}

TEST_P(EachSize, BackwardLoopVisitsEveryRowOnce) {
    Rows r(GetParam());
    QStringList seen;
    // last sets eof but leaves bof false when there are rows, so even a single row is visited
    // before prior sets bof.
    for (r.q.last(); !r.q.bof(); r.q.prior()) seen << r.q.asString(QStringLiteral("s"));
    QStringList expected;
    for (int i = GetParam(); i >= 1; --i) expected << QStringLiteral("r%1").arg(i);
    EXPECT_EQ(seen, expected);
}

TEST_P(EachSize, EmptyMeansBofAndEofTogether) {
    // Includes runs longer than the largest result, such as eight next calls over 5 rows, and each
    // entry starts from a newly opened query.
    for (const char* ops : {"", "n", "p", "nnnnnnnn", "pppp", "l", "lnn", "f", "fpp", "3", "N"}) {
        Rows fresh(GetParam());
        apply(fresh.q, ops);
        EXPECT_EQ(fresh.q.bof() && fresh.q.eof(), GetParam() == 0) << "ops " << ops;
    }
}

TEST_P(EachSize, LocateFindsEveryRowAndMissesAnAbsentValue) {
    const int n = GetParam();
    Rows r(n);
    for (int i = n; i >= 1; --i) {
        r.q.last();  // from eof: a found row clears it
        // The column is named s, so "S" also checks that names match without regard to case.
        // Starting at the last row shows that the search reaches rows before the cursor.
        ASSERT_TRUE(r.q.locate(QStringLiteral("S"), QStringLiteral("r%1").arg(i)));
        EXPECT_EQ(r.q.recNo(), i - 1);
        EXPECT_FALSE(r.q.bof());
        EXPECT_FALSE(r.q.eof());
    }
    r.q.last();
    const int recNo = r.q.recNo();
    // A miss must leave the position and both flags as last() set them; bof is then true only for
    // the empty result.
    EXPECT_FALSE(r.q.locate(QStringLiteral("i"), QStringLiteral("99")));
    EXPECT_EQ(r.q.recNo(), recNo);
    EXPECT_TRUE(r.q.eof());
    EXPECT_EQ(r.q.bof(), n == 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, EachSize, ::testing::Values(0, 1, 2, 5));

TEST(Locate, ComparesTheWholeTextAndTakesTheFirstMatch) {
    dbtest::OpenDatabase d;
    // The columns have no declared type, so the text '1' and the number 10 are stored as given.
    // Two rows hold 10, and the NULL comes before the empty text.
    d.conn.execute(QStringLiteral("CREATE TABLE t (a, b); INSERT INTO t VALUES "
                                  "('1', 'x'), (10, 'y'), (NULL, 'z'), ('', 'w'), (10, 'v')"));
    db::Query q(d.conn);
    q.setSql(QStringLiteral("SELECT a, b FROM t ORDER BY rowid"));
    q.open();
    EXPECT_TRUE(q.locate(QStringLiteral("a"), QStringLiteral("10")));
    EXPECT_EQ(q.asString(1), QStringLiteral("y"));
    // Text is compared, not numbers: "01" does not find '1', and the cursor stays on y.
    EXPECT_FALSE(q.locate(QStringLiteral("a"), QStringLiteral("01")));
    EXPECT_EQ(q.asString(1), QStringLiteral("y"));
    EXPECT_TRUE(q.locate(QStringLiteral("a"), QString()));  // NULL reads as the empty text
    EXPECT_EQ(q.asString(1), QStringLiteral("z"));
    // An unknown column throws, unlike an absent value, which only returns false.
    EXPECT_THROW(q.locate(QStringLiteral("nope"), QStringLiteral("1")), db::DatabaseError);
}

TEST(ClosedQuery, HasNoRowsAndIgnoresNavigation) {
    dbtest::OpenDatabase d;
    db::Query q(d.conn);
    q.setSql(QStringLiteral("SELECT 1 AS a"));
    EXPECT_FALSE(q.active());
    for (const char* ops : {"n", "p", "f", "l", "3"}) {
        apply(q, ops);
        EXPECT_EQ(q.recordCount(), 0);
        EXPECT_EQ(q.recNo(), -1);
        EXPECT_EQ(q.fieldCount(), 0);
    }
    // Returns false instead of throwing, unlike the reads of a value below.
    EXPECT_FALSE(q.locate(QStringLiteral("a"), QStringLiteral("1")));
    // Caught by hand because EXPECT_THROW cannot look at the message and the statement the error
    // carries; FAIL covers the case where nothing is thrown.
    try {
        q.asString(0);
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("問い合わせが開いていません"));
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT 1 AS a"));
    }
    EXPECT_THROW(q.asInteger(0), db::DatabaseError);
    EXPECT_THROW(q.isNull(0), db::DatabaseError);
    q.open();
    q.close();
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(q.recNo(), -1);
    // Closing a closed query must be harmless.
    q.close();
}

TEST(EmptyQuery, HasNoCurrentValue) {
    Rows r(0);
    EXPECT_TRUE(r.q.active());
    // The columns are known from the open statement even without a row; only reading a value
    // fails.
    EXPECT_EQ(r.q.fieldCount(), 2);
    EXPECT_THROW(r.q.asString(0), db::DatabaseError);
}

TEST(Listeners, AreToldOfLayoutAndCursorChanges) {
    Rows r(3);
    int layout = 0;
    int cursor = 0;
    const int layoutId = r.q.addLayoutListener([&] { ++layout; });
    const int cursorId = r.q.addCursorListener([&] { ++cursor; });
    // removeListener takes an id of either kind, so the two kinds must not share numbers.
    EXPECT_NE(layoutId, cursorId);

    r.q.open();  // reopening closes the old result first
    // Only a lower bound, as closing the old result and opening the new one may each tell the
    // listener.
    EXPECT_GE(layout, 1);
    EXPECT_EQ(cursor, 1);
    layout = cursor = 0;

    apply(r.q, "nplf1");
    EXPECT_TRUE(r.q.locate(QStringLiteral("i"), QStringLiteral("2")));
    EXPECT_FALSE(r.q.locate(QStringLiteral("i"), QStringLiteral("9")));
    // Five moves and the locate that succeeds make 6; the failed locate tells nobody. That locate
    // finds i = 2 at recNo 1, where the cursor already stands after '1', and is still told.
    EXPECT_EQ(cursor, 6);
    EXPECT_EQ(layout, 0);

    r.q.close();
    EXPECT_EQ(layout, 1);
    r.q.close();
    // The second close changes nothing, so the count stays at 1.
    EXPECT_EQ(layout, 1);
    apply(r.q, "nplf1");
    EXPECT_EQ(cursor, 6);

    r.q.removeListener(layoutId);
    r.q.removeListener(cursorId);
    r.q.open();
    r.q.next();
    EXPECT_EQ(layout, 1);
    EXPECT_EQ(cursor, 6);
}

TEST(Listeners, MayRemoveListenersWhileBeingNotified) {
    Rows r(3);
    int calls = 0;
    int second = 0;
    // The lambda holds first by reference and runs only at the first move, when the id has long
    // been assigned.
    int first = r.q.addCursorListener([&] {
        ++calls;
        r.q.removeListener(first);
        r.q.removeListener(second);
    });
    second = r.q.addCursorListener([&] { ++calls; });
    r.q.next();
    // The second listener was removed before its turn in the same round, so it must not be called;
    // a count of 2 would mean it still was.
    EXPECT_EQ(calls, 1);
    r.q.next();
    EXPECT_EQ(calls, 1);
}

TEST(Listeners, SetSqlClosesTheQuery) {
    Rows r(2);
    int layout = 0;
    r.q.addLayoutListener([&] { ++layout; });
    r.q.setSql(QStringLiteral("SELECT 1"));
    EXPECT_FALSE(r.q.active());
    // Setting the text closes the open result, which is the one layout change; the new statement
    // is stored but not opened.
    EXPECT_EQ(layout, 1);
    EXPECT_EQ(r.q.sql(), QStringLiteral("SELECT 1"));
}

}  // namespace
