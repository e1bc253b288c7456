// The CSV tab driven through the real window: the write and read buttons, the question answered
// both ways, the file's bytes and the reset of the tab whose table was read.
#include "tests/sollux/sollux_fixture.h"

#include <QDir>
#include <QFile>
#include <QWidget>

using testsupport::SolluxTest;
using testsupport::press;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(SolluxTest, WeatherButtonsWriteAndReadTheFile) {
    form->pc->setActiveIndex(2);
    form->d01wtB->setFocus();
    press(Qt::Key_A, Qt::AltModifier);
    const QString path = QDir::current().filePath(QStringLiteral("天気/CSV/天気.CSV"));
    EXPECT_EQ(fileBytes(path),
              QByteArray("1,2022/10/05,\x89\xBC\x92\x6E\x96\xBC,21.0,80,15,25,\x90\xB0,\x90\xB0,\x90\xB0,"
                         "\x96\x6B\x93\x8C\x95\x97\x8E\xE3\r\n"));
    EXPECT_EQ(dialogs.messages, (QStringList{path + QStringLiteral("ﾌｧｲﾙに出力します"), QStringLiteral("CSVﾌｧｲﾙ書込終了")}));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("2,2022/10/06,\xB6\xDE\xAF\xBA\xB3,19.5,70,12,20,\x89\x4A,\x89\x4A,\x90\xB0,\r\n");
    f.close();

    dialogs.answers = {false};
    form->d02rdB->click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"1"});

    form->b12dtE->setText(QStringLiteral("typed"));
    dialogs.answers = {true};
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?"));
    EXPECT_EQ(rows(QStringLiteral("select CNT, TNAM, ASON, TYO from ATNKI order by CNT")),
              (QStringList{"1|仮地名|21.0|北東風弱", "2|ｶﾞｯｺｳ|19.5|<null>"}));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/07"));  // the weather tab was reset
    EXPECT_EQ(form->b13tkE->text(), QStringLiteral("ｶﾞｯｺｳ"));
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
}

TEST_F(SolluxTest, DaylightButtonsRoundTrip) {
    const QStringList before = rows(QStringLiteral("select * from ATNHD"));
    form->d03wtB->click();
    dm->csq.execute(QStringLiteral("update ATNHD set TNAM = 'changed'"));
    form->d04rdB->click();
    EXPECT_EQ(rows(QStringLiteral("select * from ATNHD")), before);
    EXPECT_EQ(form->c12tkE->text(), QStringLiteral("仮地名"));
    EXPECT_EQ(form->c21modL->caption(), QStringLiteral("新規"));
}

}  // namespace

namespace {

// Alt+C on the CSV tab writes the daylight table: no other control of the window claims the key.
TEST_F(SolluxTest, AltCOnTheCsvTabWritesTheDaylightTable) {
    form->pc->setActiveIndex(2);
    form->d01wtB->setFocus();
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QFile::exists(QDir::current().filePath(QStringLiteral("天気/CSV/日長.CSV"))));
    EXPECT_TRUE(form->window().widget()->isVisible());
}

}  // namespace
