// The 運用記録 tab's header (account and month stepping, the balance lookup) and its daily records:
// the preview, the registration and the recalculation of the recorded month.
#include "mirta/mirta_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/sys/messages.h"
#include "platform/ui/keys.h"

#include <optional>

namespace mirta {

namespace {

// The month after the header month text; raises a conversion error for a text that is no month.
QString monthAfter(const QString& month) {
    const std::optional<sys::Month> m = sys::parseMonth(month);
    if (!m) throw sys::msg::notMonth(month, QStringLiteral("前月"));
    return sys::formatMonth(*m + std::chrono::months(1));
}

// A stored amount as a whole number, 0 when empty (NULL); raises a conversion error.
std::int32_t wholeOrZero(const QString& text) { return text.isEmpty() ? 0 : sys::toInt(text); }

}  // namespace

std::int32_t TMirtaF::amountOf(const ui::Edit* e, const QString& title) {
    return e->text().isEmpty() ? 0 : sys::toInt(e->text(), title);
}

std::int32_t TMirtaF::labelValue(const ui::Label* l) {
    return l->caption().isEmpty() ? 0 : sys::toInt(l->caption());
}

std::int32_t TMirtaF::ratio(std::int32_t part, std::int32_t base) {
    if (base == 0) return 0;
    const std::int32_t scaled = sys::mul(part, 100);
    return base == -1 ? sys::sub(0, scaled) : scaled / base;
}

// ---------------------------------------------------------------- header

void TMirtaF::ud1P(int id) {
    switch (id) {
    case 1:  // header refresh
        ud1P(2);
        if (k01idE->text().isEmpty()) k01idE->setText(QStringLiteral("1"));
        swh = accountFilter(account());
        uq1D(1);
        uq2M(1);
        {
            db::Query& m = tdm().q2M;
            k03ymE->setText(m.recordCount() > 0 ? m.asString(QStringLiteral("MM")) : QString());
        }
        if (k03ymE->text().isEmpty()) {
            const sys::Date t = sys::today();
            k03ymE->setText(sys::formatMonth(t.year() / t.month()));
        }
        ud2PD(1);
        ud3PM(1);
        shownAccount_ = k01idE->text();
        ud1P(3);
        return;
    case 2: {  // account sync from the account list's current row
        db::Query& q = tdm().q4Z;
        if (!q.active()) {
            const QString keep = swh;
            uq4Z(1);
            swh = keep;
        }
        if (q.recordCount() == 0) {
            if (k01idE->text() == startupMarkerDesign()) k01idE->setText(QString());
            return;
        }
        const QString kid = q.asString(QStringLiteral("KID"));
        if (k01idE->text() == kid) return;
        k01idE->setText(kid);
        k02knmL->setCaption(q.asString(QStringLiteral("KNAM")));
        y01idE->setText(kid);
        y02knmL->setCaption(k02knmL->caption());
        return;
    }
    case 3:  // balance lookup for the header month, copied into the forecast header
        recordBalance();
        copyHeaderToForecast();
        return;
    default:
        return;
    }
}

void TMirtaF::recordBalance() {
    swh = accountFilter(account());
    uq2M(1);
    db::Query& m = tdm().q2M;
    k04zgL->setCaption(m.locate(QStringLiteral("MM"), k03ymE->text()) ? m.asString(QStringLiteral("ZG")) : QString());
}

void TMirtaF::reloadHeaders(const QStringList& tables) {
    if (!tables.contains(QStringLiteral("AUYMM"), Qt::CaseInsensitive) || accountPending()) return;
    recordBalance();
    forecastBalance();
}

void TMirtaF::copyHeaderToForecast() {
    // The account goes with the month and balance, so the forecast header never pairs one
    // account with another's balance after it was stepped on its own.
    y01idE->setText(k01idE->text());
    y02knmL->setCaption(k02knmL->caption());
    y03ymE->setText(k03ymE->text());
    y04zgL->setCaption(k04zgL->caption());
}

void TMirtaF::takeTypedAccount() {
    // Before the first activation has filled the header there is no account to take.
    if (!accountPending() || k01idE->text() == startupMarkerDesign()) return;
    db::Query& q = tdm().q4Z;
    if (!q.active()) {
        const QString keep = swh;
        uq4Z(1);
        swh = keep;
    }
    if (q.recordCount() == 0) return;  // no account to show: the id stays as typed
    const QString typed = k01idE->text();
    const std::optional<std::int32_t> kid = sys::tryToInt(typed);
    if (!kid || !q.locate(QStringLiteral("KID"), QString::number(*kid))) {
        const QString text =
            typed.trimmed().isEmpty()
                ? QStringLiteral("口座IDを入力してください")
                : QStringLiteral("口座ID「%1」の口座はありません。口座の一覧にある口座IDを入力してください").arg(typed);
        ui::dialogs().message(text);
        k01idE->setFocus();
        throw sys::Reported(text);
    }
    // The emptied field makes the account sync take the name afresh.
    k01idE->setText(QString());
    ud1P(1);
}

bool TMirtaF::accountTaken() {
    if (!accountPending()) return true;
    ui::dialogs().message(QStringLiteral("口座IDが確定していません。口座IDの欄でEnterキーを押してから登録してください"));
    k01idE->setFocus();
    return false;
}

void TMirtaF::stepAccount(int key) {
    db::Query& q = tdm().q4Z;
    if (!q.active()) uq4Z(1);
    if (q.recordCount() == 0) return;
    // A typed id that names an account is where the step starts from.
    if (accountPending())
        if (const std::optional<std::int32_t> kid = sys::tryToInt(k01idE->text()))
            q.locate(QStringLiteral("KID"), QString::number(*kid));
    if (key == ui::vk::Up) {
        q.prior();
        if (q.bof()) q.last();
    } else if (key == ui::vk::Down) {
        q.next();
        if (q.eof()) q.first();
    }
    ud1P(1);
}

// ---------------------------------------------------------------- daily records

void TMirtaF::uc1Dt(int id) {
    switch (id) {
    case 1: {  // preview: balance, month-to-date gain and rate of the panel
        const std::int32_t b0 = labelValue(k04zgL);
        const auto [pzg, pusg] = previewStart(b0);
        const std::int32_t ug = amountOf(k14ugE, QStringLiteral("運用益"));
        const std::int32_t ng = amountOf(k15ngE, QStringLiteral("入金額"));
        const std::int32_t hg = amountOf(k16hgE, QStringLiteral("出金額"));
        const std::int32_t zg = sys::sub(sys::add(sys::add(pzg, ug), ng), hg);
        const std::int32_t usg = sys::add(pusg, ug);
        const std::int32_t rate = ratio(usg, b0);
        k17zgL->setCaption(QString::number(zg));
        k18usgL->setCaption(QString::number(usg));
        k19urL->setCaption(QString::number(rate));
        return;
    }
    case 2: {  // recalculation of the account's stored rows of the month after the header month
        const std::int32_t b0 = labelValue(k04zgL);
        const QString month = monthAfter(k03ymE->text());
        const std::int32_t kid = account();
        std::int32_t r = b0;
        std::int32_t t = 0;
        // The month's rows read in one pass, in the transaction of the updates that follow; each
        // row is updated by its row id, since a CSV read can bring two rows one number.
        const auto number = wholeOrZero;
        const QString select = QStringLiteral("select rowid as RID, UG, NG, HG from AUYDD where KID = ") +
                               QString::number(kid) + QStringLiteral(" and DT like :p0 order by CNT, rowid");
        for (const QStringList& day : readColumns(select, {month + QStringLiteral("%")}, {"RID", "UG", "NG", "HG"})) {
            const std::int32_t ug = number(day[1]);
            r = sys::sub(sys::add(sys::add(r, ug), number(day[2])), number(day[3]));
            t = sys::add(t, ug);
            sqw = QStringLiteral(" update AUYDD set ZG = ") + QString::number(r) + QStringLiteral(" , USG = ") +
                  QString::number(t) + QStringLiteral(" , UYR = ") + QString::number(ratio(t, b0)) +
                  QStringLiteral(" where rowid = ") + QString::number(day[0].toLongLong()) + QStringLiteral("  ");
            uexSql();
        }
        swh = accountFilter(kid);
        uq1D(1);
        return;
    }
    default:
        return;
    }
}

std::pair<std::int32_t, std::int32_t> TMirtaF::previewStart(std::int32_t b0) {
    const std::int32_t kid = account();
    const bool correction = k10ModL->caption() == QStringLiteral("修正");
    // A correction starts before its own number; a new record after every stored one.
    const QString before = correction ? QStringLiteral(" and CNT < ") + QString::number(sys::toInt(k11cntL->caption()))
                                      : QString();
    const auto number = wholeOrZero;
    const std::optional<sys::Month> header = sys::parseMonth(k03ymE->text());
    const QString month = header ? sys::formatMonth(*header + std::chrono::months(1)) : QString();
    if (header && k13dtE->text().startsWith(month)) {
        // A record of the recorded month: the registration's recalculation chains it from the
        // month-end balance before it over the month's stored records, so the preview does too.
        std::int32_t r = b0;
        std::int32_t t = 0;
        for (const QStringList& day :
             readColumns(QStringLiteral("select UG, NG, HG from AUYDD where KID = ") + QString::number(kid) +
                             QStringLiteral(" and DT like :p0") + before + QStringLiteral(" order by CNT, rowid"),
                         {month + QStringLiteral("%")}, {"UG", "NG", "HG"})) {
            const std::int32_t ug = number(day[0]);
            r = sys::sub(sys::add(sys::add(r, ug), number(day[1])), number(day[2]));
            t = sys::add(t, ug);
        }
        return {r, t};
    }
    // A record of another month keeps what its panel shows: it follows the account's stored
    // record before it.
    const std::vector<QStringList> last =
        readColumns(QStringLiteral("select ZG, USG from AUYDD where KID = ") + QString::number(kid) + before +
                        QStringLiteral(" order by CNT desc, rowid desc limit 1"),
                    {}, {"ZG", "USG"});
    if (last.empty()) return {0, 0};
    return {number(last.front()[0]), number(last.front()[1])};
}

void TMirtaF::registerDaily() {
    const QString mode = k10ModL->caption();
    if (mode != QStringLiteral("新規") && mode != QStringLiteral("修正")) return;
    if (!accountTaken()) return;
    if (!checkRegistrationDate(k13dtE)) return;
    uc1Dt(1);  // the stored balance, total and rate belong to the stored amounts
    const QString shown = k11cntL->caption();
    try {
        Batch batch(*this);
        describeStep(QStringLiteral("日次記録 %1 の%2")
                         .arg(k13dtE->text(), mode == QStringLiteral("新規") ? QStringLiteral("登録") : QStringLiteral("修正")));
        uq1D(mode == QStringLiteral("新規") ? 2 : 3);
        uc1Dt(2);
        batch.commit();
    } catch (...) {
        k11cntL->setCaption(shown);
        throw;
    }
    ud2PD(1);
    k13dtE->setFocus();
}

}  // namespace mirta
