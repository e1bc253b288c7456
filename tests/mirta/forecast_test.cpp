// The 運用予測 tab driven through the real window: the top-up to 36 months after the header month,
// rates and payouts typed into the grid, and the calculation that numbers the months afresh.
#include "tests/mirta/mirta_fixture.h"

#include "platform/ui/keys.h"

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::type;

namespace {

class ForecastTest : public MirtaTest {
protected:
    // From the account field to the forecast tab's account field, by the tab strip.
    void toForecast() {
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("y01idE"));
    }
    QStringList forecast() { return rows(QStringLiteral("select * from AUYYS order by CNT")); }
};

TEST_F(ForecastTest, TopUpToThirtySixMonthsAndTheWorkedCalculation) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    restart();
    toForecast();
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーでIDが変わります "));
    const QStringList topped = forecast();  // entering the field the first time tops up
    ASSERT_EQ(topped.size(), 36);
    EXPECT_EQ(topped[1], QStringLiteral("2|1|2022/11|10|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(topped[35], QStringLiteral("36|1|2025/09|10|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(form->y05cntL->caption(), QStringLiteral("2"));
    press(Qt::Key_Down);  // the one account again: a step adds no rows
    EXPECT_EQ(forecast(), topped);
    EXPECT_EQ(form->y05cntL->caption(), QStringLiteral("2"));

    // A payout of 500 typed into the second row's cell, stored by the calculation's click.
    press(Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(focused(), QStringLiteral("dg3Y"));
    press(Qt::Key_Down);
    for (int i = 0; i < 8 && form->dg3Y->selectedField() != QStringLiteral("HG"); ++i) press(Qt::Key_Right);
    ASSERT_EQ(form->dg3Y->selectedField(), QStringLiteral("HG"));
    type(QStringLiteral("500"));
    press(Qt::Key_Return);
    press(Qt::Key_Y, Qt::AltModifier);
    const QStringList calculated = forecast();
    EXPECT_EQ(calculated.mid(0, 3), (QStringList{"1|1|2022/10|10|1000|0|11000|繰越", "2|1|2022/11|10|1100|500|11600|<null>",
                                                 "3|1|2022/12|10|1160|<null>|12760|<null>"}));
    // The balance at the end of the chain: each month's profit on the whole hundreds of the one before.
    EXPECT_EQ(calculated[35], QStringLiteral("36|1|2025/09|10|26850|<null>|295410|<null>"));
    EXPECT_EQ(form->tdm().q3Y.recNo(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(ForecastTest, ANewForecastStartsAtRateThirtyAndTheCalculationRenumbersItsMonths) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 1000, 0, null)"));
    exec(QStringLiteral("insert into AUYYS (CNT, KID, MM, YUR) values (2, 2, '2022/11', 5)"));  // another account
    restart();
    toForecast();
    QStringList topped = forecast();
    ASSERT_EQ(topped.size(), 38);
    EXPECT_EQ(topped[2], QStringLiteral("3|1|2022/12|30|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(topped[37], QStringLiteral("38|1|2025/11|30|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(form->tdm().q3Y.recordCount(), 37);  // all of the account's rows, the header month's too
    press(Qt::Key_Y, Qt::AltModifier);
    const QStringList calculated = forecast();
    EXPECT_EQ(calculated[0], QStringLiteral("1|1|2022/10|10|0|0|0|繰越"));  // not after the header month
    EXPECT_EQ(calculated[1], QStringLiteral("2|2|2022/11|5|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(calculated[2], QStringLiteral("3|1|2022/11|30|300|<null>|1300|<null>"));
    EXPECT_EQ(calculated[3], QStringLiteral("4|1|2022/12|30|390|<null>|1690|<null>"));
    EXPECT_EQ(calculated[37], QStringLiteral("38|1|2025/10|30|2832930|<null>|12276070|<null>"));
}

// Three accounts: 1 closing 2022/10 at 2500, 2 with only 2022/09 and no forecast, 3 closing
// 2022/10 at 1200 with one forecast row at rate 5.
class ForecastSteppingTest : public ForecastTest {
protected:
    void SetUp() override {
        ForecastTest::SetUp();
        exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (2, 'B口座'), (3, 'C口座')"));
        exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 2500, 0, null), "
                            "(3, 2, '2022/09', 0, 0, 0, 800, 0, null), (4, 3, '2022/10', 0, 0, 0, 1200, 0, null)"));
        exec(QStringLiteral("insert into AUYYS (CNT, KID, MM, YUR) values (2, 3, '2022/11', 5)"));
        restart();
    }
    // Text typed into both panels of the record tab, then by Shift+Tab back to the account
    // field and on to the forecast's account field.
    void typeIntoTheRecordTab() {
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
        press(Qt::Key_Down);  // the day after the proposed 2022/10/11
        press(Qt::Key_Return);
        type(QStringLiteral("100"));
        for (int i = 0; i < 8 && focused() != QStringLiteral("k33ymE"); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        type(QStringLiteral("50"));
        for (int i = 0; i < 16 && focused() != QStringLiteral("k01idE"); ++i) press(Qt::Key_Backtab);
        ASSERT_EQ(focused(), QStringLiteral("k01idE"));
        toForecast();
    }
    // What the record tab shows: header, both panels, the account cursor and the grids' rows.
    QStringList recordTab() {
        QStringList shown;
        for (ui::Edit* e : {form->k01idE, form->k03ymE, form->k13dtE, form->k14ugE, form->k20tyoE, form->k33ymE,
                            form->k34ugE})
            shown << e->name() + "=" + e->text();
        for (ui::Label* l : {form->k02knmL, form->k04zgL, form->k10ModL, form->k17zgL, form->k30ModL})
            shown << l->name() + "=" + l->caption();
        mirta::Tdm& d = form->tdm();
        shown << "q4Z=" + d.q4Z.asString(QStringLiteral("KID"))
              << QStringLiteral("q1D=%1/%2").arg(d.q1D.recNo()).arg(d.q1D.recordCount())
              << QStringLiteral("q2M=%1/%2").arg(d.q2M.recNo()).arg(d.q2M.recordCount());
        return shown;
    }
    QString forecastHeader() {
        return QStringList{form->y01idE->text(), form->y02knmL->caption(), form->y03ymE->text(),
                           form->y04zgL->caption()}
            .join(QLatin1Char('|'));
    }
};

TEST_F(ForecastSteppingTest, StepsMoveTheForecastAloneAndAddNoRows) {
    typeIntoTheRecordTab();
    const QStringList record = recordTab();
    EXPECT_TRUE(record.contains(QStringLiteral("k14ugE=100"))) << record.join(' ').toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("k34ugE=50"))) << record.join(' ').toStdString();
    const QStringList stored = forecast();  // the first entry topped account 1 up to 36
    ASSERT_EQ(stored.size(), 38);
    const QStringList days = rows(QStringLiteral("select * from AUYDD order by CNT"));
    struct Step {
        Qt::Key key;
        const char* field;
        const char* header;  // y01idE|y02knmL|y03ymE|y04zgL
        int gridRows;        // the account's forecast rows in the grid
    };
    const Step steps[] = {
        {Qt::Key_Down, "y01idE", "2|B口座|2022/10|", 0},  // no monthly record for 2022/10
        {Qt::Key_Down, "y01idE", "3|C口座|2022/10|1200", 1},
        {Qt::Key_Down, "y01idE", "1|XM01(仮)|2022/10|2500", 37},  // past the last account: the first
        {Qt::Key_Up, "y01idE", "3|C口座|2022/10|1200", 1},        // before the first: the last
        {Qt::Key_Up, "y03ymE", "3|C口座|2022/09|", 1},
        {Qt::Key_Down, "y03ymE", "3|C口座|2022/10|1200", 1},
        {Qt::Key_Down, "y03ymE", "3|C口座|2022/11|", 1},
    };
    for (const Step& s : steps) {
        if (focused() != QString::fromUtf8(s.field)) press(Qt::Key_Return);
        ASSERT_EQ(focused(), QString::fromUtf8(s.field));
        press(s.key);
        SCOPED_TRACE(s.header);
        EXPECT_EQ(forecastHeader(), QString::fromUtf8(s.header));
        EXPECT_EQ(form->tdm().q3Y.recordCount(), s.gridRows);
        EXPECT_EQ(forecast(), stored);
        EXPECT_EQ(recordTab(), record);
    }
    // Back on the record tab by keys: the typed text, the month and the stored rows are as they were.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("pc"));
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("k01idE"));
    EXPECT_EQ(recordTab(), record);
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD order by CNT")), days);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(ForecastSteppingTest, TheCalculationOfAnAccountSteppedToTopsItsForecastUpFirst) {
    exec(QStringLiteral("insert into AUYMM values (5, 2, '2022/10', 0, 0, 0, 1000, 0, null)"));
    struct Case {
        int downs;            // steps from account 1
        const char* account;  // KID of the calculated rows
        const char* first3;   // CNT offset from the highest number before|MM|YUR|YUG|HG|ZG of the first three
    };
    // Account 2 has no forecast: 36 rows at rate 30, renumbered from the month after 2022/10.
    // Account 3 has one row at rate 5: 35 more follow it at its rate.
    const Case cases[] = {
        {1, "2", "1|2022/11|30|300|<null>|1300;2|2022/12|30|390|<null>|1690;3|2023/01|30|480|<null>|2170"},
        {2, "3", "-|2022/11|5|60|<null>|1260;1|2022/12|5|60|<null>|1320;2|2023/01|5|65|<null>|1385"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        restart();
        toForecast();  // the first entry tops account 1 up
        for (int i = 0; i < c.downs; ++i) press(Qt::Key_Down);
        ASSERT_EQ(form->y01idE->text(), QString::fromUtf8(c.account));
        const QStringList others = rows(QStringLiteral("select * from AUYYS where KID <> %1 order by CNT").arg(c.account));
        const int highest = rows(QStringLiteral("select max(CNT) from AUYYS")).value(0).toInt();
        press(Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
        const QStringList mine = rows(
            QStringLiteral("select CNT, MM, YUR, YUG, HG, ZG from AUYYS where KID = %1 order by CNT").arg(c.account));
        ASSERT_EQ(mine.size(), 36);
        QStringList first3;
        for (const QString& r : mine.mid(0, 3)) {
            const int cnt = r.section(QLatin1Char('|'), 0, 0).toInt();
            first3 << (cnt > highest ? QString::number(cnt - highest) : QStringLiteral("-")) + "|" +
                          r.section(QLatin1Char('|'), 1);
        }
        EXPECT_EQ(first3.join(QLatin1Char(';')), QString::fromUtf8(c.first3));
        EXPECT_EQ(mine.last().section(QLatin1Char('|'), 1, 1), QStringLiteral("2025/10"));
        EXPECT_EQ(rows(QStringLiteral("select * from AUYYS where KID <> %1 order by CNT").arg(c.account)), others);
        EXPECT_EQ(form->tdm().q3Y.recordCount(), 36);
        EXPECT_EQ(focused(), QStringLiteral("dg3Y"));
        dialogs.errors.clear();
    }
}

TEST_F(ForecastTest, ProfitIsTheRateOfTheWholeHundreds) {
    struct Case {
        int balance;
        int rate;
        const char* stored;  // YUG|ZG of the one forecast row
    };
    const Case cases[] = {{150, 10, "10|160"}, {99, 10, "0|99"}, {-150, 10, "-10|-160"}, {10000, -5, "-500|9500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        exec(QStringLiteral("update AUYMM set ZG = %1").arg(c.balance));
        exec(QStringLiteral("update AUYYS set YUR = %1").arg(c.rate));
        restart();
        toForecast();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("y05ycB"));
        press(Qt::Key_Return);
        EXPECT_EQ(rows(QStringLiteral("select YUG || '|' || ZG from AUYYS where CNT = 1")), QStringList{c.stored});
    }
}

TEST_F(ForecastTest, TheCalculationUpdatesTheRowsItReadsNotEveryRowOfTheirNumber) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    // Another account's row under the example row's number, as a CSV read can bring it.
    exec(QStringLiteral("insert into AUYYS values (1, 2, '2022/10', 7, null, null, null, 'other')"));
    restart();
    toForecast();
    press(Qt::Key_Y, Qt::AltModifier);
    const QStringList calculated = rows(QStringLiteral("select * from AUYYS where CNT = 1 order by rowid"));
    EXPECT_EQ(calculated, (QStringList{"1|1|2022/10|10|1000|0|11000|繰越", "1|2|2022/10|7|<null>|<null>|<null>|other"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(ForecastTest, ACalculationThatCannotFinishStoresNothing) {
    exec(QStringLiteral("insert into AUYYS (CNT, KID, MM, YUR) values (2, 1, '2022/11', 10), (3, 1, '2022/12', null)"));
    exec(QStringLiteral("update AUYMM set ZG = 1000"));
    restart();
    toForecast();
    const QStringList before = forecast();
    press(Qt::Key_Y, Qt::AltModifier);  // the third row has no rate
    EXPECT_EQ(forecast(), before);
    ASSERT_EQ(dialogs.errors.size(), 1);
}

}  // namespace
