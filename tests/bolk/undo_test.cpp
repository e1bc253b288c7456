// Undo in Bolk's window: a cash registration, the cash recalculation, an account deleted from the
// list and the summary, each taken back with Alt+Z and the whole table compared with before.
#include "tests/bolk/bolk_fixture.h"

using testsupport::BolkTest;
using testsupport::press;
using testsupport::type;

namespace {

// Works on whole tables with their rowids, so an undo that puts a row back under another rowid
// counts as a difference.
class BolkUndoTest : public BolkTest {
protected:
    // The name goes into the statement as text, since a table name cannot be bound as a value;
    // pass fixed names. The order by rowid makes two readings comparable line by line.
    QStringList table(const char* name) {
        return rows(QStringLiteral("select rowid, * from %1 order by rowid").arg(QString::fromUtf8(name)));
    }
    // The yes must be queued before the key press, because the question is asked while the press
    // is handled.
    void undo() {
        dialogs.answers = {true};
        press(Qt::Key_Z, Qt::AltModifier);
    }
};

TEST_F(BolkUndoTest, ACashRegistrationAndTheRecalculationAreTakenBack) {
    const QStringList before = table("AKZGIO");
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    type(QStringLiteral("3"));
    press(Qt::Key_R, Qt::AltModifier);
    const QStringList registered = table("AKZGIO");
    ASSERT_EQ(registered.size(), before.size() + 1) << errors();
    // Sets ZG to -1 in the whole table behind the form's back. That gives the recalculation
    // something to correct, and it also alters the row registered above, which the second undo
    // depends on.
    restartWith({QStringLiteral("update AKZGIO set ZG = -1")});
    const QStringList wrong = table("AKZGIO");
    for (int i = 0; i < 6; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("d01czgB"));
    press(Qt::Key_Return);  // the recalculation
    ASSERT_NE(table("AKZGIO"), wrong);

    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「現金出納の残高再計算」を元に戻しますか?"));
    EXPECT_EQ(table("AKZGIO"), wrong);
    // The form's own query must show the old value too, not just the table.
    EXPECT_EQ(form->tdm().qgg.asString(QStringLiteral("ZG")), QStringLiteral("-1"));
    // The registration came before the direct change, which changed its row since: refused.
    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「現金出納 2022/10/08 の登録」を元に戻しますか?"));
    EXPECT_EQ(table("AKZGIO"), wrong);
    // One error after two undos: the first raised none.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("現金出納 の 番号 2 の行が、そのあとで変更されています")))
        << errors();
}

TEST_F(BolkUndoTest, AnAccountDeletionAndTheSummaryAreTakenBack) {
    restartWith({QStringLiteral("insert into AKZLST values (3, 1, '普通', 'C', '003', '33', NULL)")});
    // Read after the insert, so account 3 belongs to the state the undo must bring back.
    const QStringList accounts = table("AKZLST");
    toTab(0, 3);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    press(Qt::Key_Down);  // account 3
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(table("AKZLST").size(), accounts.size() - 1);
    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「口座 3 の削除」を元に戻しますか?"));
    EXPECT_EQ(table("AKZLST"), accounts);
    // The list on the form is loaded again with the account in it.
    EXPECT_EQ(form->tdm().qkl.recordCount(), 2);

    const QStringList summary = table("LKSZ");
    form->b02skB->click();  // the summary
    const QString date = form->b01dtE->text();
    ASSERT_NE(table("LKSZ"), summary);
    undo();
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「残高集計 %1 の集計」を元に戻しますか?").arg(date));
    EXPECT_EQ(table("LKSZ"), summary);
    EXPECT_EQ(form->tdm().qzs.recordCount(), static_cast<int>(summary.size()));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
