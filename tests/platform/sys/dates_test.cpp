// Tests of the stored date forms, calendar steps and the injectable clock.
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "tests/platform/sys/expect_error.h"
#include "tests/support/fixed_clock.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Checks how dates and months are read, printed and stepped, then the clock behind sys::today().
// Most tests walk a table whose dates are built by ymd and compared through show, so that a
// failure prints readable dates. The clock is shared by the whole process: a FixedClock installs
// itself when constructed and gives way to the system clock when destroyed. Tests that read the
// system clock therefore rely on no fixed clock being left installed.
sys::Date ymd(int y, unsigned m, unsigned d) { return sys::Date{year{y}, month{m}, day{d}}; }

// A plain Date converts to the optional, so results of addDays and addMonths can be passed as
// well. Comparisons made through this text depend on formatDate, which has its own test below.
std::string show(const std::optional<sys::Date>& d) {
    return d ? sys::formatDate(*d).toStdString() : std::string("nullopt");
}

struct ParseCase {
    const char* text;
    std::optional<sys::Date> expected;
};

// The year needs exactly four digits, month and day one or two, with slashes between and nothing
// around them. The day must also exist: 2000 is a leap year because 400 divides it, while 1900 is
// not, being divisible by 100 but not by 400.
const ParseCase parseCases[] = {
    {"2022/01/05", ymd(2022, 1, 5)},
    {"2022/1/5", ymd(2022, 1, 5)},
    {"2022/1/15", ymd(2022, 1, 15)},
    {"2022/10/5", ymd(2022, 10, 5)},
    {"2022/12/31", ymd(2022, 12, 31)},
    {"2024/02/29", ymd(2024, 2, 29)},
    {"2000/02/29", ymd(2000, 2, 29)},
    {"0001/01/01", ymd(1, 1, 1)},
    {"9999/12/31", ymd(9999, 12, 31)},
    {"2022/13/01", std::nullopt},
    {"2022/00/10", std::nullopt},
    {"2022/02/30", std::nullopt},
    {"2023/02/29", std::nullopt},
    {"1900/02/29", std::nullopt},
    {"2022/04/31", std::nullopt},
    {"2022/01/32", std::nullopt},
    {"2022/01/00", std::nullopt},
    {"22/01/05", std::nullopt},
    {"202/01/05", std::nullopt},
    {"02022/01/05", std::nullopt},
    {"2022/001/05", std::nullopt},
    {"2022/01/005", std::nullopt},
    {"2022-01-05", std::nullopt},
    {"20220105", std::nullopt},
    {"2022/01/05x", std::nullopt},
    {"2022/01/05/", std::nullopt},
    {"2022/01/05 ", std::nullopt},
    {" 2022/01/05", std::nullopt},
    {"2022/ 1/05", std::nullopt},
    {"2022/+1/05", std::nullopt},
    {"abcd/01/05", std::nullopt},
    {"2022/01", std::nullopt},
    {"2022//05", std::nullopt},
    {"2022/1/", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"２０２２/01/05", std::nullopt},
};

TEST(Dates, ParseDate) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(show(sys::parseDate(QString::fromUtf8(c.text))), show(c.expected));
    }
}

TEST(Dates, FormatDateIsZeroPadded) {
    struct Case {
        sys::Date date;
        const char* text;
    };
    // Year 5 is padded to four digits, the only width of year that parseDate accepts.
    const Case cases[] = {
        {ymd(2022, 1, 5), "2022/01/05"},
        {ymd(2022, 12, 31), "2022/12/31"},
        {ymd(2024, 2, 29), "2024/02/29"},
        {ymd(5, 3, 9), "0005/03/09"},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::formatDate(c.date), QString::fromUtf8(c.text));
}

TEST(Dates, EveryDayOfALeapYearRoundTrips) {
    sys::Date d = ymd(2024, 1, 1);
    // 2024 has 366 days, so the passes cover 1 January to 31 December and the last step leaves d
    // on 1 January 2025.
    for (int i = 0; i < 366; ++i, d = sys::addDays(d, 1)) {
        QString text = sys::formatDate(d);
        ASSERT_EQ(sys::parseDate(text), d) << text.toStdString();
    }
    EXPECT_EQ(d, ymd(2025, 1, 1));
}

TEST(Dates, ToDateRaisesNamingTheText) {
    EXPECT_EQ(sys::toDate(QStringLiteral("2022/1/5")), ymd(2022, 1, 5));
    EXPECT_EQ(systest::messageOf<sys::ConversionError>([] { sys::toDate(QStringLiteral("2022/13/01")); }),
              QStringLiteral("2022/13/01 は日付ではありません。2022/10/11 のように年/月/日で入力してください"));
    // An empty text is named (空欄) in the message, since quoting it would show nothing.
    EXPECT_EQ(systest::messageOf<sys::Error>([] { sys::toDate(QString()); }),
              QStringLiteral("(空欄) は日付ではありません。2022/10/11 のように年/月/日で入力してください"));
}

TEST(Dates, ParseMonth) {
    struct Case {
        const char* text;
        std::optional<sys::Month> expected;
    };
    // Dividing a chrono year by a number gives a year and month. The text follows the rules of
    // parseDate without the day, so "2022/1" is read but a full date such as "2022/1/5" is
    // refused.
    const Case cases[] = {
        {"2022/01", year{2022} / 1},
        {"2022/1", year{2022} / 1},
        {"2022/12", year{2022} / 12},
        {"2022/13", std::nullopt},
        {"2022/0", std::nullopt},
        {"2022/00", std::nullopt},
        {"2022/001", std::nullopt},
        {"2022/1/5", std::nullopt},
        {"2022/", std::nullopt},
        {"2022", std::nullopt},
        {"22/01", std::nullopt},
        {"2022/01 ", std::nullopt},
        {"2022-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sys::parseMonth(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(Dates, FormatMonth) {
    EXPECT_EQ(sys::formatMonth(year{2022} / 1), QStringLiteral("2022/01"));
    EXPECT_EQ(sys::formatMonth(year{2022} / 12), QStringLiteral("2022/12"));
}

TEST(Dates, AddDays) {
    struct Case {
        sys::Date from;
        int n;
        sys::Date expected;
    };
    // The whole-year steps depend on the year crossed: 365 days lead from 1 January 2022 to the
    // next, but 366 are needed from 1 January 2024.
    const Case cases[] = {
        {ymd(2022, 3, 15), 0, ymd(2022, 3, 15)},
        {ymd(2022, 1, 31), 1, ymd(2022, 2, 1)},
        {ymd(2022, 2, 1), -1, ymd(2022, 1, 31)},
        {ymd(2022, 12, 31), 1, ymd(2023, 1, 1)},
        {ymd(2023, 1, 1), -1, ymd(2022, 12, 31)},
        {ymd(2024, 2, 28), 1, ymd(2024, 2, 29)},
        {ymd(2024, 2, 29), 1, ymd(2024, 3, 1)},
        {ymd(2024, 3, 1), -1, ymd(2024, 2, 29)},
        {ymd(2023, 2, 28), 1, ymd(2023, 3, 1)},
        {ymd(2000, 2, 28), 1, ymd(2000, 2, 29)},
        {ymd(1900, 2, 28), 1, ymd(1900, 3, 1)},
        {ymd(2022, 1, 1), 365, ymd(2023, 1, 1)},
        {ymd(2024, 1, 1), 366, ymd(2025, 1, 1)},
        {ymd(2022, 1, 1), -365, ymd(2021, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::formatDate(c.from).toStdString() + " " + std::to_string(c.n));
        EXPECT_EQ(show(sys::addDays(c.from, c.n)), show(c.expected));
    }
}

TEST(Dates, AddMonths) {
    struct Case {
        sys::Date from;
        int n;
        sys::Date expected;
    };
    // The day is kept where the target month has it and otherwise cut to that month's last day: 31
    // March 2022 less 13 months falls in February 2021 and becomes the 28th. An end of month is
    // not carried along, so 28 February plus one month is 28 March and not the 31st. Steps of more
    // than a year cross year ends: 25 months before January 2022 is December 2019.
    const Case cases[] = {
        {ymd(2022, 3, 31), -1, ymd(2022, 2, 28)},
        {ymd(2024, 3, 31), -1, ymd(2024, 2, 29)},
        {ymd(2022, 1, 31), 1, ymd(2022, 2, 28)},
        {ymd(2022, 5, 31), 1, ymd(2022, 6, 30)},
        {ymd(2022, 8, 31), 0, ymd(2022, 8, 31)},
        {ymd(2022, 1, 15), 12, ymd(2023, 1, 15)},
        {ymd(2022, 1, 15), -1, ymd(2021, 12, 15)},
        {ymd(2022, 12, 10), 1, ymd(2023, 1, 10)},
        {ymd(2022, 3, 31), -13, ymd(2021, 2, 28)},
        {ymd(2024, 2, 29), 12, ymd(2025, 2, 28)},
        {ymd(2024, 2, 29), 48, ymd(2028, 2, 29)},
        {ymd(2022, 1, 31), -25, ymd(2019, 12, 31)},
        {ymd(2022, 2, 28), 1, ymd(2022, 3, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sys::formatDate(c.from).toStdString() + " " + std::to_string(c.n));
        EXPECT_EQ(show(sys::addMonths(c.from, c.n)), show(c.expected));
    }
}

// Today's local date by Qt's own reckoning.
sys::Date qtToday() {
    QDate q = QDate::currentDate();
    return ymd(q.year(), static_cast<unsigned>(q.month()), static_cast<unsigned>(q.day()));
}

TEST(Dates, SystemClockGivesTheLocalDate) {
    // Midnight may pass between the calls, so the date is read on both sides and either one is
    // accepted.
    sys::Date before = qtToday();
    sys::Date now = sys::today();
    sys::Date after = qtToday();
    EXPECT_TRUE(now == before || now == after) << show(now);
}

TEST(Dates, FixedClockIsInstalledAndRestored) {
    // The address is kept so that the checks below can tell that the very same clock object is
    // back, not merely one that gives the same date.
    const sys::Clock* system = &sys::clock();
    {
        testsupport::FixedClock fixed(ymd(2022, 3, 31));
        EXPECT_EQ(&sys::clock(), &fixed);
        EXPECT_EQ(sys::today(), ymd(2022, 3, 31));
        // The installed clock takes a new date in place, without being installed again.
        fixed.set(ymd(2024, 2, 29));
        EXPECT_EQ(sys::today(), ymd(2024, 2, 29));
    }
    EXPECT_EQ(&sys::clock(), system);
    sys::Date before = qtToday();
    sys::Date now = sys::today();
    EXPECT_TRUE(now == before || now == qtToday()) << show(now);
}

TEST(Dates, SetClockNullRestoresTheSystemClock) {
    const sys::Clock* system = &sys::clock();
    testsupport::FixedClock fixed(ymd(2000, 1, 1));
    // A null pointer selects the system clock even while fixed is still alive.
    sys::setClock(nullptr);
    EXPECT_EQ(&sys::clock(), system);
    // setClock receives the address of a local object here, so it must not take ownership of it.
    sys::setClock(&fixed);
    EXPECT_EQ(sys::today(), ymd(2000, 1, 1));
}

}  // namespace
