// The points of a chart read from a record table: one value a date (or month) between two dates,
// read by one statement through an index on the filter's columns, the date and the record number,
// with the value of a date picked as the program's own figures pick it; and the extent of the
// records' plausible dates, which the opening span and the Home key of a chart start from.
#pragma once

#include "platform/db/database.h"
#include "platform/ui/chart_window.h"
#include "platform/sys/dates.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace framework {

// Which record gives a date's values.
enum class Pick {
    Last,     // the date's record with the highest number
    First,    // the date's record with the lowest number (the row a lookup by the month finds)
    Balance,  // the record with the highest number among all records up to the date: a balance
};

struct SeriesQuery {
    QString table = {};
    QString dateColumn = QStringLiteral("DT");
    bool months = false;    // the date column holds months (YYYY/MM) instead of dates (YYYY/MM/DD)
    QString filter = {};    // conditions on the rows (":p0" ... bound from params); empty for all
    QStringList params = {};
    QString orderColumn = QStringLiteral("CNT");  // the record number
    QStringList columns = {};  // what each date gives of its record
    Pick pick = Pick::Last;
};

// A span of dates, both ends included.
struct DateRange {
    sys::Date first;
    sys::Date last;
};

// One date's values: the date (a month's first day for months) and its record's texts (NULL as
// the empty text).
struct SeriesRow {
    sys::Date date;
    QStringList values;
};

// The dates a record may plausibly carry: 1900/01/01 to 50 years after today. A record dated
// outside (9999/12/31, a typing slip) is left out of the charts and counted.
DateRange plausibleDates();

// The dates of q's records: the first and the last within plausibleDates() (nothing without such
// a record), and how many records carry a date outside it.
struct SeriesExtent {
    std::optional<DateRange> range;
    int outside = 0;
};
// Reads the extent of q with one statement through the index. Raises DatabaseError.
SeriesExtent readExtent(db::Connection& c, const SeriesQuery& q);
// The widest range of several extents (nothing when none has one); outside adds up.
SeriesExtent joinExtents(const std::vector<SeriesExtent>& extents);

// The one statement that reads q's dates between :lo and :hi (and, for a balance, the record
// with the highest number before :lo).
QString seriesSql(const SeriesQuery& q);
// The values of every date of span that has a record of q, in date order (months: the months of
// span's dates). A balance also gives span.first the balance carried from before it when no
// record falls on that date, and the earlier of holdTo (the date of the series' last record) and
// span.last the last balance reached, so that the line reaches the end of what is known. Dates
// that cannot be read are left out.
// Raises DatabaseError.
std::vector<SeriesRow> readSeries(db::Connection& c, const SeriesQuery& q, DateRange span,
                                  std::optional<sys::Date> holdTo = std::nullopt);

// A stored value as a number: an integer, a finite real, or a text that is a plain decimal
// number (digits with an optional sign and point); nothing for anything else ("inf", "1e308").
std::optional<double> numberOf(const QString& text);

// One column of rows as chart points (x from x(date), or the row's index when x is null); values that are not numbers are left out,
// and counted in skipped unless empty (an empty value is a reading not taken, not a fault).
struct ColumnPoints {
    std::vector<QPointF> points;
    int skipped = 0;
};
ColumnPoints columnPoints(const std::vector<SeriesRow>& rows, int column, double (*x)(sys::Date));

// Sets plan's days of all records (all) and its opening span: the last `months` months of all up
// to its last day (all of it when shorter), then shows the opening span.
void setOpeningSpan(ui::ChartPlan& plan, DateRange all, int months);

// Days from 1970/01/01 to d, the x of a date on a chart's time axis.
double chartDay(sys::Date d);
// The date of a chart's x (the nearest whole day).
sys::Date dateOfDay(double x);
// The x of a month's last day, where a month-end value stands on a time axis.
double monthEndDay(sys::Date monthFirst);

}  // namespace framework
