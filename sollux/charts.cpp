// Sollux's charts of the place in the tab's panel: the day's lowest, highest and room
// temperature, and the recorded day length beside the one computed for the record's place.
#include "sollux/sollux_form.h"

#include "framework/chart_aggregate.h"
#include "framework/chart_points.h"
#include "platform/sys/sun.h"

namespace sollux {

namespace {

constexpr std::size_t kComputedPoints = 200;

// The records of one place: the place as the panel shows it; an empty place is the records
// without one.
framework::SeriesQuery placeQuery(const QString& table, const QString& place, QStringList columns) {
    if (place.isEmpty())
        return {.table = table, .filter = QStringLiteral("TNAM = '' or TNAM is null"), .columns = std::move(columns)};
    return {.table = table, .filter = QStringLiteral("TNAM = :p0"), .params = {place}, .columns = std::move(columns)};
}

// The chart of q's records: the last 12 months of them, fill reading a span.
ui::ChartPlan placeChart(db::Connection& c, const framework::SeriesQuery& q, const QString& place,
                         std::function<void(ui::ChartPlan&, const std::vector<framework::SeriesRow>&)> draw) {
    ui::ChartPlan plan;
    plan.title = place.isEmpty() ? QStringLiteral("地名なし") : place;
    plan.axis = ui::ChartPlan::Axis::Days;
    plan.xTitle = QStringLiteral("日付");
    const framework::SeriesExtent extent = framework::readExtent(c, q);
    plan.outside = extent.outside;
    if (!extent.range) return plan;
    framework::setOpeningSpan(plan, *extent.range, 12);
    plan.fill = [&c, q, draw](ui::ChartPlan& p) {
        draw(p, framework::readSeries(c, q, {framework::dateOfDay(p.from), framework::dateOfDay(p.to)}));
    };
    plan.fill(plan);
    return plan;
}

}  // namespace

std::optional<ui::ChartPlan> TSolluxF::chartOfPage(int index) {
    if (index == 0) {
        // A reading left empty is no point: the line goes from the day before to the day after.
        const QString place = b13tkE->text();
        ui::ChartPlan plan = placeChart(
            dm().csq, placeQuery(QStringLiteral("ATNKI"), place, {"SLON", "SHON", "ASON"}), place,
            [](ui::ChartPlan& p, const std::vector<framework::SeriesRow>& rows) {
                p.series = {{QStringLiteral("底気温"), ui::ChartSeries::Style::Line, false, {}},
                            {QStringLiteral("高気温"), ui::ChartSeries::Style::Line, false, {}},
                            {QStringLiteral("室温"), ui::ChartSeries::Style::Dashed, false, {}}};
                p.skipped = 0;
                for (int c = 0; c < 3; ++c) {
                    const framework::ColumnPoints read = framework::columnPoints(rows, c, framework::chartDay);
                    p.series[std::size_t(c)].points = framework::m4(read.points, p.from, p.to);
                    p.skipped += read.skipped;
                }
            });
        plan.yTitle = QStringLiteral("気温 (℃)");
        plan.decimals = 1;
        return plan;
    }
    if (index == 1) {
        const QString place = c12tkE->text();
        ui::ChartPlan plan = placeChart(
            dm().csq, placeQuery(QStringLiteral("ATNHD"), place, {"NTS", "IDO", "KDO"}), place,
            [](ui::ChartPlan& p, const std::vector<framework::SeriesRow>& rows) {
                p.series = {{QStringLiteral("記録した日長"), ui::ChartSeries::Style::Line, false, {}},
                            {QStringLiteral("計算した日長"), ui::ChartSeries::Style::Dashed, false, {}}};
                const framework::ColumnPoints recorded = framework::columnPoints(rows, 0, framework::chartDay);
                p.skipped = recorded.skipped;
                for (const QPointF& q : framework::m4(recorded.points, p.from, p.to))
                    p.series[0].points.emplace_back(q.x(), q.y() / 3600.0);
                // The computed length is a smooth curve and costly to work out: at most
                // kComputedPoints of the dates get it (every step-th, and the last).
                const std::size_t step = (rows.size() + kComputedPoints - 1) / kComputedPoints;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (step > 1 && i % step != 0 && i + 1 != rows.size()) continue;
                    const framework::SeriesRow& r = rows[i];
                    // The place of the record; a place that cannot be read has no computed length.
                    const std::optional<double> lat = framework::numberOf(r.values.value(1));
                    const std::optional<double> lon = framework::numberOf(r.values.value(2));
                    if (!lat || !lon) continue;
                    try {
                        if (const std::optional<int> up = sys::sunDay(*lat, *lon, r.date).daylight())
                            p.series[1].points.emplace_back(framework::chartDay(r.date), *up / 3600.0);
                    } catch (const sys::RangeError&) {
                    }
                }
            });
        plan.yTitle = QStringLiteral("日長 (時間)");
        plan.decimals = 2;
        return plan;
    }
    return std::nullopt;
}

}  // namespace sollux
