// Mirta's charts: the record tab's month-end balances continued by the forecast, and the
// forecast's balance with its monthly profit.
#include "mirta/mirta_form.h"

#include "framework/chart_points.h"

namespace mirta {

namespace {

// A forecast reaches 36 months; a longer one is drawn a run of months a bar.
constexpr int kForecastBars = 120;

// The rows of one part as points of a month axis: x the month's first day, y the column's number.
std::vector<QPointF> monthPoints(const std::vector<framework::SeriesRow>& rows, int column) {
    std::vector<QPointF> out;
    for (const framework::SeriesRow& r : rows)
        if (const std::optional<double> v = framework::numberOf(r.values.value(column)))
            out.emplace_back(framework::chartDay(r.date), *v);
    return out;
}

}  // namespace

std::optional<ui::ChartPlan> TMirtaF::chartOfPage(int index) {
    if (index == 0) {
        // The header account's month-end balances; the forecast after the header month goes on
        // from the balance of that month.
        const QString kid = QString::number(account());
        const std::optional<sys::Month> header = sys::parseMonth(k03ymE->text());
        framework::SeriesQuery records{.table = QStringLiteral("AUYMM"),
                                       .dateColumn = QStringLiteral("MM"),
                                       .months = true,
                                       .filter = QStringLiteral("KID = :p0"),
                                       .params = {kid},
                                       .columns = {QStringLiteral("ZG")}};
        framework::SeriesQuery forecast = records;
        forecast.table = QStringLiteral("AUYYS");
        forecast.filter = QStringLiteral("KID = :p0 and MM > :p1");
        forecast.params = {kid, header ? sys::formatMonth(*header) : QStringLiteral("9999/12")};
        const auto parts = framework::readSeries(dm().csq, {records, forecast});
        ui::ChartPlan plan;
        plan.axis = ui::ChartPlan::Axis::Months;
        plan.xTitle = QStringLiteral("年月");
        plan.yTitle = QStringLiteral("残高 (円)");
        ui::ChartSeries past{QStringLiteral("月末残高"), ui::ChartSeries::Style::Line, false, monthPoints(parts[0], 0)};
        ui::ChartSeries ahead{QStringLiteral("予測残高"), ui::ChartSeries::Style::Dashed, false, monthPoints(parts[1], 0)};
        if (header && !ahead.points.empty()) {
            const double at = framework::chartDay(header->year() / header->month() / 1);
            for (const QPointF& p : past.points)
                if (p.x() == at) ahead.points.insert(ahead.points.begin(), p);
        }
        plan.series = {past, ahead};
        return plan;
    }
    if (index == 1) {
        // The forecast proper: the months after its header month.
        const std::optional<sys::Month> header = sys::parseMonth(y03ymE->text());
        framework::SeriesQuery q{.table = QStringLiteral("AUYYS"),
                                 .dateColumn = QStringLiteral("MM"),
                                 .months = true,
                                 .filter = header ? QStringLiteral("KID = :p0 and MM > :p1") : QStringLiteral("KID = :p0"),
                                 .params = {QString::number(forecastAccount()), header ? sys::formatMonth(*header) : QString()},
                                 .columns = {QStringLiteral("ZG"), QStringLiteral("YUG")},
                                 .maxPoints = kForecastBars};
        const std::vector<framework::SeriesRow> rows = framework::readSeries(dm().csq, q);
        ui::ChartPlan plan;
        plan.axis = ui::ChartPlan::Axis::Categories;
        plan.xTitle = QStringLiteral("年月");
        plan.yTitle = QStringLiteral("予測残高 (円)");
        plan.y2Title = QStringLiteral("運用益 (円)");
        ui::ChartSeries balance{QStringLiteral("予測残高"), ui::ChartSeries::Style::Line, false, {}};
        ui::ChartSeries profit{QStringLiteral("運用益"), ui::ChartSeries::Style::Bars, true, {}};
        for (const framework::SeriesRow& r : rows) {
            const double x = double(plan.categories.size());
            plan.categories << sys::formatMonth(r.date.year() / r.date.month());
            if (const std::optional<double> z = framework::numberOf(r.values.value(0))) balance.points.emplace_back(x, *z);
            if (const std::optional<double> g = framework::numberOf(r.values.value(1))) profit.points.emplace_back(x, *g);
        }
        plan.series = {profit, balance};
        return plan;
    }
    return std::nullopt;
}

}  // namespace mirta
