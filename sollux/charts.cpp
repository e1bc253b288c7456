// Sollux's charts: the day's lowest, highest and room temperature, and the recorded day length
// beside the one computed for the record's place.
#include "sollux/sollux_form.h"

#include "framework/chart_points.h"
#include "platform/sys/sun.h"

namespace sollux {

namespace {

constexpr std::size_t kComputedPoints = 200;

}  // namespace

std::optional<ui::ChartPlan> TSolluxF::chartOfPage(int index) {
    ui::ChartPlan plan;
    plan.axis = ui::ChartPlan::Axis::Days;
    plan.xTitle = QStringLiteral("日付");
    if (index == 0) {
        // A reading left empty is no point: the line goes from the day before to the day after.
        const std::vector<framework::SeriesRow> rows = framework::readSeries(
            dm().csq, {.table = QStringLiteral("ATNKI"), .columns = {"SLON", "SHON", "ASON"}});
        plan.yTitle = QStringLiteral("気温 (℃)");
        plan.decimals = 1;
        plan.series = {{QStringLiteral("最低気温"), ui::ChartSeries::Style::Line, false, {}},
                       {QStringLiteral("最高気温"), ui::ChartSeries::Style::Line, false, {}},
                       {QStringLiteral("室温"), ui::ChartSeries::Style::Dashed, false, {}}};
        for (const framework::SeriesRow& r : rows)
            for (int c = 0; c < 3; ++c)
                if (const std::optional<double> v = framework::numberOf(r.values.value(c)))
                    plan.series[std::size_t(c)].points.emplace_back(framework::chartDay(r.date), *v);
        return plan;
    }
    if (index == 1) {
        const std::vector<framework::SeriesRow> rows = framework::readSeries(
            dm().csq, {.table = QStringLiteral("ATNHD"), .columns = {"NTS", "IDO", "KDO"}});
        plan.yTitle = QStringLiteral("日長 (時間)");
        plan.decimals = 2;
        plan.series = {{QStringLiteral("記録した日長"), ui::ChartSeries::Style::Line, false, {}},
                       {QStringLiteral("計算した日長"), ui::ChartSeries::Style::Dashed, false, {}}};
        // The computed length is a smooth curve and costly to work out: at most kComputedPoints
        // of the points get it (every step-th, and the last).
        const std::size_t step = (rows.size() + kComputedPoints - 1) / kComputedPoints;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const framework::SeriesRow& r = rows[i];
            const double x = framework::chartDay(r.date);
            if (const std::optional<double> nts = framework::numberOf(r.values.value(0)))
                plan.series[0].points.emplace_back(x, *nts / 3600.0);
            if (step > 1 && i % step != 0 && i + 1 != rows.size()) continue;
            // The place of the record; a place that cannot be read has no computed length.
            const std::optional<double> lat = framework::numberOf(r.values.value(1));
            const std::optional<double> lon = framework::numberOf(r.values.value(2));
            if (!lat || !lon) continue;
            try {
                if (const std::optional<int> up = sys::sunDay(*lat, *lon, r.date).daylight())
                    plan.series[1].points.emplace_back(x, *up / 3600.0);
            } catch (const sys::RangeError&) {
            }
        }
        return plan;
    }
    return std::nullopt;
}

}  // namespace sollux
