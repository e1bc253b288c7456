// Bolk's charts: the cash balance and an account's balance over time, and the shown summary's
// balances per account, grouped by their group code.
#include "bolk/bolk_form.h"

#include "framework/chart_aggregate.h"
#include "framework/chart_points.h"
#include "platform/ui/dialogs.h"

#include <map>

namespace bolk {

namespace {

// Accounts drawn one bar each; a summary of more is drawn as its groups' subtotals.
constexpr int kSummaryBars = 500;

// The balance line of a record table: on each date the balance of the entry with the highest
// number up to that date, as the summary and the recalculation take it, held until the next.
ui::ChartPlan balanceChart(db::Connection& c, framework::SeriesQuery q, const QString& subject) {
    q.columns = {QStringLiteral("ZG")};
    q.pick = framework::Pick::Balance;
    ui::ChartPlan plan;
    plan.title = subject;
    plan.axis = ui::ChartPlan::Axis::Days;
    plan.xTitle = QStringLiteral("日付");
    plan.yTitle = QStringLiteral("残高 (円)");
    plan.money = true;
    const framework::SeriesExtent extent = framework::readExtent(c, q);
    plan.outside = extent.outside;
    if (!extent.range) return plan;
    framework::setOpeningSpan(plan, *extent.range, 12);
    plan.fill = [&c, q, last = extent.range->last](ui::ChartPlan& p) {
        const framework::DateRange span{framework::dateOfDay(p.from), framework::dateOfDay(p.to)};
        const framework::ColumnPoints balance =
            framework::columnPoints(framework::readSeries(c, q, span, last), 0, framework::chartDay);
        p.skipped = balance.skipped;
        p.series = {{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false,
                     framework::m4(balance.points, p.from, p.to), true}};
    };
    plan.fill(plan);
    return plan;
}

}  // namespace

std::optional<ui::ChartPlan> TBolkF::chartOfPage(int index) {
    switch (index) {
    case 0:  // the cash book
        return balanceChart(dm().csq, {.table = QStringLiteral("AKZGIO")}, QString());
    case 1: {  // the account shown in the entries tab
        const QString kid = a01idE->text().trimmed();
        return balanceChart(dm().csq, {.table = QStringLiteral("AKZDTY"), .filter = QStringLiteral("KID = :p0"), .params = {kid}},
                            QStringLiteral("口座 %1 %2").arg(kid, a02nmL->caption().trimmed()).trimmed());
    }
    case 2: {
        // The summary the grid shows: none while it shows none.
        if (!tdm().qzs.active() || tdm().qzs.recordCount() == 0) {
            ui::dialogs().message(QStringLiteral("残高集計がありません。残高集計日を入力して 集計(S) を押してから、グラフにしてください"));
            return std::nullopt;
        }
        // The rows of the summary in the order written (group, then account): the accounts'
        // rows, or the groups' subtotal rows (found by KID) when there are too many accounts to
        // draw. The count is tested once, in the outer loop of each read (cross join), before any row.
        const QString account = QStringLiteral("not (KID = 99 and KNAM in ('SD計', '合計'))");
        db::Statement rows = dm().csq.prepare(
            QStringLiteral("with n(c) as (select count(*) from (select 1 from LKSZ where %1 limit %2)) "
                           "select * from (select SD, KNAM, ZG, KID, SDT from n cross join LKSZ where c <= %3 and %1 order by LKSZ.rowid) "
                           "union all select * from (select SD, KNAM, ZG, KID, SDT from n cross join LKSZ where c > %3 "
                           "and KID = 99 and KNAM = 'SD計' order by LKSZ.rowid limit 5000)")
                .arg(account)
                .arg(kSummaryBars + 1)
                .arg(kSummaryBars));
        auto text = [&rows](int col) {
            const std::string_view t = rows.text(col);
            return QString::fromUtf8(t.data(), qsizetype(t.size()));
        };
        ui::ChartPlan plan;
        plan.axis = ui::ChartPlan::Axis::Categories;
        plan.xTitle = QStringLiteral("口座名");
        plan.yTitle = QStringLiteral("残高 (円)");
        plan.money = true;
        // One bar series a group, so that each group has its colour and its name in the legend.
        std::map<QString, std::size_t> groups;
        while (rows.next()) {
            if (plan.title.isEmpty() && !text(4).isEmpty()) plan.title = QStringLiteral("%1 現在").arg(text(4));
            const QString sd = text(0);
            const QString zg = text(2);
            const std::optional<double> z = framework::numberOf(zg);
            const bool subtotal = text(1) == QStringLiteral("SD計");
            if (!z) {
                if (!zg.trimmed().isEmpty()) ++plan.skipped;
                continue;
            }
            // Subtotals are one bar a group already: one series holds them all.
            const QString series = subtotal ? QStringLiteral("グループ計") : sd;
            auto [at, added] = groups.emplace(series, plan.series.size());
            if (added)
                plan.series.push_back({subtotal ? series
                                                : sd.isEmpty() ? QStringLiteral("グループなし")
                                                               : QStringLiteral("グループ %1").arg(sd),
                                       ui::ChartSeries::Style::Bars, false, {}});
            plan.series[at->second].points.emplace_back(double(plan.categories.size()), *z);
            // Category names must differ: a name met before (or none) takes the account id.
            QString name = subtotal ? QStringLiteral("グループ %1 計").arg(sd) : text(1).trimmed();
            if (name.isEmpty() || plan.categories.contains(name))
                name = QStringLiteral("%1 (口座 %2)").arg(name, text(3));
            for (int n = 2; plan.categories.contains(name); ++n) name = QStringLiteral("%1 (%2)").arg(name).arg(n);
            plan.categories << name;
        }
        return plan;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace bolk
