// Dates as the programs store them (YYYY/MM/DD, months YYYY/MM) over std::chrono calendar types,
// and today's date from an injectable clock.
#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace sys {

using Date = std::chrono::year_month_day;
using Month = std::chrono::year_month;

// Reads "YYYY/MM/DD"; a one-digit month or day ("2022/1/5") is read too. nullopt when not a valid date.
std::optional<Date> parseDate(const QString& text);
// Like parseDate, but raises ConversionError naming the text.
Date toDate(const QString& text);
// Writes the fixed form "YYYY/MM/DD".
QString formatDate(Date d);

// Reads "YYYY/MM" (one-digit month too). nullopt when not a valid month.
std::optional<Month> parseMonth(const QString& text);
// Writes "YYYY/MM".
QString formatMonth(Month m);

// The date n days later (earlier for negative n).
Date addDays(Date d, int n);
// The date n months later, keeping the day or taking the last day of the target month.
Date addMonths(Date d, int n);

// The source of today's date; tests install a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    // Today's local date.
    virtual Date today() const = 0;
};

// The clock in use: the system's local date unless a test installed another.
const Clock& clock();
// Installs c as the clock (nullptr restores the system clock); the caller keeps c alive.
void setClock(const Clock* c);
// Today's date from the clock in use.
Date today();

}  // namespace sys
