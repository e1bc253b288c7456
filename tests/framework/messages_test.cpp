// What the user reads when a text is refused, a number leaves the range, a CSV line cannot be
// stored, the database file is held elsewhere or the disk is full: the whole texts, one table.
#include "tests/support/framework_fixture.h"

#include "framework/csv_transfer.h"
#include "platform/db/database.h"
#include "platform/sys/checked.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sqlite3.h>

using testsupport::FrameworkTest;

namespace {

// The bounds of a signed 32-bit integer, from -2^31 to 2^31 - 1. Three expected texts below are
// built with it, so a change in how the range is worded needs a change here too.
const QString kRange = QStringLiteral("(-2147483648 から 2147483647)");

class MessagesTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        shippedWeatherTable();
    }

    // What the error box shows when f fails inside the event of the field captioned subject.
    QString shownFor(const std::function<void()>& f, const QString& subject = QString()) {
        // The dialogs live as long as the test, so errors of an earlier case would otherwise be
        // joined to this one's.
        dialogs.errors.clear();
        ui::guarded(f, subject);
        // Two boxes for one failure would come back as "first|second" and match no expected text,
        // so the comparison also shows that the user is told once.
        return dialogs.errors.isEmpty() ? QStringLiteral("<nothing shown>") : dialogs.errors.join(QLatin1Char('|'));
    }

    // The reason listed for the one line of a weather CSV file that is refused.
    QString csvReason(const QByteArray& line) {
        QFile f(QStringLiteral("one.csv"));
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("<not written>");
        f.write(line);
        f.close();
        framework::CsvTransfer t(*form, framework::solluxCsv());
        const framework::CsvReadResult r = t.readTable(QStringLiteral("ATNKI"), QStringLiteral("one.csv"));
        // A line that was taken after all leaves the list empty and so gives an empty text, which
        // no case expects.
        return r.skipped.join(QLatin1Char('|'));
    }
};

// Failures of typed values go through shownFor, refused CSV lines through csvReason, and database
// errors are built by hand and asked for their text, since a full or failing disk cannot be had on
// demand.
TEST_F(MessagesTest, EveryKindOfFailureIsToldInJapaneseWithWhatToDo) {
    struct Case {
        const char* name;
        std::function<QString()> told;
        QString expected;
    };
    // The cases run in this order on one form, so the caption set for ASIT is in place before the
    // CSV cases run. The balance case adds 1999999900 and 500000000, both within the range, to
    // 2499999900, which is above 2147483647.
    const Case cases[] = {
        {"a typed amount that is no number names the field left",
         [&] { return shownFor([] { sys::toInt(QStringLiteral("abc")); }, QStringLiteral("運用益")); },
         QStringLiteral("運用益: abc は整数ではありません。半角の数字で入力してください")},
        {"a typed amount beyond the range",
         [&] { return shownFor([] { sys::toInt(QStringLiteral("3000000000")); }, QStringLiteral("入金額")); },
         QStringLiteral("入金額: 値が大きすぎます ") + kRange + QStringLiteral("。範囲内の値に直してください")},
        {"a balance that leaves the range while a field is left",
         [&] { return shownFor([] { sys::add(1999999900, 500000000); }, QStringLiteral("入金額")); },
         QStringLiteral("入金額: 値が大きすぎます ") + kRange +
             QStringLiteral("。計算の結果が範囲内に収まるよう値を直してください")},
        {"a failure that names its own field keeps it",
         [&] {
             // toInt is given a name of its own here, different from the subject of the event, so
             // the text tells which of the two wins.
             return shownFor([] { sys::toInt(QStringLiteral("x"), QStringLiteral("日の出の時")); },
                             QStringLiteral("日の入の秒"));
         },
         QStringLiteral("日の出の時: x は整数ではありません。半角の数字で入力してください")},
        {"a month that cannot be stepped",
         [&] {
             return shownFor(
                 [&] {
                     // There is no month 13, so Down has nothing to step from and the value is
                     // refused as typed.
                     QString m = QStringLiteral("2022/13");
                     form->ucDtMM(m, ui::vk::Down);
                 },
                 QStringLiteral("年月"));
         },
         QStringLiteral("年月: 2022/13 は年月ではありません。2022/10 のように年/月で入力してください")},
        {"a registered value is named by the caption of its column",
         [&] {
             form->stnm = QStringLiteral("ATNKI");
             form->setColumnCaption(QStringLiteral("ATNKI"), QStringLiteral("ASIT"), QStringLiteral("湿度"));
             return shownFor([&] {
                 // The second character is the letter O, not a zero. No subject is passed to
                 // shownFor, so the caption in the text comes from the column.
                 QString v = QStringLiteral("8O");
                 form->ucNul(v, 3, 0, QStringLiteral("ASIT"));
             });
         },
         QStringLiteral("湿度: 8O は整数ではありません。半角の数字で入力してください")},
        {"a CSV line with a letter in a whole number column",
         [&] { return csvReason("6,2022/10/10,P,1,x2,3,4,a,b,c,d\r\n"); },
         QStringLiteral("1 行目 湿度 (5 番目の項目): x2 は整数ではありません")},
        {"a CSV line with a number beyond the range",
         [&] { return csvReason("6,2022/10/10,P,1,99999999999,3,4,a,b,c,d\r\n"); },
         QStringLiteral("1 行目 湿度 (5 番目の項目): 値が大きすぎます ") + kRange},
        {"a CSV line that is not code page 932",
         [&] { return csvReason("7,2022/10/11,\x81\r\n"); },
         QStringLiteral("1 行目: 文字ｺｰﾄﾞが正しくありません")},
        {"the database file held by another program",
         [] {
             return db::DatabaseError(SQLITE_BUSY, QStringLiteral("database is locked"),
                                      QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("SQDB.DB"))
                 .text();
         },
         QStringLiteral("SQDB.DB は他のプログラムが使用中です。しばらくしてからもう一度実行してください\n"
                        "詳細: database is locked")},
        {"a full disk that ends a transaction",
         [] {
             // A full disk told through TransactionLost adds that the earlier writes of the action
             // are gone too, which the user must know before trying again.
             return db::TransactionLost(SQLITE_FULL, QStringLiteral("database or disk is full"),
                                        QStringLiteral("INSERT INTO ATNKI VALUES (1)"), QStringLiteral("SQDB.DB"))
                 .text();
         },
         QStringLiteral("ディスクがいっぱいで SQDB.DB に書き込めません。データベースがこの処理を途中で取り消しました。"
                        "この処理で書き込んだものは保存されていません。ディスクの空きを作ってからもう一度実行してください\n"
                        "詳細: database or disk is full")},
        {"a transaction the database ended on its own",
         [] {
             // SQLITE_ABORT brings no cause of its own into the text: it starts at once with the
             // cancelled transaction and names no file.
             return db::TransactionLost(SQLITE_ABORT, QStringLiteral("トランザクションが終わっています"),
                                        QStringLiteral("COMMIT"), QStringLiteral("SQDB.DB"))
                 .text();
         },
         QStringLiteral("データベースがこの処理を途中で取り消しました。この処理で書き込んだものは保存されていません。"
                        "もう一度実行してください\n詳細: トランザクションが終わっています")},
        {"an I/O error of the database file",
         [] {
             return db::DatabaseError(SQLITE_IOERR, QStringLiteral("disk I/O error"), QStringLiteral("SELECT 1"),
                                      QStringLiteral("SQDB.DB"))
                 .text();
         },
         QStringLiteral("SQDB.DB の読み書きに失敗しました。ディスクを確認してからもう一度実行してください\n"
                        "詳細: disk I/O error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.told(), c.expected);
    }
}

}  // namespace
