// The record operations of Mirta's four tables (open, next number, panel to slots, insert, update)
// and its three entry panels (clear, load a grid row).
#include "mirta/mirta_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"

namespace mirta {

namespace {

const QString kNew = QStringLiteral("新規");
const QString kCorrect = QStringLiteral("修正");

}  // namespace

std::int32_t TMirtaF::account() const {
    return k01idE->text().isEmpty() ? 1 : sys::toInt(k01idE->text(), k01idE->title());
}

std::int32_t TMirtaF::forecastAccount() const {
    return y01idE->text().isEmpty() ? 1 : sys::toInt(y01idE->text(), y01idE->title());
}

QString TMirtaF::accountFilter(std::int32_t kid) {
    return QStringLiteral(" where KID = ") + QString::number(kid) + QStringLiteral(" order by CNT ");
}

bool TMirtaF::checkMonthField(ui::Edit* e) {
    // A record without its month could not be found in the month order.
    if (e->text().trimmed().isEmpty()) {
        ui::dialogs().message(QStringLiteral("日付を入力してください"));
        e->setFocus();
        return false;
    }
    const std::optional<sys::Month> m = sys::parseMonth(e->text());
    if (!m) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        e->setFocus();
        return false;
    }
    e->setText(sys::formatMonth(*m));
    return true;
}

// ---------------------------------------------------------------- tables

void TMirtaF::storePanel(int id, void (TMirtaF::*family)(int), const QString& table, const QString& keyColumn,
                         const ui::Label* key) {
    if (id == 2) (this->*family)(4);
    (this->*family)(5);
    stnm = table;
    swh = id == 2 ? QString()
                  : QStringLiteral(" where ") + keyColumn + QStringLiteral(" = ") +
                        QString::number(sys::toInt(key->caption()));
    ucSql(id == 2 ? 2 : 3);
    if (id == 2)
        uexSql();
    else
        storeCorrection(key->caption());
}

void TMirtaF::uq1D(int id) {
    switch (id) {
    case 1:  // open with the tail in swh, on the last row
        reloadGrid(tdm().q1D, QStringLiteral("AUYDD"));
        return;
    case 2:  // insert the daily panel under a new number
    case 3:  // update the row whose number the panel shows, every column included
        storePanel(id, &TMirtaF::uq1D, QStringLiteral("AUYDD"), QStringLiteral("CNT"), k11cntL);
        return;
    case 4:  // the next record number into k11cntL
        k11cntL->setCaption(nextRecordNumber(QStringLiteral(" select MAX(CNT) as CNT from AUYDD ")));
        return;
    case 5:  // the daily panel into slots 11 to 20; the account is the header's
        toSlots(11, {k11cntL->caption(), QString::number(account()), k13dtE->text(), k14ugE->text(), k15ngE->text(),
                     k16hgE->text(), k17zgL->caption(), k18usgL->caption(), k19urL->caption(), k20tyoE->text()});
        return;
    default:
        return;
    }
}

void TMirtaF::uq2M(int id) {
    switch (id) {
    case 1:  // open with the tail in swh, on the last row
        reloadGrid(tdm().q2M, QStringLiteral("AUYMM"));
        return;
    case 2:  // insert the monthly panel under a new number
    case 3:  // update the row whose number the panel shows
        storePanel(id, &TMirtaF::uq2M, QStringLiteral("AUYMM"), QStringLiteral("CNT"), k31cntL);
        return;
    case 4:  // the next record number into k31cntL
        k31cntL->setCaption(nextRecordNumber(QStringLiteral(" select MAX(CNT) as CNT from AUYMM ")));
        return;
    case 5:  // the monthly panel into slots 11 to 19; the account is the header's
        toSlots(11, {k31cntL->caption(), QString::number(account()), k33ymE->text(), k34ugE->text(), k35ngE->text(),
                     k36hgE->text(), k37zgL->caption(), k38urL->caption(), k39tyoE->text()});
        return;
    default:
        return;
    }
}

void TMirtaF::uq4Z(int id) {
    switch (id) {
    case 1:  // open every account in KID order, on the first
        swh = QStringLiteral(" order by KID ");
        reloadGrid(tdm().q4Z, QStringLiteral("AUYKZL"));
        tdm().q4Z.first();
        return;
    case 2:  // insert the account panel under a new id
    case 3:  // update the account whose id the panel shows
        storePanel(id, &TMirtaF::uq4Z, QStringLiteral("AUYKZL"), QStringLiteral("KID"), z11kidL);
        return;
    case 4:  // the next account id into z11kidL
        z11kidL->setCaption(nextRecordNumber(QStringLiteral(" select MAX(KID) as KID from AUYKZL ")));
        return;
    case 5:  // the account panel into slots 11 to 23
        toSlots(11, {z11kidL->caption(), z12znmE->text(), z13bnmE->text(), z14lvE->text(), z15vnmE->text(),
                     z16mtnE->text(), z17midE->text(), z18psE->text(), z19nbkE->text(), z20stE->text(),
                     z21syE->text(), z22idE->text(), z23tyE->text()});
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- panels

void TMirtaF::ud2PD(int id) {
    if (id == 1)  // clear to a new record
        clearPanel(k10ModL, {k11cntL, k12kidL, k17zgL, k18usgL, k19urL}, {k13dtE, k14ugE, k15ngE, k16hgE, k20tyoE});
    else if (id == 2)  // load the daily grid's current row for correction
        loadPanel(tdm().q1D, k10ModL,
                  {{k11cntL, "CNT"}, {k12kidL, "KID"}, {k17zgL, "ZG"}, {k18usgL, "USG"}, {k19urL, "UYR"}},
                  {{k13dtE, "DT"}, {k14ugE, "UG"}, {k15ngE, "NG"}, {k16hgE, "HG"}, {k20tyoE, "TYO"}});
}

void TMirtaF::ud3PM(int id) {
    if (id == 1)  // clear to a new record
        clearPanel(k30ModL, {k31cntL, k32kidL, k37zgL, k38urL}, {k33ymE, k34ugE, k35ngE, k36hgE, k39tyoE});
    else if (id == 2)  // load the monthly grid's current row for correction
        loadPanel(tdm().q2M, k30ModL, {{k31cntL, "CNT"}, {k32kidL, "KID"}, {k37zgL, "ZG"}, {k38urL, "UR"}},
                  {{k33ymE, "MM"}, {k34ugE, "UMG"}, {k35ngE, "NG"}, {k36hgE, "HG"}, {k39tyoE, "TYO"}});
}

void TMirtaF::ud4Z(int id) {
    if (id == 1) {  // reopen the account grid on the first account and clear to a new account
        uq4Z(1);
        clearPanel(z10ModL, {z11kidL},
                   {z12znmE, z13bnmE, z14lvE, z15vnmE, z16mtnE, z17midE, z18psE, z19nbkE, z20stE, z21syE, z22idE,
                    z23tyE});
    } else if (id == 2) {  // load the account grid's current row for correction
        loadPanel(tdm().q4Z, z10ModL, {{z11kidL, "KID"}},
                  {{z12znmE, "KNAM"}, {z13bnmE, "BNAM"}, {z14lvE, "LVR"}, {z15vnmE, "SVNAM"}, {z16mtnE, "MTNO"},
                   {z17midE, "MTID"}, {z18psE, "PASS"}, {z19nbkE, "NKBK"}, {z20stE, "NKST"}, {z21syE, "KZSY"},
                   {z22idE, "KZNO"}, {z23tyE, "TYO"}});
    }
}

// ---------------------------------------------------------------- account registration

void TMirtaF::registerAccount() {
    const QString mode = z10ModL->caption();
    if (mode != kNew && mode != kCorrect) return;
    const QString shown = z11kidL->caption();
    try {
        Batch batch(*this);
        uq4Z(mode == kNew ? 2 : 3);
        describeStep(QStringLiteral("口座 %1 の%2").arg(z11kidL->caption(), mode == kNew ? QStringLiteral("登録") : QStringLiteral("修正")));
        batch.commit();
    } catch (...) {
        z11kidL->setCaption(shown);
        throw;
    }
    ud4Z(1);
    followAccountList();
    // The reopened list stands on the record tab's account, so the next step goes on from it.
    if (const std::optional<std::int32_t> kid = sys::tryToInt(shownAccount_))
        tdm().q4Z.locate(QStringLiteral("KID"), QString::number(*kid));
}

void TMirtaF::followAccountList() {
    const auto nameOf = [this](const QString& kid) {
        const std::optional<std::int32_t> id = sys::tryToInt(kid);
        return id ? readColumns(QStringLiteral("select KNAM from AUYKZL where KID = ") + QString::number(*id) +
                                    QStringLiteral(" limit 1"),
                                {}, {"KNAM"})
                  : std::vector<QStringList>();
    };
    if (const std::vector<QStringList> n = nameOf(k01idE->text()); !n.empty()) k02knmL->setCaption(n.front()[0]);
    if (const std::vector<QStringList> n = nameOf(y01idE->text()); !n.empty()) y02knmL->setCaption(n.front()[0]);
}

}  // namespace mirta
