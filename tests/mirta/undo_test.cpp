// Undo in Mirta's window: a daily registration, a monthly registration (the header balance too)
// and a forecast top-up with its calculation, each taken back with Alt+Z, the whole table compared.
#include "tests/mirta/mirta_fixture.h"

#include "platform/ui/keys.h"

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

class MirtaUndoTest : public MirtaTest {
protected:
    QStringList table(const char* name) { return rows(QStringLiteral("select rowid, * from %1 order by rowid").arg(QString::fromUtf8(name))); }
    void undo() {
        dialogs.answers = {true};
        press(Qt::Key_Z, Qt::AltModifier);
    }
};

TEST_F(MirtaUndoTest, ADailyAndAMonthlyRegistrationAreTakenBackNewestFirst) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    restart();
    const QStringList daily = table("AUYDD");
    const QStringList monthly = table("AUYMM");
    // A daily record: account field, date field, gain, then Enter through to 登録.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    retype(QStringLiteral("100"));
    for (int i = 0; i < 4 && focused() != QStringLiteral("k21rgB"); ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k21rgB"));
    press(Qt::Key_Return);
    ASSERT_NE(table("AUYDD"), daily) << errors();
    // A monthly record, which moves the header balance.
    const QString headerBalance = form->k04zgL->caption();
    ASSERT_EQ(headerBalance, QStringLiteral("10000"));
    for (int i = 0; i < 12 && focused() != QStringLiteral("k33ymE"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    press(Qt::Key_Down);
    for (const char* amount : {"500", "1000", "300"}) {
        press(Qt::Key_Return);
        type(QString::fromUtf8(amount));
    }
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k40rgB"));
    press(Qt::Key_Return);
    ASSERT_NE(table("AUYMM"), monthly) << errors();
    ASSERT_NE(form->k04zgL->caption(), headerBalance);

    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「月次記録 2022/10 の登録」を元に戻しますか?"));
    EXPECT_EQ(table("AUYMM"), monthly);
    // The header stays on the month the registration moved it to, whose record is gone now.
    EXPECT_EQ(form->k03ymE->text(), QStringLiteral("2022/10"));
    EXPECT_EQ(form->k04zgL->caption(), QString());
    EXPECT_EQ(form->tdm().q2M.recordCount(), static_cast<int>(monthly.size()));
    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「日次記録 2022/10/12 の登録」を元に戻しますか?"));
    EXPECT_EQ(table("AUYDD"), daily);
    EXPECT_EQ(form->tdm().q1D.recordCount(), static_cast<int>(daily.size()));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaUndoTest, AForecastTopUpAndItsCalculationAreTakenBackWhole) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    restart();
    const QStringList before = table("AUYYS");
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("y01idE"));  // entering tops the forecast up
    const QStringList topped = table("AUYYS");
    ASSERT_EQ(topped.size(), 36);
    press(Qt::Key_Y, Qt::AltModifier);  // the calculation
    const QStringList calculated = table("AUYYS");
    ASSERT_NE(calculated, topped);

    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「口座 1 の運用予測の計算」を元に戻しますか?"));
    EXPECT_EQ(table("AUYYS"), topped);
    EXPECT_EQ(form->tdm().q3Y.recordCount(), 36);
    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「口座 1 の運用予測 %1 か月分の追加」を元に戻しますか?")
                                            .arg(36 - before.size()));
    EXPECT_EQ(table("AUYYS"), before);
    dialogs.answers = {true};
    press(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(table("AUYYS"), topped);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
