// The CSV tab driven through the real window: each write and read button, a missing file, and
// the grids over a table read shown again with their panels back to 新規.
#include "tests/bolk/bolk_fixture.h"
#include "platform/sys/folders.h"

#include <QDir>
#include <QFile>

using testsupport::BolkTest;
using testsupport::press;

namespace {

// A file that can't be opened gives "<missing>", so a failed comparison tells it from an empty
// file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(BolkTest, EachButtonWritesAndReadsItsTable) {
    // Subtotals and the total are summed in 64 bits: they read back as they were written.
    restartWith({QStringLiteral("insert into LKSZ values (1, 99, 'X', NULL, 5, NULL, '2022/10/20')"),
                 QStringLiteral("insert into LKSZ values (2, 99, 'Y', NULL, 2499999900, NULL, '2022/10/20')"),
                 QStringLiteral("insert into LKSZ values (3, 99, 'Z', NULL, -3000000000, NULL, '2022/10/20')"),
                 QStringLiteral("insert into AKZGIO values (2, '2022/10/08', 3, NULL, 7, 'lunch')")});
    // Both keys are pressed with Alt. Without a firstLine only the number of lines is checked, not
    // their text.
    struct Case {
        Qt::Key write, read;
        const char* table;
        const char* file;
        const char* firstLine;  // ASCII lines only, as the file holds them
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::Key_B, "AKZDTY", "明細.CSV", nullptr},
        {Qt::Key_C, Qt::Key_D, "AKZLST", "口座.CSV", nullptr},
        {Qt::Key_E, Qt::Key_F, "LKSZ", "残高.CSV",
         "1,99,X,,5,,2022/10/20\r\n2,99,Y,,2499999900,,2022/10/20\r\n3,99,Z,,-3000000000,,2022/10/20\r\n"},
        {Qt::Key_G, Qt::Key_H, "AKZGIO", "現金.CSV", nullptr},
    };
    toTab(0, 4);
    ASSERT_EQ(focused(), QStringLiteral("c1mwtB"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        const QString path = QDir::current().filePath(QStringLiteral("口座/CSV/") + QString::fromUtf8(c.file));
        // Taken before the write: its size is the row count both messages must name, and its rows
        // are what the read must bring back, in the same order.
        const QStringList before = rows(QStringLiteral("select * from ") + table);
        dialogs.messages.clear();
        press(c.write, Qt::AltModifier);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("CSV ﾌｧｲﾙに書出を終了しました\n%1\n%2 行を書き出しました")
                                                    .arg(sys::typedPath(path))
                                                    .arg(before.size())});
        const QByteArray bytes = fileBytes(path);
        // One CRLF for each row, the last included, and so no heading line.
        EXPECT_EQ(bytes.count("\r\n"), before.size());
        // The whole file is compared. NULL is written as an empty field, and 2499999900 and
        // -3000000000 lie outside the 32-bit range, so a narrower sum or conversion would show
        // here.
        if (c.firstLine) {
            EXPECT_EQ(bytes, QByteArray(c.firstLine));
        }

        // Emptied past the form, so that rows found later can only have come from the file.
        dm->csq.execute(QStringLiteral("delete from ") + table);
        // The first read is answered no and must leave the table empty; the second press then goes
        // through with the read.
        dialogs.answers = {false};
        press(c.read, Qt::AltModifier);
        EXPECT_EQ(dialogs.questions.last(), QStringLiteral("現在のﾃｰﾌﾞﾙは消去されますがよろしいですか "));
        EXPECT_TRUE(rows(QStringLiteral("select * from ") + table).isEmpty());
        press(c.read, Qt::AltModifier);
        EXPECT_EQ(dialogs.messages.last(), QStringLiteral("CSVからの読込終了しました\n%1\n%2 行を読み込みました")
                                               .arg(sys::typedPath(path))
                                               .arg(before.size()));
        EXPECT_EQ(rows(QStringLiteral("select * from ") + table), before);
    }
    // The grids show what was read.
    EXPECT_EQ(form->tdm().qgg.recordCount(), 2);
    EXPECT_EQ(form->tdm().qkm.recordCount(), 1);
    EXPECT_EQ(form->tdm().qkl.recordCount(), 1);
    // No summary was run here, so it is the read that puts the three LKSZ rows into the summary
    // grid.
    EXPECT_EQ(form->tdm().qzs.recordCount(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// The file is looked for before the question is asked: no question appears, and the one entry the
// fixture starts with is still there.
TEST_F(BolkTest, ReadingAMissingFileChangesNothing) {
    toTab(0, 4);
    press(Qt::Key_B, Qt::AltModifier);
    const QString path = QDir::current().filePath(QStringLiteral("口座/CSV/明細.CSV"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("読込ﾌｧｲﾙが見つかりません:") + path});
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AKZDTY")), QStringList{"1"});
}

// The entry loaded with F3 must not stay loaded over a table read anew, where its number may
// belong to another row or to none.
TEST_F(BolkTest, AReadReturnsTheCashPanelToNew) {
    for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("dg4"));
    press(Qt::Key_F3);
    ASSERT_EQ(form->d10modL->caption(), QStringLiteral("修正"));
    toTab(0, 4);
    // Written first so that the read straight after finds a file.
    press(Qt::Key_G, Qt::AltModifier);
    press(Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->d11cntL->caption(), QString());
    EXPECT_EQ(form->d12dtE->text(), QString());
}

}  // namespace
