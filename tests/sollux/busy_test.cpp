// Registering while another program holds SQDB.DB: the window says so in Japanese, stores nothing
// and keeps what was typed; the same keys register once the other program lets go.
#include "tests/sollux/sollux_fixture.h"

#include <QDir>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;

namespace {

TEST_F(SolluxTest, RegisteringOnAHeldDatabaseIsToldAndKeepsThePanel) {
    db::Connection other;
    other.setDatabase(QDir::current().filePath(QStringLiteral("SQDB.DB")));
    other.open();
    dm->csq.setBusyTimeout(0);  // the other program does not let go within the timeout

    press(Qt::Key_Return);                     // the proposed date 2022/10/06 and place stay
    press(Qt::Key_Return);
    retype(QStringLiteral("22.5"));
    press(Qt::Key_Return);
    retype(QStringLiteral("65"));
    for (int i = 0; i < 7; ++i) press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b22rgB"));

    other.beginTransaction();
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral(
        "SQDB.DB は他のプログラムが使用中です。しばらくしてからもう一度実行してください\n詳細: ")))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("database is locked")));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/06"));
    EXPECT_EQ(form->b14onE->text(), QStringLiteral("22.5"));
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("65"));
    EXPECT_EQ(form->b21tyoE->text(), QStringLiteral("北東風弱"));
    EXPECT_EQ(form->b11cntL->caption(), QString());
    other.rollback();
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")),
              QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱"});

    ASSERT_EQ(focused(), QStringLiteral("b22rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")),
              (QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱",
                           "2|2022/10/06|仮地名|22.5|65|15|25|<null>|<null>|<null>|北東風弱"}));
}

}  // namespace
