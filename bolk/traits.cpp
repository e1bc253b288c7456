// Bolk's tables in bootstrap order with their example rows.
#include "bolk/traits.h"

namespace bolk {

framework::ProgramTraits programTraits() {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Bolk");
    t.fullDatabasePath = true;
    t.rebuildClosing = QStringLiteral("ﾃｰﾌﾞﾙ構造ﾃﾞｰﾀ読込完了しました ");
    t.tables = {
        {QStringLiteral("AKZDTY"), 5, {"1", "1", "2022/10/01", "3", "", "10", "10", "繰越"}, {}},
        {QStringLiteral("AKZLST"), 6, {"1", "1", "普通", "ゆうちょ(例)", "058", "1234567", ""}, {}},
        {QStringLiteral("AKZGIO"), 7, {"1", "2022/10/07", "", "10", "10", "繰越"}, {}},
        {QStringLiteral("LKSZ"), 0, {}, {}},
    };
    return t;
}

}  // namespace bolk
