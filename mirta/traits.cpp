// Mirta's tables in bootstrap order with their example rows.
#include "mirta/traits.h"

namespace mirta {

framework::ProgramTraits programTraits() {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Mirta");
    t.fullDatabasePath = true;
    t.dropPrefix = QStringLiteral(" drop table if exists ");
    t.dropSuffix = QStringLiteral("; ");
    t.rebuildClosing = QStringLiteral("ﾃｰﾌﾞﾙ作成を終了しました");
    t.hasLookupQuery = true;
    t.hasCreateMode = true;
    // The record tables are read an account at a time in record order (where KID = n order by
    // CNT), and by record number (MAX(CNT), where CNT = n); an account's month-end balance is
    // looked up by its month; the account list is read by its id.
    // The charts read an account's records of a span of dates or months by (KID, DT, CNT) and
    // (KID, MM, CNT), and the daily balance carried into the span by (KID, CNT).
    const std::vector<QStringList> records = {{"CNT"}, {"KID", "CNT"}, {"KID", "DT", "CNT"}};
    const std::vector<QStringList> months = {{"CNT"}, {"KID", "CNT"}, {"KID", "MM", "CNT"}};
    t.tables = {
        {QStringLiteral("AUYDD"), 5, {"1", "1", "2022/10/11", "", "10000", "", "10000", "", "", "繰越"}, {}, records},
        {QStringLiteral("AUYMM"), 6, {"1", "1", "2022/09", "", "0", "0", "0", "0", "繰越"}, {},
         {{"CNT"}, {"KID", "CNT"}, {"MM", "KID"}, {"KID", "MM", "CNT"}}},
        {QStringLiteral("AUYYS"), 7, {"1", "1", "2022/10", "10", "0", "0", "0", "繰越"}, {}, months},
        {QStringLiteral("AUYKZL"), 8,
         {"1", "XM01(仮)", "WMT(仮)", "400", "XMxxx", "MT4", "1xxx", "qzvw", "銀行名", "支店名", "普通", "1234..", "(仮)"},
         {},
         {{"KID"}}},
        {QStringLiteral("AUYFP"), 0, {}, {}},
        {QStringLiteral("AUYFT"), 0, {}, {}},
    };
    return t;
}

}  // namespace mirta
