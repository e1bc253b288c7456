// The points of the charts: one value a date as the program's own figures take it (a balance from
// the entry with the highest number up to the date, a month's row as the header finds it, a
// date's last reading), compared with the values worked out here from the records; the extent
// of the plausible dates; values that are not numbers; the M4 aggregation against the line of all
// points; and the index the statements are served by.
#include "framework/chart_aggregate.h"
#include "framework/chart_points.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using framework::Pick;
using framework::SeriesQuery;

// Checks the chart readers against a small database table and the point reduction against plain
// vectors. Lists of Record go through ChartPointsTest::fill into table T, read() runs readSeries
// and writes its rows as "date value" strings, and expected() works out the same strings from the
// list without SQL, so the two can be compared. fill() empties the table first, so it must come
// before the read it serves. The m4 tests use no database: expectExtremesKept() cuts the line into
// spans itself and compares what was kept, span by span.
struct Record {
    int cnt;
    int kid;
    const char* date;  // a date, or a month for the month cases
    // Put unquoted into the insert statement, so it has to be a number as SQL writes it, such as
    // -20.
    const char* zg;
};

// A text that is no full date is taken as a month and becomes its first day: 2022/08 gives
// 2022/08/01. The text must be one of the two. fill() stores dates without coming here, so a test
// can store an empty one.
sys::Date dateOf(const char* text) {
    const QString t = QString::fromUtf8(text);
    if (const std::optional<sys::Date> d = sys::parseDate(t)) return *d;
    const std::optional<sys::Month> m = sys::parseMonth(t);
    return m->year() / m->month() / 1;
}

// The rows a pick should give, worked out from the records one date at a time.
QStringList expected(const std::vector<Record>& records, int kid, Pick pick, const char* from, const char* to,
                     const char* holdTo) {
    const auto day = [](const char* t) { return std::chrono::sys_days(dateOf(t)); };
    // The dates with a record of this kid, ascending. Two records of one date give one entry, as
    // 2022/12/31 does in the boundaries below.
    std::map<std::chrono::sys_days, QString> dates;
    for (const Record& r : records)
        if (r.kid == kid) dates.emplace(day(r.date), QString::fromUtf8(r.date));
    QStringList out;
    // With upTo the search covers the records up to d, otherwise those dated d itself. For the
    // back-dated entries a balance at 10/05 looks at numbers 1, 2 and 3 and takes 3, so it is 500
    // although the record of 10/05 says 700.
    auto valueAt = [&](std::chrono::sys_days d, bool upTo) -> std::optional<QString> {
        const Record* best = nullptr;
        for (const Record& r : records) {
            if (r.kid != kid || (upTo ? day(r.date) > d : day(r.date) != d)) continue;
            const bool better = !best || (pick == Pick::First ? r.cnt < best->cnt : r.cnt > best->cnt);
            if (better) best = &r;
        }
        if (!best) return std::nullopt;
        return QString::fromUtf8(best->zg);
    };
    const bool balance = pick == Pick::Balance;
    const auto lo = day(from), hi = day(to);
    // A balance goes on between entries, so a span that starts on a date without one opens with
    // the carried value: from 10/02 the first row is 10/02 1000. When lo has an entry, the loop
    // below gives its row, and adding one here would double it.
    if (balance && !dates.count(lo))
        if (const std::optional<QString> v = valueAt(lo, true)) out << sys::formatDate(sys::Date(lo)) + QLatin1Char(' ') + *v;
    std::chrono::sys_days lastShown = lo;
    for (const auto& [d, text] : dates) {
        if (d < lo || d > hi) continue;
        // d comes from the map, so a record of that date exists and the optional holds a value.
        out << sys::formatDate(sys::Date(d)) + QLatin1Char(' ') + *valueAt(d, balance);
        lastShown = d;
    }
    if (balance && holdTo) {
        // The last balance is held to holdTo but not past the span: a span to 10/04 with holdTo
        // 10/05 ends in 10/04 500.
        const auto end = std::min(day(holdTo), hi);
        // Keeps a date from being shown twice: in the one-day span 2023/01/15 end equals lastShown
        // and the carried row stays alone. An empty account gets past this test but has no value
        // to add.
        if (end > lastShown || out.isEmpty())
            if (const std::optional<QString> v = valueAt(end, true)) out << sys::formatDate(sys::Date(end)) + QLatin1Char(' ') + *v;
    }
    return out;
}

class ChartPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.setDatabase(QStringLiteral("SQDB.DB"));
        c.open();
        // The index names share the prefix T_, which TheStatementsReadThroughTheIndex looks for in
        // the query plans.
        c.execute(QStringLiteral("create table T (CNT Integer, KID Integer, DT nchar(10), MM nchar(7), ZG Integer);"
                                 "create index T_CNT on T (CNT); create index T_KID on T (KID, CNT);"
                                 "create index T_KID_DT on T (KID, DT, CNT); create index T_KID_MM on T (KID, MM, CNT);"
                                 "create index T_DT on T (DT, CNT)"));
    }
    void fill(const std::vector<Record>& records, bool months) {
        // Several cases run in one test, so the records of the case before must go.
        c.execute(QStringLiteral("delete from T"));
        for (const Record& r : records)
            c.execute(QStringLiteral("insert into T (CNT, KID, %1, ZG) values (%2, %3, '%4', %5)")
                          .arg(months ? QStringLiteral("MM") : QStringLiteral("DT"))
                          .arg(r.cnt)
                          .arg(r.kid)
                          .arg(QString::fromUtf8(r.date), QString::fromUtf8(r.zg)));
    }
    // Gives rows in the form expected() uses, such as 2022/10/01 1000. A null holdTo means that no
    // hold date is passed on.
    QStringList read(const SeriesQuery& q, const char* from, const char* to, const char* holdTo) {
        QStringList out;
        const std::optional<sys::Date> hold = holdTo ? std::optional(dateOf(holdTo)) : std::nullopt;
        for (const framework::SeriesRow& r : framework::readSeries(c, q, {dateOf(from), dateOf(to)}, hold))
            out << sys::formatDate(r.date) + QLatin1Char(' ') + r.values.join(QLatin1Char(','));
        return out;
    }

    // Members are destroyed in reverse order, so the connection is gone before dir is; keep c
    // after it.
    testsupport::TempDir dir;
    testsupport::FixedClock clock{std::chrono::year(2026) / 12 / 17};
    db::Connection c;
};

TEST_F(ChartPointsTest, EachPickAgreesWithTheRecords) {
    // Entries registered 10/01 +1,000 (1,000), 10/05 -300 (700), then back-dated 10/03 -200 (500).
    const std::vector<Record> backDated = {{1, 1, "2022/10/01", "1000"}, {2, 1, "2022/10/05", "700"}, {3, 1, "2022/10/03", "500"}};
    // Two entries a date in either order of numbers, a month and a year boundary, negative
    // balances, another account in between.
    const std::vector<Record> boundaries = {{5, 1, "2022/12/31", "-20"}, {4, 1, "2022/12/31", "-10"},
                                            {6, 2, "2023/01/01", "999"}, {7, 1, "2023/01/01", "80"},
                                            {8, 1, "2023/01/31", "-4000"}, {9, 1, "2023/02/01", "1000"}};
    struct Case {
        const char* name;
        const std::vector<Record>* records;
        int kid;
        Pick pick;
        const char* from;
        const char* to;
        const char* holdTo;
        QStringList rows;  // also worked out by expected(), which must agree
    };
    const std::vector<Record> none;
    // The pick decides between the same records: on 10/05 Balance gives 500, from number 3 with
    // its earlier date, while Last gives 700, from the record of that date. On 12/31 Balance takes
    // number 5 (-20) and First number 4 (-10), whatever their order in the list.
    const Case cases[] = {
        {"back-dated entry: the highest number counts", &backDated, 1, Pick::Balance, "2022/10/01", "2022/10/31",
         "2022/10/05", {"2022/10/01 1000", "2022/10/03 500", "2022/10/05 500"}},
        {"the span starts after the first entry: its balance is carried", &backDated, 1, Pick::Balance, "2022/10/02",
         "2022/10/04", "2022/10/05", {"2022/10/02 1000", "2022/10/03 500", "2022/10/04 500"}},
        {"the span ends before the back-dated entry's date", &backDated, 1, Pick::Balance, "2022/10/01", "2022/10/02",
         "2022/10/05", {"2022/10/01 1000", "2022/10/02 1000"}},
        {"last reading of a date", &backDated, 1, Pick::Last, "2022/10/01", "2022/10/31", nullptr,
         {"2022/10/01 1000", "2022/10/03 500", "2022/10/05 700"}},
        {"an empty account", &backDated, 7, Pick::Balance, "2022/10/01", "2022/10/31", "2022/10/31", {}},
        {"no records at all", &none, 1, Pick::Balance, "2022/10/01", "2022/10/31", nullptr, {}},
        {"two entries a date, across month and year, negative", &boundaries, 1, Pick::Balance, "2022/12/01",
         "2023/02/28", "2023/02/01",
         {"2022/12/31 -20", "2023/01/01 80", "2023/01/31 -4000", "2023/02/01 1000"}},
        {"the first record of a date", &boundaries, 1, Pick::First, "2022/12/01", "2023/02/28", nullptr,
         {"2022/12/31 -10", "2023/01/01 80", "2023/01/31 -4000", "2023/02/01 1000"}},
        {"a span of one day inside a step", &boundaries, 1, Pick::Balance, "2023/01/15", "2023/01/15", "2023/02/01",
         {"2023/01/15 80"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        fill(*cs.records, false);
        const SeriesQuery q{.table = "T", .filter = "KID = :p0", .params = {QString::number(cs.kid)}, .columns = {"ZG"}, .pick = cs.pick};
        EXPECT_EQ(read(q, cs.from, cs.to, cs.holdTo), cs.rows);
        EXPECT_EQ(expected(*cs.records, cs.kid, cs.pick, cs.from, cs.to, cs.holdTo), cs.rows);
    }
}

// Number 3 is stored before number 2 for the same month, so a read in the order stored would give
// 3 instead of 2.
TEST_F(ChartPointsTest, MonthsTakeTheRowTheHeaderTakes) {
    // Two rows for 2022/08: a lookup by the month in record order finds the lower number.
    const std::vector<Record> records = {{1, 1, "2022/06", "1"}, {3, 1, "2022/08", "3"}, {2, 1, "2022/08", "2"},
                                         {4, 3, "2022/07", "4"}, {5, 1, "2023/01", "5"}};
    fill(records, true);
    const SeriesQuery q{.table = "T", .dateColumn = "MM", .months = true, .filter = "KID = :p0", .params = {"1"},
                        .columns = {"ZG"}, .pick = Pick::First};
    EXPECT_EQ(read(q, "2022/01/01", "2023/12/31", nullptr),
              (QStringList{"2022/06/01 1", "2022/08/01 2", "2023/01/01 5"}));
    // The span starts on the last day of August, yet the row dated 2022/08/01 belongs to it,
    // because months count whole. expected() compares days and would drop that row, so it is not
    // used here.
    EXPECT_EQ(read(q, "2022/08/31", "2022/12/31", nullptr), QStringList{"2022/08/01 2"});
    EXPECT_EQ(expected(records, 1, Pick::First, "2022/01", "2023/12", nullptr),
              (QStringList{"2022/06/01 1", "2022/08/01 2", "2023/01/01 5"}));
}

TEST_F(ChartPointsTest, TheExtentLeavesOutImplausibleDates) {
    // Kid 1 has two dates to keep, two far outside and one empty; kid 2 has a single later date
    // for the joined extent.
    fill({{1, 1, "2022/10/05", "1"}, {2, 1, "2026/12/01", "2"}, {3, 1, "9999/12/31", "3"}, {4, 1, "0001/01/01", "4"},
          {5, 1, "", "5"}, {6, 2, "2030/01/01", "6"}},
         false);
    const framework::SeriesExtent e = framework::readExtent(c, {.table = "T", .filter = "KID = :p0", .params = {"1"}});
    ASSERT_TRUE(e.range);
    EXPECT_EQ(sys::formatDate(e.range->first), QStringLiteral("2022/10/05"));
    EXPECT_EQ(sys::formatDate(e.range->last), QStringLiteral("2026/12/01"));
    EXPECT_EQ(e.outside, 2);  // 9999/12/31 and 0001/01/01; the empty date is no date
    EXPECT_FALSE(framework::readExtent(c, {.table = "T", .filter = "KID = :p0", .params = {"5"}}).range);
    // The joined extent must take its end from kid 2 and keep the count of 2 from kid 1.
    const framework::SeriesExtent both =
        framework::joinExtents({e, framework::readExtent(c, {.table = "T", .filter = "KID = :p0", .params = {"2"}})});
    EXPECT_EQ(sys::formatDate(both.range->last), QStringLiteral("2030/01/01"));
    EXPECT_EQ(both.outside, 2);
}

// numberOf takes plain decimals, with spaces around them, a sign or a bare point at either end. It
// refuses exponents even where the value is finite, so 1E3 is no number here.
TEST_F(ChartPointsTest, ValuesThatAreNotNumbersAreCountedAndLeftOut) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {{"12", 12},        {"-3.5", -3.5}, {" 7 ", 7},        {"+.5", 0.5},         {"21.", 21},
                          {"inf", {}},       {"-inf", {}},   {"nan", {}},       {"1e308", {}},        {"1E3", {}},
                          {"1,000", {}},     {"", {}},       {"abc", {}},       {"0x10", {}},         {"--1", {}}};
    for (const Case& cs : cases) EXPECT_EQ(framework::numberOf(QString::fromUtf8(cs.text)), cs.value) << cs.text;
    // Of the five readings 21.5 and -1 become points, inf and 1e308 count as skipped, and the
    // empty one is neither.
    const std::vector<framework::SeriesRow> rows = {{dateOf("2022/10/01"), {"21.5"}}, {dateOf("2022/10/02"), {"inf"}},
                                                    {dateOf("2022/10/03"), {""}},     {dateOf("2022/10/04"), {"1e308"}},
                                                    {dateOf("2022/10/05"), {"-1"}}};
    const framework::ColumnPoints p = framework::columnPoints(rows, 0, framework::chartDay);
    EXPECT_EQ(p.skipped, 2);  // the empty reading is no fault
    ASSERT_EQ(p.points.size(), 2u);
    // The x comes from the row's date, so the second point stands at 10/05 although three rows
    // before it were left out.
    EXPECT_EQ(p.points[1], QPointF(framework::chartDay(dateOf("2022/10/05")), -1));
}

TEST_F(ChartPointsTest, TheStatementsReadThroughTheIndex) {
    // A scan of the whole table would make a chart's cost grow with the records it does not show.
    for (const Pick pick : {Pick::Last, Pick::First, Pick::Balance})
        for (const SeriesQuery& q : {SeriesQuery{.table = "T", .filter = "KID = :p0", .params = {"1"}, .columns = {"ZG"}, .pick = pick},
                                     SeriesQuery{.table = "T", .columns = {"ZG"}, .pick = pick}}) {
            {
                const QString sql = framework::seriesSql(q);
                // With this prefix SQLite returns the steps of its plan instead of the rows, so
                // table T can stay empty here.
                db::Statement plan = c.prepare(QStringLiteral("explain query plan ") + sql);
                // Which parameters occur depends on the query, so a name is bound when the text
                // has it.
                for (const char* name : {":p0", ":lo", ":hi"})
                    if (sql.contains(QString::fromUtf8(name))) plan.bind(QString::fromUtf8(name), db::Value::of(QStringLiteral("1")));
                // Column 3 of a plan row holds the description of the step.
                QStringList steps;
                while (plan.next()) steps << QString::fromUtf8(plan.text(3).data(), qsizetype(plan.text(3).size()));
                // The whole step is compared, so SCAN T USING INDEX T_DT would pass while a bare
                // SCAN T fails.
                for (const QString& s : steps) EXPECT_NE(s.trimmed(), QStringLiteral("SCAN T")) << sql.toStdString();
                EXPECT_TRUE(steps.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX T_"))) << steps.join(QLatin1Char('\n')).toStdString();
            }
        }
}

// The line of all points, cut as m4 cuts it: of every span, its lowest and highest value and
// its first and last point must be among the kept points.
void expectExtremesKept(const std::vector<QPointF>& line, double from, double to, int spans) {
    const std::vector<QPointF> kept = framework::m4(line, from, to, spans);
    EXPECT_LE(kept.size(), std::size_t(spans) * 4);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    std::map<int, std::vector<QPointF>> all, got;
    // An x equal to the end would fall past the last span, so it is clamped. From 0 to 1999 with
    // 10 spans, 199 lands in span 0, 200 in span 1, and 1999 gives 10 and is moved to 9.
    const auto spanOf = [&](double x) { return std::clamp(int(std::floor((x - from) / (to - from) * spans)), 0, spans - 1); };
    for (const QPointF& p : line) all[spanOf(p.x())].push_back(p);
    for (const QPointF& p : kept) got[spanOf(p.x())].push_back(p);
    const auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
    for (const auto& [span, points] : all) {
        SCOPED_TRACE(span);
        // operator[] makes an empty list for a span where nothing was kept; the assertion after it
        // catches that before front() is called.
        const std::vector<QPointF>& k = got[span];
        ASSERT_FALSE(k.empty());
        EXPECT_EQ(k.front(), points.front());
        EXPECT_EQ(k.back(), points.back());
        // Compares heights alone, since several points may share the lowest value and it is open
        // which of them is kept.
        EXPECT_EQ(std::min_element(k.begin(), k.end(), byY)->y(), std::min_element(points.begin(), points.end(), byY)->y());
        EXPECT_EQ(std::max_element(k.begin(), k.end(), byY)->y(), std::max_element(points.begin(), points.end(), byY)->y());
        for (const QPointF& p : k) EXPECT_NE(std::find(points.begin(), points.end(), p), points.end());
    }
}

TEST(ChartAggregateTest, EveryPeakAndDipIsKept) {
    // 2,000 days of weather: a low of -20 every Wednesday, a high of 35 every Thursday, 0 and 10
    // otherwise (1970/01/01, day 0, was a Thursday); a cash book falling to -4,000 every Wednesday.
    std::vector<QPointF> low, high, cash, noise;
    for (int d = 0; d < 2000; ++d) {
        low.emplace_back(d, d % 7 == 6 ? -20 : 0);
        high.emplace_back(d, d % 7 == 0 ? 35 : 10);
        cash.emplace_back(d, d % 7 == 6 ? -4000 : 1000);
    }
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves 0 to 65535, so the values run from -1000 to 1000. Steps of 0.37 try x
        // values other than whole days.
        noise.emplace_back(i * 0.37, double(int(seed >> 16) % 2001 - 1000));
    }
    // From about 200 days a span down to about 4, where a span holds no more points than may be
    // kept.
    for (int spans : {10, 100, 333, 500}) {
        SCOPED_TRACE(spans);
        expectExtremesKept(low, 0, 1999, spans);
        expectExtremesKept(high, 0, 1999, spans);
        expectExtremesKept(cash, 0, 1999, spans);
        expectExtremesKept(noise, 0, 4999 * 0.37, spans);
    }
    // Every Wednesday's dip survives in a line of 100 spans: no span of 20 days lacks one.
    const std::vector<QPointF> kept = framework::m4(cash, 0, 1999, 100);
    // A span of about 20 days holds two or three Wednesdays of the same depth. One of them is
    // enough, which makes at least 100 dips for 100 spans.
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const QPointF& p) { return p.y() == -4000; }) >= 100, true);
    // A short line stays whole.
    const std::vector<QPointF> shortLine(low.begin(), low.begin() + 40);
    // 40 points over 10 spans are 4 a span, the most that may be kept, so none may go even though
    // many share the value 0.
    EXPECT_EQ(framework::m4(shortLine, 0, 39, 10), shortLine);
}

}  // namespace
