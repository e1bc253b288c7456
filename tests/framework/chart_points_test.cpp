// The points statement of the charts: spans of a day, a week from a Monday or a run of months as
// the range grows, each span's last record (latest date, then highest record number), the
// filter and its parameters, stored dates that cannot be read, and the index it is served by.
#include "framework/chart_points.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using framework::SeriesQuery;

class ChartPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.setDatabase(QStringLiteral("SQDB.DB"));
        c.open();
        c.execute(QStringLiteral("create table T (CNT Integer, KID Integer, DT nchar(10), MM nchar(7), ZG Integer);"
                                 "create index T_KID on T (KID, DT, CNT); create index T_DT on T (DT, CNT)"));
    }
    // The rows read as "date value" lines.
    QStringList read(const SeriesQuery& q) {
        QStringList out;
        for (const framework::SeriesRow& r : framework::readSeries(c, q))
            out << sys::formatDate(r.date) + QLatin1Char(' ') + r.values.join(QLatin1Char(','));
        return out;
    }

    testsupport::TempDir dir;
    db::Connection c;
};

TEST_F(ChartPointsTest, SpansGrowWithTheRange) {
    // 2022/10/03 is a Monday. Two records on 10/04 (the higher number counts, whatever the order
    // of insertion), none from 10/12 to 10/30, one in November, one in the next year, and dates
    // that cannot be read.
    c.execute(QStringLiteral(
        "insert into T (CNT, KID, DT, ZG) values (2, 1, '2022/10/04', 20), (1, 1, '2022/10/04', 10),"
        " (3, 1, '2022/10/06', 30), (4, 1, '2022/10/11', 40), (5, 1, '2022/10/31', 50), (6, 1, '2022/11/02', 60),"
        " (7, 2, '2022/10/05', 999), (8, 1, '', 1), (9, 1, NULL, 2), (10, 1, '2023/01/09', 70)"));
    struct Case {
        int maxPoints;
        QStringList rows;
    };
    const Case cases[] = {
        // 98 days: one span a day.
        {100, {"2022/10/04 20", "2022/10/06 30", "2022/10/11 40", "2022/10/31 50", "2022/11/02 60", "2023/01/09 70"}},
        // Weeks from Monday 10/03: 10/03-09, 10/10-16, 10/31-11/06, 2023/01/09-15.
        {16, {"2022/10/06 30", "2022/10/11 40", "2022/11/02 60", "2023/01/09 70"}},
        // Months: October, November, January.
        {5, {"2022/10/31 50", "2022/11/02 60", "2023/01/09 70"}},
        // Two months a span: Oct-Nov, Dec-Jan.
        {2, {"2022/11/02 60", "2023/01/09 70"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.maxPoints);
        EXPECT_EQ(read({.table = "T", .filter = "KID = :p0", .params = {"1"}, .columns = {"ZG"}, .maxPoints = cs.maxPoints}),
                  cs.rows);
    }
}

TEST_F(ChartPointsTest, MonthsOneRecordAndNone) {
    c.execute(QStringLiteral("insert into T (CNT, KID, MM, ZG) values (1, 1, '2022/06', 1), (2, 1, '2022/08', 2),"
                             " (3, 1, '2022/08', 3), (4, 3, '2022/07', 4)"));
    struct Case {
        const char* kid;
        QStringList rows;
    };
    const Case cases[] = {
        {"1", {"2022/06/01 1", "2022/08/01 3"}},  // the gap of July stays a gap
        {"3", {"2022/07/01 4"}},
        {"5", {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.kid);
        EXPECT_EQ(read({.table = "T", .dateColumn = "MM", .months = true, .filter = "KID = :p0", .params = {cs.kid},
                        .columns = {"ZG"}}),
                  cs.rows);
    }
}

TEST_F(ChartPointsTest, TheStatementReadsThroughTheIndex) {
    // A scan of the table would make the chart's cost grow with it.
    for (const SeriesQuery& q : {SeriesQuery{.table = "T", .filter = "KID = :p0", .params = {"1"}, .columns = {"ZG"}},
                                 SeriesQuery{.table = "T", .columns = {"ZG"}}}) {
        db::Statement plan = c.prepare(QStringLiteral("explain query plan ") + framework::seriesSql(q));
        if (!q.filter.isEmpty()) plan.bind(QStringLiteral(":p0"), db::Value::of(QStringLiteral("1")));
        QStringList steps;
        while (plan.next()) steps << QString::fromUtf8(plan.text(3).data(), qsizetype(plan.text(3).size()));
        for (const QString& s : steps)
            EXPECT_FALSE(s.startsWith(QStringLiteral("SCAN T")) || s.startsWith(QStringLiteral("SCAN t"))) << s.toStdString();
        EXPECT_TRUE(steps.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX T_"))) << steps.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
