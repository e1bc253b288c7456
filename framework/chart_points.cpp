// The points of a chart: the statement that cuts the range of dates into spans and finds each
// span's last record by index, and the reading of its rows.
#include "framework/chart_points.h"

#include <algorithm>
#include <chrono>

namespace framework {

QString seriesSql(const SeriesQuery& q) {
    const QString d = q.dateColumn;
    const QString max = QString::number(std::max(1, q.maxPoints));
    const QString where = q.filter.isEmpty() ? QString() : QStringLiteral("(%1) and ").arg(q.filter);
    // A stored date as a Julian day number, and a Julian day number as a stored date.
    auto julian = [&q](const QString& text) {
        return q.months ? QStringLiteral("julianday(replace(%1, '/', '-') || '-01')").arg(text)
                        : QStringLiteral("julianday(replace(%1, '/', '-'))").arg(text);
    };
    auto stored = [&q](const QString& jd) {
        return QStringLiteral("strftime('%1', %2)").arg(q.months ? QStringLiteral("%Y/%m") : QStringLiteral("%Y/%m/%d"), jd);
    };
    const QString low = q.months ? QStringLiteral("'0001/01'") : QStringLiteral("'0001/01/01'");
    const QString high = q.months ? QStringLiteral("'9999/12'") : QStringLiteral("'9999/12/31'");
    QStringList picked{QStringLiteral("t.") + d};
    for (const QString& c : q.columns) picked << QStringLiteral("t.") + c;

    // The first and the last date each come from one end of the index; the spans are days while
    // the range has at most max of them, then weeks from a Monday, then runs of whole months.
    return QStringLiteral(
               "with recursive "
               "span(lo, hi) as (select %1, %2), "
               "step(days) as (select case when %3 then 0 when hi - lo + 1 <= %4 then 1 "
               "when cast((hi - lo) / 7 as integer) + 2 <= %4 then 7 else 0 end from span), "
               "unit(days, months, base) as (select days, case when days > 0 then 0 else "
               "((cast(strftime('%Y', hi) as integer) - cast(strftime('%Y', lo) as integer)) * 12 + "
               "cast(strftime('%m', hi) as integer) - cast(strftime('%m', lo) as integer) + %4) / %4 end, "
               "case days when 1 then lo when 7 then lo - (cast(strftime('%w', lo) as integer) + 6) % 7 "
               "else julianday(lo, 'start of month') end from step, span), "
               "b(i, s, e) as (select 0, base, case when days > 0 then base + days - 1 "
               "else julianday(base, '+' || months || ' months') - 1 end from unit, span "
               "where lo is not null and hi is not null "
               "union all select i + 1, e + 1, case when days > 0 then e + days "
               "else julianday(e + 1, '+' || months || ' months') - 1 end from b, unit, span "
               "where e + 1 <= hi and i <= %4) "
               "select %5 from b join %6 t on t.rowid = (select rowid from %6 where %7%8 between %9 and %10 "
               "order by %8 desc, %11 desc limit 1) order by b.i")
        .arg(julian(QStringLiteral("(select min(%1) from %2 where %3%1 >= %4)").arg(d, q.table, where, low)),
             julian(QStringLiteral("(select max(%1) from %2 where %3%1 <= %4)").arg(d, q.table, where, high)),
             q.months ? QStringLiteral("1") : QStringLiteral("0"), max, picked.join(QStringLiteral(", ")), q.table,
             where, d, stored(QStringLiteral("b.s")))
        .arg(stored(QStringLiteral("b.e")), q.orderColumn);
}

std::vector<SeriesRow> readSeries(db::Connection& c, const SeriesQuery& q) {
    return readSeries(c, std::vector<SeriesQuery>{q}).front();
}

std::vector<std::vector<SeriesRow>> readSeries(db::Connection& c, const std::vector<SeriesQuery>& parts) {
    QStringList selects;
    for (std::size_t n = 0; n < parts.size(); ++n)
        selects << QStringLiteral("select %1, * from (%2)").arg(n).arg(seriesSql(parts[n]));
    const QString sql = selects.join(QStringLiteral(" union all "));
    db::Statement rows = c.prepare(sql);
    for (const SeriesQuery& q : parts)
        for (qsizetype n = 0; n < q.params.size(); ++n) {
            const QString name = QStringLiteral(":p%1").arg(n);
            if (sql.contains(name)) rows.bind(name, db::Value::of(q.params[n]));
        }
    auto text = [&rows](int col) {
        const std::string_view t = rows.text(col);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    std::vector<std::vector<SeriesRow>> out(parts.size());
    while (rows.next()) {
        const std::size_t part = text(0).toUInt();
        if (part >= parts.size()) continue;
        const SeriesQuery& q = parts[part];
        std::optional<sys::Date> date;
        if (q.months) {
            if (const std::optional<sys::Month> m = sys::parseMonth(text(1))) date = m->year() / m->month() / 1;
        } else {
            date = sys::parseDate(text(1));
        }
        if (!date) continue;
        SeriesRow row{*date, {}};
        for (int col = 2; col < 2 + int(q.columns.size()); ++col) row.values << text(col);
        out[part].push_back(std::move(row));
    }
    // A compound statement need not keep each part's order.
    for (std::vector<SeriesRow>& rowsOfPart : out)
        std::stable_sort(rowsOfPart.begin(), rowsOfPart.end(),
                         [](const SeriesRow& a, const SeriesRow& b) { return std::chrono::sys_days(a.date) < std::chrono::sys_days(b.date); });
    return out;
}

std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

double chartDay(sys::Date d) {
    return double(std::chrono::sys_days(d).time_since_epoch().count());
}

}  // namespace framework
