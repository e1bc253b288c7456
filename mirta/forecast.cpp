// The 運用予測 tab: the forecast's top-up to 36 months after the header month, the calculation of
// profit and balance month by month, and the tab's events.
#include "mirta/mirta_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"
#include "platform/ui/keys.h"

#include <optional>
#include <vector>

namespace mirta {

namespace {

constexpr int kForecastMonths = 36;

// A month text read as a month; raises a conversion error naming the text.
sys::Month toMonth(const QString& text) {
    const std::optional<sys::Month> m = sys::parseMonth(text);
    if (!m) throw sys::msg::notMonth(text, QStringLiteral("前月"));
    return *m;
}

}  // namespace

void TMirtaF::uq3Y(int id) {
    switch (id) {
    case 1:  // open with the tail in swh (its month bound to :p0), on the first row
        reloadGrid(tdm().q3Y, QStringLiteral("AUYYS"), forecastMonth_);
        tdm().q3Y.first();
        return;
    case 2: {  // calculation: months numbered from the month after H, profit and balance row by row
        const std::int32_t kid = forecastAccount();
        const sys::Month h = toMonth(y03ymE->text());
        std::int32_t z = sys::toInt(y04zgL->caption());
        {
            Batch batch(*this);
            // The rates, payouts and notes edited in the grid are stored before they are read.
            tdm().q3Y.post();
            forecastMonth_ = sys::formatMonth(h);
            stnm = QStringLiteral("AUYYS");
            swh = QStringLiteral(" where KID = ") + QString::number(kid) +
                  QStringLiteral(" and MM > :p0 order by CNT ");
            ucSql(1);
            // The months after H read in one pass, in the transaction of the updates that follow.
            const std::vector<QStringList> months =
                readColumns(sqw, {forecastMonth_}, {"CNT", "KID", "YUR", "HG", "TYO"});
            sys::Month d = h + std::chrono::months(1);
            for (const QStringList& m : months) {
                const QString& rate = m[2];
                const std::int32_t yug = sys::mul(sys::toInt(rate), z / 100);
                const QString& payout = m[3];
                z = sys::sub(sys::add(z, yug), payout.isEmpty() ? 0 : sys::toInt(payout));
                const QString cnt = QString::number(sys::toInt(m[0]));
                toSlots(11, {cnt, m[1], sys::formatMonth(d), rate, QString::number(yug), payout,
                             QString::number(z), m[4]});
                stnm = QStringLiteral("AUYYS");
                swh = QStringLiteral(" where CNT = ") + cnt;
                ucSql(3);
                uexSql();
                d += std::chrono::months(1);
            }
            batch.commit();
        }
        swh = accountFilter(kid);
        uq3Y(1);
        return;
    }
    case 3: {  // top-up: rows after H until there are 36, then every row of the account
        const std::int32_t kid = forecastAccount();
        const sys::Month h = toMonth(y03ymE->text());
        {
            Batch batch(*this);
            uq3Y(4);
            std::int32_t c = sys::toInt(y05cntL->caption());
            swh = QStringLiteral(" where KID = ") + QString::number(kid) +
                  QStringLiteral(" and MM > :p0 order by CNT ");
            forecastMonth_ = sys::formatMonth(h);
            uq3Y(1);
            db::Query& q = tdm().q3Y;
            int n = q.recordCount();
            sys::Month base = h + std::chrono::months(1);
            QString rate = QStringLiteral("30");
            if (n > 0) {
                q.last();
                base = toMonth(q.asString(QStringLiteral("MM")));
                if (!q.asString(QStringLiteral("YUR")).isEmpty()) rate = q.asString(QStringLiteral("YUR"));
            }
            for (; n < kForecastMonths; ++n) {
                base += std::chrono::months(1);
                toSlots(11, {QString::number(c), QString::number(kid), sys::formatMonth(base), rate, QString(),
                             QString(), QString(), QString()});
                stnm = QStringLiteral("AUYYS");
                swh.clear();
                ucSql(2);
                uexSql();
                c = sys::add(c, 1);
            }
            batch.commit();
        }
        swh = accountFilter(kid);
        uq3Y(1);
        return;
    }
    case 4:  // the next record number into y05cntL
        y05cntL->setCaption(nextRecordNumber(QStringLiteral(" select MAX(CNT) as CNT from AUYYS ")));
        return;
    default:
        return;
    }
}

void TMirtaF::stepForecast(ui::Edit* e, int key) {
    if (e == y01idE) {
        stepAccount(key);  // both headers follow the account list
    } else {
        QString m = y03ymE->text();
        ucDtMM(m, key);
        k03ymE->setText(m);
        ud1P(3);  // the balance lookup copies the month and its balance back here
    }
    uq3Y(3);
}

void TMirtaF::wireForecastTab() {
    dg3Y->setColumns({{"MM", "年月"}, {"YUR", "利益率"}, {"YUG", "利益額"}, {"HG", "払戻"}, {"ZG", "残高"},
                      {"TYO", "摘要"}, {"CNT", ""}, {"KID", ""}});
    dg3Y->setColumnReadOnly(QStringLiteral("CNT"), true);
    dg3Y->setColumnReadOnly(QStringLiteral("KID"), true);
    dg3Y->onDrawCell = [this](int row, int col, bool current) { return dg3YDrawColumnCell(row, col, current); };

    const auto step = [this](ui::Edit* e) {
        return [this, e](int key, int) {
            if (key != ui::vk::Up && key != ui::vk::Down) return false;
            stepForecast(e, key);
            return true;
        };
    };
    wireField(y01idE, {.hint = QStringLiteral(" ↑↓キーでIDが変わります "),
                       .onEnter =
                           [this] {
                               if (!tdm().q3Y.active()) uq3Y(3);
                           },
                       .escToTabs = true,
                       .onKey = step(y01idE)});
    wireField(y03ymE, {.hint = QStringLiteral(" ↑↓キーで年月が変わります "), .onKey = step(y03ymE)});
    y05ycB->onClick = [this] {
        uq3Y(2);
        dg3Y->setFocus();
    };
}

}  // namespace mirta
