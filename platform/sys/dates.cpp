// Dates in the stored forms YYYY/MM/DD and YYYY/MM over std::chrono calendar types, and the
// injectable clock that gives today's local date.
#include "platform/sys/dates.h"

#include "platform/sys/messages.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace sys {

namespace {

using namespace std::chrono;

// The value of the ASCII digits text[from, to), or -1 when one of them is not an ASCII digit.
int digitsValue(const QString& text, qsizetype from, qsizetype to) {
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Reads the leading "YYYY/M" or "YYYY/MM" of text, ending at end (exclusive); nullopt otherwise.
std::optional<Month> readMonth(const QString& text, qsizetype end) {
    if (end < 6 || end > 7 || text.size() < end || text[4] != u'/') return std::nullopt;
    int y = digitsValue(text, 0, 4);
    int m = digitsValue(text, 5, end);
    if (y < 0 || m < 0) return std::nullopt;
    Month ym{year{y}, month{static_cast<unsigned>(m)}};
    if (!ym.ok()) return std::nullopt;
    return ym;
}

// The date of the system's local calendar.
class SystemClock : public Clock {
public:
    Date today() const override {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return Date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                    day{static_cast<unsigned>(local.tm_mday)}};
    }
};

const SystemClock systemClock;
std::atomic<const Clock*> installedClock{&systemClock};

QString twoDigits(unsigned v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString fourDigits(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

}  // namespace

std::optional<Date> parseDate(const QString& text) {
    qsizetype secondSlash = text.indexOf(u'/', 5);
    if (secondSlash < 0) return std::nullopt;
    std::optional<Month> ym = readMonth(text, secondSlash);
    qsizetype dayDigits = text.size() - secondSlash - 1;
    if (!ym || dayDigits < 1 || dayDigits > 2) return std::nullopt;
    int d = digitsValue(text, secondSlash + 1, text.size());
    if (d < 0) return std::nullopt;
    Date date = *ym / day{static_cast<unsigned>(d)};
    if (!date.ok()) return std::nullopt;
    return date;
}

Date toDate(const QString& text) {
    if (std::optional<Date> d = parseDate(text)) return *d;
    throw msg::notDate(text);
}

QString formatDate(Date d) {
    return fourDigits(int(d.year())) + u'/' + twoDigits(unsigned(d.month())) + u'/' +
           twoDigits(unsigned(d.day()));
}

std::optional<Month> parseMonth(const QString& text) { return readMonth(text, text.size()); }

QString formatMonth(Month m) { return fourDigits(int(m.year())) + u'/' + twoDigits(unsigned(m.month())); }

Date addDays(Date d, int n) { return Date{sys_days{d} + days{n}}; }

Date addMonths(Date d, int n) {
    Month target = Month{d.year(), d.month()} + months{n};
    day last = year_month_day_last{target.year(), month_day_last{target.month()}}.day();
    return target / std::min(d.day(), last);
}

const Clock& clock() { return *installedClock.load(); }

void setClock(const Clock* c) { installedClock.store(c ? c : &systemClock); }

Date today() { return clock().today(); }

}  // namespace sys
