// The CSV tab: writes and reads the weather and daylight tables, and resets the tab of a table read.
#include "sollux/sollux_form.h"

#include "framework/csv_transfer.h"

namespace sollux {

void TSolluxF::uq3CSV(int id) {
    framework::CsvTransfer transfer(*this, framework::solluxCsv());
    transfer.run(id);
    if (!transfer.lastRead().done) return;
    if (id == 2) ud1(1);  // the weather table was read
    if (id == 4) ud2(1);  // the daylight table was read
}

}  // namespace sollux
