// Bolk's tables in bootstrap order with their example rows.
#include "bolk/traits.h"

namespace bolk {

framework::ProgramTraits programTraits() {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Bolk");
    t.fullDatabasePath = true;
    t.rebuildClosing = QStringLiteral("ﾃｰﾌﾞﾙ構造ﾃﾞｰﾀ読込完了しました ");
    // The entries are read an account at a time in record order (where KID = n order by CNT, the
    // recalculation too) and by record number (MAX(CNT), where CNT = n); the cash book in record
    // order; the account list by its id, and in groups (order by SD, KID) by the balance summary.
    // The summary table is emptied and written whole, and read in the order it was written.
    // The charts read the entries of a span of dates by (KID, DT, CNT) and (DT, CNT), the balance
    // carried into the span by (KID, CNT) and (CNT), and the summary's subtotal rows by KID.
    t.tables = {
        {QStringLiteral("AKZDTY"), 5, {"1", "1", "2022/10/01", "3", "", "10", "10", "繰越"}, {},
         {{"CNT"}, {"KID", "CNT"}, {"KID", "DT", "CNT"}}},
        {QStringLiteral("AKZLST"), 6, {"1", "1", "普通", "ゆうちょ(例)", "058", "1234567", ""}, {},
         {{"KID"}, {"SD", "KID"}}},
        {QStringLiteral("AKZGIO"), 7, {"1", "2022/10/07", "", "10", "10", "繰越"}, {}, {{"CNT"}, {"DT", "CNT"}}},
        {QStringLiteral("LKSZ"), 0, {}, {}, {{"KID"}}},
    };
    return t;
}

}  // namespace bolk
