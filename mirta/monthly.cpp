// The 運用記録 tab's monthly records: the preview and the registration, which moves the header
// (and the forecast's copy of it) to the account's last monthly record.
#include "mirta/mirta_form.h"

#include "platform/sys/checked.h"

namespace mirta {

void TMirtaF::uc2M() {
    std::int32_t p = 0;
    if (k30ModL->caption() == QStringLiteral("修正")) {
        // The balance of the row before the corrected one; the grid is left standing there.
        db::Query& q = tdm().q2M;
        if (q.active() && q.locate(QStringLiteral("CNT"), k31cntL->caption()) && q.recNo() > 0) {
            q.prior();
            p = q.isNull(q.fieldIndex(QStringLiteral("ZG"))) ? 0 : q.asInteger(QStringLiteral("ZG"));
        }
    } else {
        p = labelValue(k04zgL);
    }
    const std::int32_t umg = amountOf(k34ugE, QStringLiteral("運用益"));
    const std::int32_t ng = amountOf(k35ngE, QStringLiteral("入金額"));
    const std::int32_t hg = amountOf(k36hgE, QStringLiteral("出金額"));
    k37zgL->setCaption(QString::number(sys::sub(sys::add(sys::add(p, umg), ng), hg)));
    k38urL->setCaption(QString::number(ratio(umg, p)));
}

void TMirtaF::registerMonthly() {
    const QString mode = k30ModL->caption();
    if (mode != QStringLiteral("新規") && mode != QStringLiteral("修正")) return;
    if (!accountTaken()) return;
    if (!checkMonthField(k33ymE)) return;
    uc2M();  // the stored balance and rate belong to the stored amounts
    const QString shown = k31cntL->caption();
    try {
        Batch batch(*this);
        describeStep(QStringLiteral("月次記録 %1 の%2")
                         .arg(k33ymE->text(), mode == QStringLiteral("新規") ? QStringLiteral("登録") : QStringLiteral("修正")));
        uq2M(mode == QStringLiteral("新規") ? 2 : 3);
        batch.commit();
    } catch (...) {
        k31cntL->setCaption(shown);
        throw;
    }
    swh = accountFilter(account());
    uq2M(1);
    db::Query& m = tdm().q2M;
    if (m.recordCount() > 0) {
        k03ymE->setText(m.asString(QStringLiteral("MM")));
        k04zgL->setCaption(m.asString(QStringLiteral("ZG")));
        copyHeaderToForecast();
    }
    ud3PM(1);
    k33ymE->setFocus();
}

}  // namespace mirta
