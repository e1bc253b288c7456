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
        // The rates, payouts and notes edited in the grid are stored before they are read.
        tdm().q3Y.post();
        forecastMonth_ = sys::formatMonth(h);
        // An account stepped to without a whole forecast gets one first; the rows added stay
        // whether or not the calculation can finish.
        if (forecastRows(kid) < kForecastMonths) uq3Y(3);
        {
            Batch batch(*this);
            // The months after H read in one pass, in the transaction of the updates that follow;
            // each row is updated by its row id, since a CSV read can bring two rows one number.
            const std::vector<QStringList> months = readColumns(
                QStringLiteral("select rowid as RID, CNT, KID, YUR, HG, TYO from AUYYS where KID = ") +
                    QString::number(kid) + QStringLiteral(" and MM > :p0 order by CNT, rowid"),
                {forecastMonth_}, {"RID", "CNT", "KID", "YUR", "HG", "TYO"});
            sys::Month d = h + std::chrono::months(1);
            for (const QStringList& m : months) {
                const QString& rate = m[3];
                const QString& payout = m[4];
                std::int32_t yug = 0;
                try {
                    yug = sys::mul(sys::toInt(rate), z / 100);
                    z = sys::sub(sys::add(z, yug), payout.isEmpty() ? 0 : sys::toInt(payout));
                } catch (const sys::OverflowError&) {
                    // Nothing of the calculation is kept: the batch takes every row back.
                    throw sys::Error(
                        QString(),
                        QStringLiteral("%1 の利益率 %2% で残高が扱える範囲 (-2147483648～2147483647) を超えるため、"
                                       "計算しませんでした。表の行は計算前のままです")
                            .arg(sys::formatMonth(d), rate),
                        QStringLiteral("%1 までの利益率を下げてから、もう一度計算してください").arg(sys::formatMonth(d)));
                }
                toSlots(11, {m[1], m[2], sys::formatMonth(d), rate, QString::number(yug), payout,
                             QString::number(z), m[5]});
                stnm = QStringLiteral("AUYYS");
                swh = QStringLiteral(" where rowid = ") + QString::number(m[0].toLongLong());
                ucSql(3);
                uexSql();
                d += std::chrono::months(1);
            }
            describeStep(QStringLiteral("口座 %1 の運用予測の計算").arg(kid));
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
            if (n < kForecastMonths)
                describeStep(QStringLiteral("口座 %1 の運用予測 %2 か月分の追加").arg(kid).arg(kForecastMonths - n));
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

int TMirtaF::forecastRows(std::int32_t kid) {
    const std::vector<QStringList> n =
        readColumns(QStringLiteral("select count(*) as N from AUYYS where KID = ") + QString::number(kid) +
                        QStringLiteral(" and MM > :p0"),
                    {forecastMonth_}, {"N"});
    return n.empty() ? 0 : n.front().front().toInt();
}

void TMirtaF::stepForecast(ui::Edit* e, int key) {
    if (e == y01idE) {
        // The account list in KID order, from the shown account on, wrapping at both ends; the
        // record tab's account cursor stays where it is.
        const bool up = key == ui::vk::Up;
        const std::optional<std::int32_t> shown = sys::tryToInt(y01idE->text());
        const QString order = up ? QStringLiteral(" order by KID desc limit 1") : QStringLiteral(" order by KID limit 1");
        const QString from = QStringLiteral("select KID, KNAM from AUYKZL");
        std::vector<QStringList> next;
        if (shown)
            next = readColumns(from + QStringLiteral(" where KID ") + (up ? QStringLiteral("< ") : QStringLiteral("> ")) +
                                   QString::number(*shown) + order,
                               {}, {"KID", "KNAM"});
        if (next.empty()) next = readColumns(from + order, {}, {"KID", "KNAM"});
        if (next.empty()) return;
        y01idE->setText(next.front()[0]);
        y02knmL->setCaption(next.front()[1]);
    } else {
        QString m = y03ymE->text();
        ucDtMM(m, key);
        y03ymE->setText(m);
    }
    forecastBalance();
    swh = accountFilter(forecastAccount());
    uq3Y(1);
}

void TMirtaF::forecastBalance() {
    // The first monthly row of the account and month in CNT order, as the record tab's lookup finds it.
    const std::vector<QStringList> zg =
        readColumns(QStringLiteral("select ZG from AUYMM where KID = ") + QString::number(forecastAccount()) +
                        QStringLiteral(" and MM = :p0 order by CNT, rowid limit 1"),
                    {y03ymE->text()}, {"ZG"});
    y04zgL->setCaption(zg.empty() ? QString() : zg.front().front());
}

void TMirtaF::wireForecastTab() {
    dg3Y->setColumns({{"MM", "年月"}, {"YUR", "利益率"}, {"YUG", "利益額"}, {"HG", "払戻"}, {"ZG", "残高"},
                      {"TYO", "摘要"}, {"CNT", ""}, {"KID", ""}});
    for (const char* f : {"YUG", "HG", "ZG"}) dg3Y->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Money);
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
