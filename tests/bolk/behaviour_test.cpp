// What a user of Bolk would notice, driven through the real window: running balances chained in
// entry order and per account, the grid showing what a recalculation or a correction stored, the
// list's cursor after a deletion, and the next number of an empty table.
#include "tests/bolk/bolk_fixture.h"

#include "tests/support/rows.h"

using testsupport::BolkTest;
using testsupport::press;
using testsupport::queryRows;
using testsupport::retype;

namespace {

class BolkBehaviourTest : public BolkTest {
protected:
    QStringList entries() { return rows(QStringLiteral("select * from AKZDTY order by CNT")); }
    QStringList accountEntries(int kid) {
        return rows(QStringLiteral("select * from AKZDTY where KID = %1 order by CNT").arg(kid));
    }
};

TEST_F(BolkBehaviourTest, TheRecalculationChainsInEntryOrderAndKeepsOtherAccounts) {
    // Account 1's entries dated out of their order, account 2's balance wrong on purpose.
    restartWith({QStringLiteral("delete from AKZDTY"),
                 QStringLiteral("insert into AKZDTY values (1, 1, '2022/10/05', 1, NULL, 100, 0, 'a')"),
                 QStringLiteral("insert into AKZDTY values (2, 2, '2022/10/01', 1, NULL, 7, 999, 'other')"),
                 QStringLiteral("insert into AKZDTY values (3, 1, '2022/10/01', 12, 30, NULL, 0, 'b')"),
                 QStringLiteral("insert into AKZDTY values (4, 1, '2022/10/03', 1, NULL, 5, 0, 'c')")});
    toTab(0, 1);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("a04rcB"));
    press(Qt::Key_Return);
    EXPECT_EQ(entries(), (QStringList{"1|1|2022/10/05|1|<null>|100|100|a", "2|2|2022/10/01|1|<null>|7|999|other",
                                      "3|1|2022/10/01|12|30|<null>|70|b", "4|1|2022/10/03|1|<null>|5|75|c"}));
    EXPECT_EQ(queryRows(form->tdm().qkm), accountEntries(1));  // the grid shows the new balances
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkBehaviourTest, AfterAnF3CorrectionTheGridShowsTheStoredRow) {
    restartWith({QStringLiteral("insert into AKZDTY values (2, 1, '2022/10/02', 12, 3, NULL, 7, 'x')")});
    toTab(0, 1);
    press(Qt::Key_Return);
    for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);  // to the memo field
    ASSERT_EQ(focused(), QStringLiteral("a18tyoE"));
    press(Qt::Key_F1);
    ASSERT_EQ(focused(), QStringLiteral("dg1"));
    press(Qt::Key_F3);  // the last entry
    ASSERT_EQ(form->a12cntL->caption(), QStringLiteral("2"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    retype(QStringLiteral("4"));  // paid 4 instead of 3
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);  // the balance proposed from the entry before: 10 - 4
    EXPECT_EQ(form->a17zgE->text(), QStringLiteral("6"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("a19rgB"));
    press(Qt::Key_Return);
    const QStringList stored{"1|1|2022/10/01|3|<null>|10|10|繰越", "2|1|2022/10/02|12|4|<null>|6|x"};
    EXPECT_EQ(entries(), stored);
    EXPECT_EQ(queryRows(form->tdm().qkm), stored);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkBehaviourTest, CtrlDeleteLeavesTheCursorWhereTheDeletedAccountStood) {
    struct Case {
        const char* name;
        int downs;  // rows down from the first before the deletion
        QStringList kept;
        const char* currentKid;
    };
    const Case cases[] = {
        {"the second of four", 1, {"1", "3", "4"}, "3"},
        {"the last of four", 3, {"1", "2", "3"}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWith({QStringLiteral("delete from AKZLST where KID <> 1"),
                     QStringLiteral("insert into AKZLST values (2, 1, '普通', 'B', '002', '22', NULL)"),
                     QStringLiteral("insert into AKZLST values (3, 1, '普通', 'C', '003', '33', NULL)"),
                     QStringLiteral("insert into AKZLST values (4, 1, '普通', 'D', '004', '44', NULL)")});
        toTab(0, 3);
        ASSERT_EQ(focused(), QStringLiteral("dg3"));
        for (int i = 0; i < c.downs; ++i) press(Qt::Key_Down);
        press(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rows(QStringLiteral("select KID from AKZLST order by rowid")), c.kept);
        const db::Query& q = form->tdm().qkl;
        EXPECT_EQ(q.valueAt(q.recNo(), q.fieldIndex(QStringLiteral("KID"))), QString::fromUtf8(c.currentKid));
        press(Qt::Key_Delete, Qt::ControlModifier);  // the account under the cursor goes next
        QStringList left = c.kept;
        left.removeOne(QString::fromUtf8(c.currentKid));
        EXPECT_EQ(rows(QStringLiteral("select KID from AKZLST order by rowid")), left);
    }
}

TEST_F(BolkBehaviourTest, TheNextNumberOfAnEmptyTableIsOne) {
    // Start-up puts an example row into an empty table, so the tables are emptied while it runs.
    struct Case {
        const char* sql;
        const char* entry;  // the next number of the account entries
        const char* cash;   // and of the cash book
    };
    const Case cases[] = {
        {"delete from AKZDTY; delete from AKZGIO", "1", "1"},
        {"update AKZDTY set CNT = 7; update AKZGIO set CNT = 41", "8", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        restartWith({});
        for (const QString& s : QString::fromUtf8(c.sql).split(QLatin1Char(';'))) dm->csq.execute(s.trimmed());
        form->uq1(4);
        form->uq4(4);
        EXPECT_EQ(form->a12cntL->caption(), QString::fromUtf8(c.entry));
        EXPECT_EQ(form->d11cntL->caption(), QString::fromUtf8(c.cash));
    }
}

}  // namespace
