// The CSV tab driven through the real window: each button pair writes its table to its file and
// reads it back; a read puts the screens over the table back in step.
#include "tests/mirta/mirta_fixture.h"
#include "platform/sys/folders.h"

#include <QDir>
#include <QFile>

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::type;

namespace {

// Drives the CSV buttons by keyboard and checks three places: the database rows, the files under
// 運用/CSV and the controls of the main form. One test takes four tables through write, wipe and
// read; the other two write the files themselves, so that a read brings in rows the screens have
// not shown yet. Each test ends up on the CSV tab before it presses an Alt shortcut, and the
// fixture's recorded dialogs show what the user was told or asked.
class CsvTabTest : public MirtaTest {
protected:
    // Expects the focus on the account field of the first tab: Escape moves to the tab strip, and
    // three Rights go from index 0 to 3. A failed ASSERT here returns from this helper alone, so
    // the calling test still runs on.
    void toCsv() {
        press(Qt::Key_Escape);
        for (int i = 0; i < 3; ++i) press(Qt::Key_Right);
        ASSERT_EQ(form->pc->activeIndex(), 3);
        press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("c3wtB"));
    }
};

TEST_F(CsvTabTest, EveryTableIsWrittenAndReadBack) {
    exec(QStringLiteral("insert into AUYDD values (2, 1, '2022/10/12', 5, null, null, 10005, 5, 0, 'ﾒﾓ')"));
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (2, 'B')"));
    toCsv();
    struct Case {
        Qt::Key write, read;
        const char* table;
        const char* order;
        const char* file;
        const char* firstLine;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::Key_B, "AUYDD", "CNT", "日別.CSV", "1,1,2022/10/11,,10000,,10000,,,繰越"},
        {Qt::Key_C, Qt::Key_D, "AUYMM", "CNT", "月別.CSV", "1,1,2022/09,,0,0,0,0,繰越"},
        {Qt::Key_E, Qt::Key_F, "AUYYS", "CNT", "予測.CSV", "1,1,2022/10,10,0,0,0,繰越"},
        {Qt::Key_G, Qt::Key_H, "AUYKZL", "KID", "口座.CSV", "1,XM01(仮),WMT(仮),400,XMxxx,MT4,1xxx,qzvw,銀行名,支店名,普通,1234..,(仮)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString select = QStringLiteral("select * from %1 order by %2").arg(c.table, c.order);
        // Taken before the write, this is the reference for both the line count of the file and
        // the table after the read.
        const QStringList stored = rows(select);
        dialogs.messages.clear();
        press(c.write, Qt::AltModifier);
        const QString path = QDir::current().filePath(QStringLiteral("運用/CSV/") + QString::fromUtf8(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // One CRLF per row means no heading line and a line end after the last row too.
        EXPECT_EQ(bytes.count("\r\n"), stored.size());
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("CSVﾌｧｲﾙ書込終了\n%1\n%2 行を書き出しました")
                                                    .arg(sys::typedPath(path))
                                                    .arg(stored.size())});
        exec(QStringLiteral("delete from %1").arg(c.table));
        // The key column that orders the select also takes the marker row 99. A read that did
        // nothing, or that added to the table instead of replacing it, would leave 99 in the
        // comparison.
        exec(QStringLiteral("insert into %1 (%2) values (99)").arg(c.table, c.order));
        press(c.read, Qt::AltModifier);
        EXPECT_EQ(dialogs.questions.last(), QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?"));
        EXPECT_EQ(rows(select), stored);
        // Puts the stored row into CSV form, so 1|1|2022/10/11|<null>|10000 becomes
        // 1,1,2022/10/11,,10000. value() returns a copy, so stored keeps its text.
        EXPECT_EQ(stored.value(0).replace(QLatin1Char('|'), QLatin1Char(',')).replace(QStringLiteral("<null>"), QString()),
                  QString::fromUtf8(c.firstLine));
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CsvTabTest, AReadBringsTheRecordTabBackInStep) {
    // A daily row loaded for correction, then the daily table replaced from its file.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    // The bound ends the loop if the grid never gets the focus; the assert after it then reports
    // that.
    for (int i = 0; i < 12 && focused() != QStringLiteral("dg1D"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg1D"));
    press(Qt::Key_F3);
    ASSERT_EQ(form->k10ModL->caption(), QStringLiteral("修正"));
    QDir().mkpath(QStringLiteral("運用/CSV"));
    QFile f(QStringLiteral("運用/CSV/日別.CSV"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Numbers 5 and 6 differ from the row under correction, which therefore no longer exists after
    // the read.
    f.write("5,1,2022/10/01,,777,,777,,,\r\n6,1,2022/10/02,3,,,780,3,0,\r\n");
    f.close();
    // One Escape each for date to month, month to account and account to tab strip.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_EQ(focused(), QStringLiteral("pc"));
    for (int i = 0; i < 3; ++i) press(Qt::Key_Right);
    press(Qt::Key_Tab);
    press(Qt::Key_B, Qt::AltModifier);
    // The correction pointed at a replaced row, so the panel must return to a new entry without
    // number or date.
    EXPECT_EQ(form->k10ModL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->k11cntL->caption(), QString());
    EXPECT_EQ(form->k13dtE->text(), QString());
    EXPECT_EQ(form->tdm().q1D.recordCount(), 2);
    // The cursor stands on the last row read, number 6.
    EXPECT_EQ(form->tdm().q1D.asString(QStringLiteral("CNT")), QStringLiteral("6"));
    EXPECT_EQ(form->k01idE->text(), QStringLiteral("1"));
    EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("XM01(仮)"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(CsvTabTest, AReadLeavesThePanelsOfTheOtherTablesAlone) {
    // Text typed into both panels of the record tab, then by Shift+Tab back to the account field.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k13dtE"));
    press(Qt::Key_Return);
    type(QStringLiteral("100"));
    for (int i = 0; i < 8 && focused() != QStringLiteral("k33ymE"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    press(Qt::Key_Return);
    type(QStringLiteral("50"));
    // Walks back to the account field because toCsv() starts from there.
    for (int i = 0; i < 16 && focused() != QStringLiteral("k01idE"); ++i) press(Qt::Key_Backtab);
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    toCsv();
    QDir().mkpath(QStringLiteral("運用/CSV"));
    struct Case {
        Qt::Key read;
        const char* file;
        const char* lines;
        const char* panels;  // k13dtE|k14ugE|k33ymE|k34ugE afterwards
        const char* header;  // k01idE|k02knmL|k03ymE|k04zgL, the forecast header the same
    };
    // The order matters, as each case keeps what earlier reads changed: XM02 stays from the first,
    // and the balance 5000 from the monthly read stays in the last. Only the monthly read empties
    // k33ymE and k34ugE, and only the daily read empties k13dtE and k14ugE.
    const Case cases[] = {
        {Qt::Key_H, "口座.CSV", "1,XM02,,,,,,,,,,,\r\n2,B,,,,,,,,,,,\r\n", "2022/10/11|100|2022/09|50", "1|XM02|2022/09|0"},
        {Qt::Key_F, "予測.CSV", "1,1,2022/10,10,0,0,0,\r\n", "2022/10/11|100|2022/09|50", "1|XM02|2022/09|0"},
        {Qt::Key_D, "月別.CSV", "1,1,2022/09,,0,0,5000,0,\r\n", "2022/10/11|100||", "1|XM02|2022/09|5000"},
        {Qt::Key_B, "日別.CSV", "1,1,2022/10/11,,10000,,10000,,,\r\n", "|||", "1|XM02|2022/09|5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(QStringLiteral("運用/CSV/") + QString::fromUtf8(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.lines);
        f.close();
        press(c.read, Qt::AltModifier);
        EXPECT_EQ(QStringList({form->k13dtE->text(), form->k14ugE->text(), form->k33ymE->text(), form->k34ugE->text()})
                      .join(QLatin1Char('|')),
                  QString::fromUtf8(c.panels));
        EXPECT_EQ(QStringList({form->k01idE->text(), form->k02knmL->caption(), form->k03ymE->text(),
                               form->k04zgL->caption()})
                      .join(QLatin1Char('|')),
                  QString::fromUtf8(c.header));
        EXPECT_EQ(QStringList({form->y01idE->text(), form->y02knmL->caption(), form->y03ymE->text(),
                               form->y04zgL->caption()})
                      .join(QLatin1Char('|')),
                  QString::fromUtf8(c.header));
    }
    // Both grids hold the single row of their file.
    EXPECT_EQ(form->tdm().q1D.recordCount(), 1);
    EXPECT_EQ(form->tdm().q2M.recordCount(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
