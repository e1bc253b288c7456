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
    press(Qt::Key_Down);  // the one account again and a top-up: already 36 after the header month
    EXPECT_EQ(forecast().size(), 36);
    EXPECT_EQ(form->y05cntL->caption(), QStringLiteral("37"));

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

TEST_F(ForecastTest, SteppingTheMonthMovesBothHeadersAndTopsUpAfterTheNewMonth) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 0, 0, 0, 2500, 0, null)"));
    toForecast();
    ASSERT_EQ(forecast().size(), 1);  // the example row's seeding opened the grid: no top-up on entering
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("y03ymE"));
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーで年月が変わります "));
    press(Qt::Key_Down);
    EXPECT_EQ(form->y03ymE->text(), QStringLiteral("2022/10"));
    EXPECT_EQ(form->y04zgL->caption(), QStringLiteral("2500"));
    EXPECT_EQ(form->k03ymE->text(), QStringLiteral("2022/10"));
    EXPECT_EQ(form->k04zgL->caption(), QStringLiteral("2500"));
    const QStringList topped = forecast();
    ASSERT_EQ(topped.size(), 37);  // none after the new month: 36 at rate 30
    EXPECT_EQ(topped[1], QStringLiteral("2|1|2022/12|30|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(topped.last(), QStringLiteral("37|1|2025/11|30|<null>|<null>|<null>|<null>"));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("y01idE"));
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
