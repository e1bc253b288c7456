// The CSV tab: writes and reads Mirta's four tables; after a read the screens over the table read
// show its new rows and its panel starts anew, while the other tables' panels keep what is typed.
#include "mirta/mirta_form.h"

#include "framework/csv_transfer.h"
#include "platform/sys/checked.h"

#include <optional>
#include <vector>

namespace mirta {

void TMirtaF::uq5C(int id) {
    framework::CsvTransfer transfer(*this, framework::mirtaCsv());
    transfer.run(id);
    if (id % 2 != 0 || !transfer.lastRead().done) return;
    // A panel left in correction on a replaced row would overwrite another record: the panel of
    // the table read starts anew.
    switch (id) {
    case 2:  // AUYDD: the record tab's daily grid
        ud2PD(1);
        swh = accountFilter(account());
        uq1D(1);
        return;
    case 4:  // AUYMM: the monthly grid and the month-end balances the two headers show
        ud3PM(1);
        recordBalance();
        forecastBalance();
        return;
    case 6:  // AUYYS: the forecast grid, once it has been opened
        if (tdm().q3Y.active()) {
            swh = accountFilter(forecastAccount());
            uq3Y(1);
        }
        return;
    case 8: {  // AUYKZL: the account grid and panel; both headers' names from the new list
        const QString kid = k01idE->text();
        ud4Z(1);
        // The record tab keeps its account, and its next step starts there, when the list holds it.
        tdm().q4Z.locate(QStringLiteral("KID"), kid);
        const auto nameOf = [this](const QString& account, ui::Label* name) {
            const std::optional<std::int32_t> n = sys::tryToInt(account);
            if (!n) return;
            const std::vector<QStringList> found = readColumns(
                QStringLiteral("select KNAM from AUYKZL where KID = ") + QString::number(*n) +
                    QStringLiteral(" order by rowid limit 1"),
                {}, {"KNAM"});
            if (!found.empty()) name->setCaption(found.front().front());
        };
        nameOf(kid, k02knmL);
        nameOf(y01idE->text(), y02knmL);
        return;
    }
    default:
        return;
    }
}

}  // namespace mirta
