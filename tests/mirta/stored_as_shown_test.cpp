// Paths next to the ordinary ones that must still store what the window showed: the daily preview
// of the records after a monthly record, a forecast whose balance leaves the 32-bit range, the
// grids after an undone action, and an account renamed or added in the 口座 tab.
#include "tests/mirta/mirta_fixture.h"

#include "platform/sys/errors.h"
#include "platform/ui/event_boundary.h"
#include "tests/support/rows.h"

#include <functional>

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

class StoredAsShownTest : public MirtaTest {
protected:
    void tabs(int n, Qt::Key key = Qt::Key_Tab) {
        for (int i = 0; i < n; ++i) press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // The three preview labels of the daily panel, joined by "|".
    QString preview() const {
        return form->k17zgL->caption() + QLatin1Char('|') + form->k18usgL->caption() + QLatin1Char('|') +
               form->k19urL->caption();
    }
    QStringList daily() { return rows(QStringLiteral("select * from AUYDD order by CNT")); }
};

const QString kExampleDay = QStringLiteral("1|1|2022/10/11|<null>|10000|<null>|10000|<null>|<null>|繰越");

TEST_F(StoredAsShownTest, TheFirstDailyRecordAfterAMonthlyRecordPreviewsWhatIsStored) {
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    tabs(8);
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    type(QStringLiteral("2022/10"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    type(QStringLiteral("1000000"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k40rgB"));
    press(Qt::Key_Return);
    ASSERT_EQ(form->k04zgL->caption(), QStringLiteral("1000000"));

    tabs(6, Qt::Key_Backtab);
    ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    type(QStringLiteral("2022/11/01"));
    press(Qt::Key_Return);
    type(QStringLiteral("5200"));
    press(Qt::Key_Return);
    EXPECT_EQ(preview(), QStringLiteral("1005200|5200|0"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k21rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(daily(), (QStringList{kExampleDay, "2|1|2022/11/01|5200|<null>|<null>|1005200|5200|0|運用益"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(StoredAsShownTest, TheDailyPreviewStartsWhereTheRegistrationDoes) {
    struct Case {
        const char* name;
        std::function<void()> keys;  // from the proposed date to the gain field, the gain typed
        const char* preview;
        QStringList stored;
    };
    // Header month 2022/10 closing at 1,000,000; the month's first record was stored with a
    // balance and total that do not follow from it, as a record typed before the monthly one is.
    const QString second = QStringLiteral("2|1|2022/11/01|5200|<null>|<null>|1005200|5200|0|運用益");
    const Case cases[] = {
        {"a second record of the recorded month",
         [] {
             press(Qt::Key_Down);
             press(Qt::Key_Return);
             type(QStringLiteral("800"));
         },
         "1006000|6000|0",
         {kExampleDay, second, "3|1|2022/11/02|800|<null>|<null>|1006000|6000|0|運用益"}},
        {"a record of another month, kept as previewed",
         [] {
             type(QStringLiteral("2022/10/20"));
             press(Qt::Key_Return);
             type(QStringLiteral("800"));
         },
         "807|807|0",
         {kExampleDay, second, "3|1|2022/10/20|800|<null>|<null>|807|807|0|運用益"}},
        {"a correction of the month's first record",
         [this] {
             tabs(12);
             ASSERT_EQ(focused(), QStringLiteral("dg1D"));
             press(Qt::Key_F3);
             ASSERT_EQ(form->k11cntL->caption(), QStringLiteral("2"));
             press(Qt::Key_Return);
             retype(QStringLiteral("5000"));
         },
         "1005000|5000|0",
         {kExampleDay, "2|1|2022/11/01|5000|<null>|<null>|1005000|5000|0|運用益"}},
    };
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', NULL, 1000000, NULL, 1000000, 0, NULL)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from AUYDD where CNT > 1"));
        exec(QStringLiteral("insert into AUYDD values (2, 1, '2022/11/01', 5200, NULL, NULL, 7, 7, 0, '運用益')"));
        restart();
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
        c.keys();
        press(Qt::Key_Return);
        EXPECT_EQ(preview(), QString::fromUtf8(c.preview));
        for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("k21rgB"));
        press(Qt::Key_Return);
        EXPECT_EQ(daily(), c.stored);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

TEST_F(StoredAsShownTest, AForecastLeavingTheRangeKeepsItsTopUpAndIsRefusedAlone) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', NULL, 1000000, NULL, 1000000, 0, NULL)"));
    restart();
    // Into the forecast's account field, which tops the forecast up: 36 months at rate 30.
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("y01idE"));
    const QString forecast = QStringLiteral("select * from AUYYS order by CNT");
    const QStringList toppedUp = rows(forecast);
    ASSERT_EQ(toppedUp.size(), 37);
    ASSERT_EQ(toppedUp[30], QStringLiteral("31|1|2025/05|30|<null>|<null>|<null>|<null>"));
    const auto gridIsTable = [this, &forecast] {
        EXPECT_EQ(testsupport::queryRows(form->tdm().q3Y), rows(forecast));
    };

    // From 1,000,000 at 30% a month the balance leaves the range in the 30th month, 2025/04.
    press(Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(focused(), QStringLiteral("y01idE"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("2025/04 の利益率 30%"))) << errors();
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("利益率を下げて"))) << errors();
    EXPECT_EQ(rows(forecast), toppedUp);
    gridIsTable();

    // A rate typed into a row of the grid is stored; the next calculation stops a month later.
    tabs(3);
    ASSERT_EQ(focused(), QStringLiteral("dg3Y"));
    for (int i = 0; i < 30; ++i) press(Qt::Key_Down);
    press(Qt::Key_Right);
    ASSERT_EQ(form->dg3Y->selectedField(), QStringLiteral("YUR"));
    type(QStringLiteral("0"));
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    QStringList lowered = toppedUp;
    lowered[30] = QStringLiteral("31|1|2025/05|0|<null>|<null>|<null>|<null>");
    ASSERT_EQ(rows(forecast), lowered) << errors();
    press(Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(dialogs.errors.size(), 2) << errors();
    EXPECT_TRUE(dialogs.errors[1].contains(QStringLiteral("2025/05 の利益率 30%"))) << errors();
    EXPECT_EQ(rows(forecast), lowered);
    gridIsTable();
}

TEST_F(StoredAsShownTest, AfterAnUndoneActionEveryGridShowsItsTable) {
    const QString table = QStringLiteral("select * from AUYDD where KID = 1 order by CNT");
    const QStringList before = rows(table);
    ui::guarded([this] {
        framework::RecordForm::Batch batch(*form);
        exec(QStringLiteral("insert into AUYDD values (9, 1, '2022/11/09', 1, NULL, NULL, 1, 1, 0, 'gone')"));
        form->swh = QStringLiteral(" where KID = 1 order by CNT ");
        form->uq1D(1);
        ASSERT_EQ(form->tdm().q1D.recordCount(), 2);
        throw sys::Error(QStringLiteral("登録できませんでした"));
    });
    EXPECT_EQ(dialogs.errors, QStringList{"登録できませんでした"});
    EXPECT_EQ(rows(table), before);
    EXPECT_EQ(testsupport::queryRows(form->tdm().q1D), before);
}

TEST_F(StoredAsShownTest, AnAccountRenamedOrAddedShowsAtOnceInTheHeaders) {
    // Renamed in the account panel: F3 on the grid, the name typed over, Alt+R.
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("z12znmE"));
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("dg4Z"));
    press(Qt::Key_F3);
    retype(QStringLiteral("口座A"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("口座A"));
    EXPECT_EQ(form->y02knmL->caption(), QStringLiteral("口座A"));

    // Renamed in the grid's cell.
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("dg4Z"));
    press(Qt::Key_Right);
    ASSERT_EQ(form->dg4Z->selectedField(), QStringLiteral("KNAM"));
    type(QStringLiteral("口座Z"));
    press(Qt::Key_Return);
    press(Qt::Key_Escape);  // leaving the grid stores the row
    EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("口座Z"));
    EXPECT_EQ(form->y02knmL->caption(), QStringLiteral("口座Z"));

    // Added: the record tab's first Down reaches it.
    ASSERT_EQ(focused(), QStringLiteral("z12znmE"));
    type(QStringLiteral("口座B"));
    press(Qt::Key_R, Qt::AltModifier);
    form->pc->focusTabs();
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    press(Qt::Key_Down);
    EXPECT_EQ(form->k01idE->text(), QStringLiteral("2"));
    EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("口座B"));
    EXPECT_EQ(rows(QStringLiteral("select KID, KNAM from AUYKZL order by KID")), (QStringList{"1|口座Z", "2|口座B"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
