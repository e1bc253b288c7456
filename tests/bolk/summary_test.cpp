// The 残高集計 tab driven through the real window: the balance of each account on a date, the
// subtotals per group, the total of ids 1 to 98, and what the run leaves behind.
#include "tests/bolk/bolk_fixture.h"

using testsupport::BolkTest;
using testsupport::press;
using testsupport::retype;

namespace {

// Three accounts in two groups with one entry each: 100, 50 and 30.
const QStringList kThreeAccounts{
    QStringLiteral("delete from AKZLST"),
    QStringLiteral("delete from AKZDTY"),
    QStringLiteral("insert into AKZLST values (1, 1, '普通', 'A', '001', '11', NULL)"),
    QStringLiteral("insert into AKZLST values (2, 1, '普通', 'B', '002', '22', NULL)"),
    QStringLiteral("insert into AKZLST values (3, 2, '普通', 'C', '003', '33', NULL)"),
    QStringLiteral("insert into AKZDTY values (1, 1, '2022/10/01', 1, NULL, 100, 100, 'a')"),
    QStringLiteral("insert into AKZDTY values (2, 2, '2022/10/02', 1, NULL, 50, 50, 'b')"),
    QStringLiteral("insert into AKZDTY values (3, 3, '2022/10/03', 1, NULL, 30, 30, 'c')"),
};

// Reads the summary in the order its rows were written, so the tests also check that accounts
// precede their group's subtotal and the total comes last. The fields are group, id, name, entry
// date, balance, memo and the date asked for; subtotals and the total carry id 99.
class SummaryTest : public BolkTest {
protected:
    QStringList summary() { return rows(QStringLiteral("select * from LKSZ order by rowid")); }
};

TEST_F(SummaryTest, BalancesSubtotalsAndTotalOnADate) {
    // Each case adds its sql to the three accounts. A subtotal sums its group's balances, 100 + 50
    // = 150, and is null when there are none. The total, 150 + 30 = 180, carries the last group's
    // number.
    struct Case {
        const char* name;
        QStringList sql;
        const char* date;
        // Ids 0 and 99 count in their group, 7 + 30 + 9 = 46, while the total stays 180. An
        // account without a qualifying entry gets no row; one whose last entry has a null balance
        // keeps its row and adds nothing, so that total is 100 + 30 = 130.
        QStringList expected;
    };
    const QString d = QStringLiteral("2022/10/20");
    // Among entries up to the date, the highest number decides: for account 1, number 6 of
    // 2022/09/30 gives 105, and 105 + 50 = 155. The large case reaches 1999999900 + 500000000 =
    // 2499999900, above the signed 32-bit limit of 2147483647. A date typed as 2022/10/1 is padded
    // to the stored form, so the entry of that day counts.
    const Case cases[] = {
        {"three accounts in two groups",
         {},
         "2022/10/20",
         {"1|1|A|2022/10/01|100|a|2022/10/20", "1|2|B|2022/10/02|50|b|2022/10/20",
          "1|99|SD計|<null>|150|<null>|2022/10/20", "2|3|C|2022/10/03|30|c|2022/10/20",
          "2|99|SD計|<null>|30|<null>|2022/10/20", "2|99|合計|<null>|180|<null>|2022/10/20"}},
        {"an account without entries and a group without balances",
         {"insert into AKZLST values (4, 1, '普通', 'D', '004', '44', NULL)",
          "insert into AKZLST values (5, 3, '普通', 'E', '005', '55', NULL)"},
         "2022/10/20",
         {"1|1|A|2022/10/01|100|a|2022/10/20", "1|2|B|2022/10/02|50|b|2022/10/20",
          "1|99|SD計|<null>|150|<null>|2022/10/20", "2|3|C|2022/10/03|30|c|2022/10/20",
          "2|99|SD計|<null>|30|<null>|2022/10/20", "3|99|SD計|<null>|<null>|<null>|2022/10/20",
          "3|99|合計|<null>|180|<null>|2022/10/20"}},
        {"ids 0 and 99 count in their group only",
         {"insert into AKZLST values (0, 2, '普通', 'Z', '000', '00', NULL)",
          "insert into AKZLST values (99, 2, '普通', 'N', '099', '99', NULL)",
          "insert into AKZDTY values (4, 0, '2022/10/04', 1, NULL, 7, 7, NULL)",
          "insert into AKZDTY values (5, 99, '2022/10/04', 1, NULL, 9, 9, NULL)"},
         "2022/10/20",
         {"1|1|A|2022/10/01|100|a|2022/10/20", "1|2|B|2022/10/02|50|b|2022/10/20",
          "1|99|SD計|<null>|150|<null>|2022/10/20", "2|0|Z|2022/10/04|7|<null>|2022/10/20",
          "2|3|C|2022/10/03|30|c|2022/10/20", "2|99|N|2022/10/04|9|<null>|2022/10/20",
          "2|99|SD計|<null>|46|<null>|2022/10/20", "2|99|合計|<null>|180|<null>|2022/10/20"}},
        {"the entry registered last counts, and entries after the date do not",
         {"insert into AKZDTY values (6, 1, '2022/09/30', 1, NULL, 5, 105, 'later cnt')",
          "insert into AKZDTY values (7, 2, '2022/10/03', 1, NULL, 5, 55, 'after')"},
         "2022/10/02",
         {"1|1|A|2022/09/30|105|later cnt|2022/10/02", "1|2|B|2022/10/02|50|b|2022/10/02",
          "1|99|SD計|<null>|155|<null>|2022/10/02", "2|99|SD計|<null>|<null>|<null>|2022/10/02",
          "2|99|合計|<null>|155|<null>|2022/10/02"}},
        {"sums past 32 bits",
         {"update AKZDTY set UG = 1999999900, ZG = 1999999900 where KID = 1",
          "update AKZDTY set UG = 500000000, ZG = 500000000 where KID = 2"},
         "2022/10/20",
         {"1|1|A|2022/10/01|1999999900|a|2022/10/20", "1|2|B|2022/10/02|500000000|b|2022/10/20",
          "1|99|SD計|<null>|2499999900|<null>|2022/10/20", "2|3|C|2022/10/03|30|c|2022/10/20",
          "2|99|SD計|<null>|30|<null>|2022/10/20", "2|99|合計|<null>|2499999930|<null>|2022/10/20"}},
        {"an account whose last entry has an empty balance",
         {"insert into AKZDTY values (4, 2, '2022/10/05', 1, NULL, 5, NULL, 'e')"},
         "2022/10/20",
         {"1|1|A|2022/10/01|100|a|2022/10/20", "1|2|B|2022/10/05|<null>|e|2022/10/20",
          "1|99|SD計|<null>|100|<null>|2022/10/20", "2|3|C|2022/10/03|30|c|2022/10/20",
          "2|99|SD計|<null>|30|<null>|2022/10/20", "2|99|合計|<null>|130|<null>|2022/10/20"}},
        {"a date with one-digit parts", {}, "2022/10/1",
         {"1|1|A|2022/10/01|100|a|2022/10/01", "1|99|SD計|<null>|100|<null>|2022/10/01",
          "2|99|SD計|<null>|<null>|<null>|2022/10/01", "2|99|合計|<null>|100|<null>|2022/10/01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database keeps the previous case's rows. kThreeAccounts clears accounts and entries;
        // the run itself has to replace the old summary rows.
        restartWith(kThreeAccounts + c.sql);
        toTab(0, 2);
        ASSERT_EQ(focused(), QStringLiteral("b01dtE"));
        EXPECT_EQ(form->b01dtE->text(), d);  // today, proposed on entering
        EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓ｷｰで日付が変わります"));
        retype(QString::fromUtf8(c.date));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("b02skB"));
        press(Qt::Key_Return);
        EXPECT_EQ(summary(), c.expected);
        // SQLite can hold mixed types in one column, so a balance stored as text could read the
        // same above.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from LKSZ where typeof(ZG) not in ('integer', 'null')")),
                  QStringList{"0"});
        const db::Query& shown = form->tdm().qzs;
        // A differing row count must stop the test here, since the loop indexes the expected list
        // by row.
        ASSERT_EQ(shown.recordCount(), c.expected.size());
        // The grid shows every balance whole.
        const int zg = shown.fieldIndex(QStringLiteral("ZG"));
        for (int row = 0; row < shown.recordCount(); ++row) {
            // Section 4, counted from 0, is the balance. The query gives an empty string for null,
            // so the marker is taken out first.
            EXPECT_EQ(shown.valueAt(row, zg), c.expected[row].section(QLatin1Char('|'), 4, 4).remove(QStringLiteral("<null>")));
            // The width is compared in characters: 2499999930 needs at least 10.
            EXPECT_LE(shown.valueAt(row, zg).size(), shown.displayWidth(zg));
        }
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

TEST_F(SummaryTest, AnEmptyDateLetsNoEntryQualify) {
    restartWith(kThreeAccounts);
    // Entering the field would propose today, so the button is clicked directly. Accounts then get
    // no rows, while the subtotals and the total are still written, with null balances.
    form->b02skB->click();  // the date field never entered
    EXPECT_EQ(summary(), (QStringList{"1|99|SD計|<null>|<null>|<null>|<null>", "2|99|SD計|<null>|<null>|<null>|<null>",
                                      "2|99|合計|<null>|<null>|<null>|<null>"}));
}

TEST_F(SummaryTest, AnEmptyAccountListWritesTheTotalAlone) {
    toTab(0, 3);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(rows(QStringLiteral("select count(*) from AKZLST")), QStringList{"0"});
    press(Qt::Key_Backtab, Qt::ShiftModifier);  // the list grid keeps Esc: back to the tab strip
    ASSERT_EQ(focused(), QStringLiteral("pc"));
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    // Without accounts there is no last group, so the total's group is null. The deleted account's
    // entry is still in AKZDTY but adds nothing.
    EXPECT_EQ(summary(), QStringList{"<null>|99|合計|<null>|<null>|<null>|2022/10/20"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(SummaryTest, AnInvalidDateStopsTheRunBeforeAnythingChanges) {
    // The old row is a marker: a run that cleared the table before checking the date would lose
    // it.
    restartWith(kThreeAccounts + QStringList{QStringLiteral("insert into LKSZ values (1, 1, 'old', NULL, 1, NULL, NULL)")});
    toTab(0, 2);
    retype(QStringLiteral("2022/13/01"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("日付を確認してください"));
    EXPECT_EQ(summary(), QStringList{"1|1|old|<null>|1|<null>|<null>"});
}

TEST_F(SummaryTest, AFailingRowRollsTheRunBack) {
    // The trigger refuses account 3, which comes after accounts 1 and 2 and the first subtotal.
    // Finding just the old row afterwards shows that clearing and inserting are undone together.
    restartWith(kThreeAccounts + QStringList{QStringLiteral("insert into LKSZ values (1, 1, 'old', NULL, 1, NULL, NULL)"),
                                             QStringLiteral("create trigger refuse before insert on LKSZ when new.KID = 3 "
                                                            "begin select raise(abort, 'refused here'); end")});
    toTab(0, 2);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("refused here"))) << errors();
    EXPECT_EQ(summary(), QStringList{"1|1|old|<null>|1|<null>|<null>"});
}

TEST_F(SummaryTest, AfterARunTheAccountsStepInGroupOrderAndTheEntryGridKeepsItsAccount) {
    // Moving account 1 to group 3 makes the group order 2, 3, 1, which differs from the order by
    // id.
    restartWith(kThreeAccounts + QStringList{QStringLiteral("update AKZLST set SD = 3 where KID = 1")});
    toTab(0, 2);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    // The entry grid still shows account 1, the one its id field shows.
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("1"));
    // The run covers all three accounts, yet this query must still hold account 1's single entry.
    const db::Query& q = form->tdm().qkm;
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.valueAt(0, q.fieldIndex(QStringLiteral("KID"))), QStringLiteral("1"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);  // from 集計 back to the date, and Esc to the tabs
    ASSERT_EQ(focused(), QStringLiteral("b01dtE"));
    press(Qt::Key_Escape);
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    press(Qt::Key_Down);  // the list stands on its last row (account 1, group 3): Down wraps to 2
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("2"));
    press(Qt::Key_Down);
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("3"));
    press(Qt::Key_Down);
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("1"));
}

}  // namespace
