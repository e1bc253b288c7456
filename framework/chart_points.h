// The points of a chart read from a record table with one statement whose cost does not grow with
// the table: the dates between the first and the last record are cut into at most a given number
// of spans (a day, a week or a run of months, wider as the range grows), and each span gives the
// values of its last record (the latest date, then the highest record number), found through an
// index on the filter's columns, the date and the record number.
#pragma once

#include "platform/db/database.h"
#include "platform/sys/dates.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace framework {

struct SeriesQuery {
    QString table = {};
    QString dateColumn = QStringLiteral("DT");
    bool months = false;    // the date column holds months (YYYY/MM) instead of dates (YYYY/MM/DD)
    QString filter = {};    // conditions on the rows (":p0" ... bound from params); empty for all
    QStringList params = {};
    QString orderColumn = QStringLiteral("CNT");  // among the records of one date, the highest is the last
    QStringList columns = {};  // what each span gives of its last record
    int maxPoints = 1500;   // spans at most (a day each while the range has no more days)
};

// One span's last record: its date (a month's first day for months) and its columns' texts (NULL
// as the empty text).
struct SeriesRow {
    sys::Date date;
    QStringList values;
};

// The one statement that reads the points of q.
QString seriesSql(const SeriesQuery& q);
// Runs seriesSql(q) on c; rows in date order. Records whose date cannot be read are left out.
// Raises DatabaseError.
std::vector<SeriesRow> readSeries(db::Connection& c, const SeriesQuery& q);
// The points of several series read together by one statement (the parts give the same number of
// columns; every part's params are bound by name): one list of rows a part, each in date order.
std::vector<std::vector<SeriesRow>> readSeries(db::Connection& c, const std::vector<SeriesQuery>& parts);

// A stored value as a number: an integer or a real, or a text that reads as a decimal number;
// nothing for NULL, the empty text and any other text.
std::optional<double> numberOf(const QString& text);

// Days from 1970/01/01 to d, the x of a date on a chart's time axis.
double chartDay(sys::Date d);

}  // namespace framework
