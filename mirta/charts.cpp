// Mirta's charts: the record tab's daily balances and month-end balances continued by the
// forecast, and the forecast's balance with its monthly profit.
#include "mirta/mirta_form.h"

#include "framework/chart_aggregate.h"
#include "framework/chart_points.h"

namespace mirta {

namespace {

// The months of the record chart's opening span, and the forecast months drawn at most.
constexpr int kOpeningMonths = 36;
constexpr int kForecastMonths = 120;

// The account as a title names it: its id and name.
QString accountTitle(const QString& kid, const QString& name) {
    return QStringLiteral("口座 %1 %2").arg(kid, name.trimmed()).trimmed();
}

}  // namespace

std::optional<ui::ChartPlan> TMirtaF::chartOfPage(int index) {
    if (index == 0) {
        // The header account's daily balances (the entry with the highest number up to each
        // date), its month-end balances (each month's row as the header finds it: the first
        // by number), and the forecast after the header month going on from that month's balance.
        const QString kid = QString::number(account());
        const std::optional<sys::Month> header = sys::parseMonth(k03ymE->text());
        const framework::SeriesQuery daily{.table = QStringLiteral("AUYDD"),
                                           .filter = QStringLiteral("KID = :p0"),
                                           .params = {kid},
                                           .columns = {QStringLiteral("ZG")},
                                           .pick = framework::Pick::Balance};
        const framework::SeriesQuery monthly{.table = QStringLiteral("AUYMM"),
                                             .dateColumn = QStringLiteral("MM"),
                                             .months = true,
                                             .filter = QStringLiteral("KID = :p0"),
                                             .params = {kid},
                                             .columns = {QStringLiteral("ZG")},
                                             .pick = framework::Pick::First};
        framework::SeriesQuery forecast = monthly;
        forecast.table = QStringLiteral("AUYYS");
        forecast.filter = QStringLiteral("KID = :p0 and MM > :p1");
        forecast.params = {kid, header ? sys::formatMonth(*header) : QStringLiteral("9999/12")};
        forecast.pick = framework::Pick::Last;
        db::Connection& c = dm().csq;
        const framework::SeriesExtent days = framework::readExtent(c, daily);
        const framework::SeriesExtent months = framework::readExtent(c, monthly);
        const framework::SeriesExtent ahead = framework::readExtent(c, forecast);
        const framework::SeriesExtent all = framework::joinExtents({days, months, ahead});

        ui::ChartPlan plan;
        plan.title = accountTitle(kid, k02knmL->caption());
        plan.axis = ui::ChartPlan::Axis::Days;
        plan.xTitle = QStringLiteral("日付");
        plan.yTitle = QStringLiteral("残高 (円)");
        plan.money = true;
        plan.outside = all.outside;
        if (!all.range) return plan;
        // The last 36 months of the records, and the forecast months after them.
        const framework::SeriesExtent records = framework::joinExtents({days, months});
        const sys::Date end = records.range ? records.range->last : all.range->last;
        const sys::Date start = sys::addMonths(end.year() / end.month() / 1, 1 - kOpeningMonths);
        plan.first = framework::chartDay(all.range->first);
        plan.last = framework::chartDay(all.range->last);
        plan.openFrom = std::max(plan.first, framework::chartDay(start));
        plan.openTo = std::max(framework::monthEndDay(end.year() / end.month() / 1), plan.last);
        plan.from = plan.openFrom;
        plan.to = plan.openTo;
        const double dailyLast = days.range ? framework::chartDay(days.range->last) : 0;
        plan.fill = [&c, daily, monthly, forecast, dailyLast, header](ui::ChartPlan& p) {
            const framework::DateRange span{framework::dateOfDay(p.from), framework::dateOfDay(p.to)};
            // A month stands at its last day: of the months of the span, those whose last day is in it.
            const framework::ColumnPoints d = framework::columnPoints(
                framework::readSeries(c, daily, span, framework::dateOfDay(dailyLast)), 0, framework::chartDay);
            framework::ColumnPoints m =
                framework::columnPoints(framework::readSeries(c, monthly, span), 0, framework::monthEndDay);
            framework::ColumnPoints f =
                framework::columnPoints(framework::readSeries(c, forecast, span), 0, framework::monthEndDay);
            const auto inSpan = [&p](std::vector<QPointF>& points) {
                std::erase_if(points, [&p](const QPointF& q) { return q.x() < p.from || q.x() > p.to; });
            };
            inSpan(m.points);
            inSpan(f.points);
            if (header && !f.points.empty()) {
                const double at = framework::monthEndDay(header->year() / header->month() / 1);
                for (const QPointF& q : m.points)
                    if (q.x() == at) f.points.insert(f.points.begin(), q);
            }
            p.skipped = d.skipped + m.skipped + f.skipped;
            p.series = {{QStringLiteral("残高 (日別)"), ui::ChartSeries::Style::Line, false,
                         framework::m4(d.points, p.from, p.to), true},
                        {QStringLiteral("残高 (月末)"), ui::ChartSeries::Style::Line, false, m.points, true},
                        {QStringLiteral("残高 (予測)"), ui::ChartSeries::Style::Dashed, false, f.points, true}};
        };
        plan.fill(plan);
        return plan;
    }
    if (index == 1) {
        // The forecast proper: the months after its header month.
        const std::optional<sys::Month> header = sys::parseMonth(y03ymE->text());
        const QString kid = QString::number(forecastAccount());
        framework::SeriesQuery q{.table = QStringLiteral("AUYYS"),
                                 .dateColumn = QStringLiteral("MM"),
                                 .months = true,
                                 .filter = QStringLiteral("KID = :p0"),
                                 .params = {kid},
                                 .columns = {QStringLiteral("ZG"), QStringLiteral("YUG")}};
        framework::DateRange span = framework::plausibleDates();
        if (header) {
            const sys::Date next = sys::addMonths(header->year() / header->month() / 1, 1);
            span = {next, sys::addMonths(next, kForecastMonths - 1)};
        }
        const std::vector<framework::SeriesRow> rows = framework::readSeries(dm().csq, q, span);
        ui::ChartPlan plan;
        plan.title = accountTitle(kid, y02knmL->caption());
        plan.axis = ui::ChartPlan::Axis::Categories;
        plan.xTitle = QStringLiteral("年月");
        plan.yTitle = QStringLiteral("残高 (円)");
        plan.y2Title = QStringLiteral("利益額 (円)");
        plan.money = true;
        for (const framework::SeriesRow& r : rows) plan.categories << sys::formatMonth(r.date.year() / r.date.month());
        const framework::ColumnPoints zg = framework::columnPoints(rows, 0, nullptr);
        const framework::ColumnPoints yug = framework::columnPoints(rows, 1, nullptr);
        ui::ChartSeries balance{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, zg.points};
        ui::ChartSeries profit{QStringLiteral("利益額"), ui::ChartSeries::Style::Bars, true, yug.points};
        plan.skipped = zg.skipped + yug.skipped;
        plan.series = {profit, balance};
        return plan;
    }
    return std::nullopt;
}

}  // namespace mirta
