// The points of a chart: the statement that reads one record a date between two dates through
// the index, the balance carried from the record with the highest number, the extent of the
// plausible dates, and the reading of stored values as numbers.
#include "framework/chart_points.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace framework {

namespace {

// The where clause's start: the filter and "and", or nothing.
QString whereOf(const SeriesQuery& q) {
    return q.filter.isEmpty() ? QString() : QStringLiteral("(%1) and ").arg(q.filter);
}

// A date as q stores it: the month for months.
QString storedText(const SeriesQuery& q, sys::Date d) {
    return q.months ? sys::formatMonth(d.year() / d.month()) : sys::formatDate(d);
}

std::optional<sys::Date> storedDate(const SeriesQuery& q, const QString& text) {
    if (!q.months) return sys::parseDate(text);
    if (const std::optional<sys::Month> m = sys::parseMonth(text)) return m->year() / m->month() / 1;
    return std::nullopt;
}

// Binds q's parameters and the named bounds that sql uses.
void bindAll(db::Statement& s, const QString& sql, const SeriesQuery& q, const QStringList& names,
             const QStringList& values) {
    for (qsizetype n = 0; n < q.params.size(); ++n) {
        const QString name = QStringLiteral(":p%1").arg(n);
        if (sql.contains(name)) s.bind(name, db::Value::of(q.params[n]));
    }
    for (qsizetype n = 0; n < names.size(); ++n) s.bind(names[n], db::Value::of(values[n]));
}

QString textOf(const db::Statement& s, int col) {
    const std::string_view t = s.text(col);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

}  // namespace

DateRange plausibleDates() {
    const sys::Date t = sys::today();
    return {std::chrono::year(1900) / 1 / 1, (t.year() + std::chrono::years(50)) / 12 / 31};
}

SeriesExtent readExtent(db::Connection& c, const SeriesQuery& q) {
    const QString d = q.dateColumn, t = q.table, w = whereOf(q);
    // Each end comes from one end of the index; the dates outside are two ranges of it. An empty
    // date ('' sorts before '0') is no date and not counted.
    const QString sql =
        QStringLiteral("select (select min(%1) from %2 where %3%1 between :lo and :hi), "
                       "(select max(%1) from %2 where %3%1 between :lo and :hi), "
                       "(select count(*) from %2 where %3%1 >= '0' and %1 < :lo) + "
                       "(select count(*) from %2 where %3%1 > :hi)")
            .arg(d, t, w);
    db::Statement s = c.prepare(sql);
    const DateRange p = plausibleDates();
    bindAll(s, sql, q, {QStringLiteral(":lo"), QStringLiteral(":hi")}, {storedText(q, p.first), storedText(q, p.last)});
    SeriesExtent out;
    if (!s.next()) return out;
    out.outside = int(textOf(s, 2).toLongLong());
    const std::optional<sys::Date> first = storedDate(q, textOf(s, 0));
    std::optional<sys::Date> last = storedDate(q, textOf(s, 1));
    if (last && q.months) last = last->year() / last->month() / std::chrono::last;
    if (first && last) out.range = DateRange{*first, *last};
    while (s.next()) {
    }
    return out;
}

SeriesExtent joinExtents(const std::vector<SeriesExtent>& extents) {
    SeriesExtent out;
    for (const SeriesExtent& e : extents) {
        out.outside += e.outside;
        if (!e.range) continue;
        if (!out.range) {
            out.range = e.range;
            continue;
        }
        out.range->first = std::min(std::chrono::sys_days(out.range->first), std::chrono::sys_days(e.range->first));
        out.range->last = std::max(std::chrono::sys_days(out.range->last), std::chrono::sys_days(e.range->last));
    }
    return out;
}

QString seriesSql(const SeriesQuery& q) {
    const QString d = q.dateColumn, t = q.table, w = whereOf(q), n = q.orderColumn;
    QStringList picked;
    for (const QString& col : q.columns) picked << col;
    const QString cols = picked.isEmpty() ? QString() : QStringLiteral(", ") + picked.join(QStringLiteral(", "));
    // One row a date: the values of its record with the lowest or highest number (SQLite takes
    // the bare columns from the row that gives the min or max).
    const QString perDate = QStringLiteral("select 0, %1, %2(%3)%4 from %5 where %6%1 between :lo and :hi group by %1")
                                .arg(d, q.pick == Pick::First ? QStringLiteral("min") : QStringLiteral("max"), n, cols, t, w);
    if (q.pick != Pick::Balance) return perDate;
    // The record a balance carries into the span: the highest number dated before it, found by
    // walking the numbers down from the top (the date is kept from the index with "+").
    return perDate + QStringLiteral(" union all select * from (select 1, %1, %2%3 from %4 where %5+%1 >= '0' and "
                                    "+%1 < :lo order by %2 desc limit 1)")
                         .arg(d, n, cols, t, w);
}

std::vector<SeriesRow> readSeries(db::Connection& c, const SeriesQuery& q, DateRange span, std::optional<sys::Date> holdTo) {
    const QString sql = seriesSql(q);
    db::Statement s = c.prepare(sql);
    bindAll(s, sql, q, {QStringLiteral(":lo"), QStringLiteral(":hi")}, {storedText(q, span.first), storedText(q, span.last)});
    struct Read {
        sys::Date date;
        qint64 number;
        QStringList values;
    };
    std::optional<Read> carried;
    std::vector<Read> dates;
    while (s.next()) {
        const std::optional<sys::Date> date = storedDate(q, textOf(s, 1));
        if (!date) continue;
        Read r{*date, s.isNull(2) ? std::numeric_limits<qint64>::min() : textOf(s, 2).toLongLong(), {}};
        for (int col = 3; col < 3 + int(q.columns.size()); ++col) r.values << textOf(s, col);
        if (textOf(s, 0) == QLatin1String("1")) carried = std::move(r);
        else dates.push_back(std::move(r));
    }
    std::stable_sort(dates.begin(), dates.end(), [](const Read& a, const Read& b) {
        return std::chrono::sys_days(a.date) < std::chrono::sys_days(b.date);
    });
    std::vector<SeriesRow> out;
    if (q.pick != Pick::Balance) {
        for (Read& r : dates) out.push_back({r.date, std::move(r.values)});
        return out;
    }
    const auto day = [](sys::Date x) { return std::chrono::sys_days(x); };
    if (carried && (dates.empty() || day(dates.front().date) > day(span.first))) out.push_back({span.first, carried->values});
    const Read* best = carried ? &*carried : nullptr;
    for (const Read& r : dates) {
        if (!best || r.number >= best->number) best = &r;
        out.push_back({r.date, best->values});
    }
    if (best && holdTo) {
        const sys::Date end = day(*holdTo) < day(span.last) ? *holdTo : span.last;
        if (out.empty() || day(out.back().date) < day(end)) out.push_back({end, best->values});
    }
    return out;
}

std::optional<double> numberOf(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!plain.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

ColumnPoints columnPoints(const std::vector<SeriesRow>& rows, int column, double (*x)(sys::Date)) {
    ColumnPoints out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString text = rows[i].values.value(column);
        if (const std::optional<double> v = numberOf(text)) out.points.emplace_back(x ? x(rows[i].date) : double(i), *v);
        else if (!text.trimmed().isEmpty()) ++out.skipped;
    }
    return out;
}

void setOpeningSpan(ui::ChartPlan& plan, DateRange all, int months) {
    plan.first = chartDay(all.first);
    plan.last = chartDay(all.last);
    plan.openTo = plan.last;
    plan.openFrom = std::max(plan.first, chartDay(sys::addMonths(all.last, -months)) + 1);
    plan.from = plan.openFrom;
    plan.to = plan.openTo;
}

double chartDay(sys::Date d) {
    return double(std::chrono::sys_days(d).time_since_epoch().count());
}

sys::Date dateOfDay(double x) {
    return sys::Date(std::chrono::sys_days(std::chrono::days(std::llround(x))));
}

double monthEndDay(sys::Date monthFirst) {
    return chartDay(monthFirst.year() / monthFirst.month() / std::chrono::last);
}

}  // namespace framework
