// Backups of SQDB.DB: the copy taken before a CSV read and a catalog rebuild, an action stopped
// when its backup cannot be made, the verified copy and the kept generations, the start-up
// backup after the window is up, and the backup command's list, backup and restore.
#include "tests/support/framework_fixture.h"
#include "tests/support/rows.h"

#include "framework/backup_command.h"
#include "framework/backup_store.h"
#include "framework/csv_transfer.h"
#include "framework/startup_backup.h"
#include "platform/db/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using testsupport::FrameworkTest;

namespace {

// The rows of sql in the database file at path.
QStringList rowsIn(const QString& path, const QString& sql) {
    // Uses a connection of its own, so the rows are those the file holds and not what dm->csq
    // sees. A missing file is created by opening it, which CommandRefusesWhatItCannotDo relies on
    // to make its foreign databases; sql may therefore also be a statement that returns no rows.
    db::Connection c;
    c.setDatabase(path);
    c.open();
    return testsupport::tableRows(c, sql);
}

// The names of the files in folder, hidden ones too.
QStringList filesIn(const QString& folder) {
    // Hidden files matter here because the temporary copies have names that begin with a dot. A
    // folder that does not exist gives an empty list, the same as an empty one.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Handles events until done() holds or ten seconds have passed; whether it holds.
bool waitFor(const std::function<bool()>& done) {
    // The steady clock does not jump when the system time is set, so the limit stays ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done() is asked once more after the loop, so it must still hold on a second call, and one
    // with side effects must expect that extra call.
    return done();
}

// Puts something in the way of the backup folder so that no backup can be written there.
struct Obstacle {
    // Shown through SCOPED_TRACE to tell which obstacle a failure belongs to.
    const char* name;
    // Works in the current folder and needs the name バックアップ to be free, so callers that place one
    // obstacle after another remove the previous one first.
    std::function<void()> place;
};

// The order counts: StartUpBackupThatFailsIsToldAndLeavesNothing takes the second entry by its
// index.
const std::vector<Obstacle>& obstacles() {
    static const std::vector<Obstacle> all = {
        {"a file where the folder belongs",
         [] {
             QFile f(QStringLiteral("バックアップ"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        // A folder nobody may create files in, the superuser included.
        {"a folder that cannot be written",
         [] { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), QStringLiteral("バックアップ"))); }},
    };
    return all;
}

// Each test starts with two known rows in ATNKI of the SQDB.DB in the current folder. The store is
// built anew at each call, so what a test sees of the backups comes from the folder itself and not
// from an object that remembers them.
class BackupTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        shippedWeatherTable();
        exec(QStringLiteral("insert into ATNKI (CNT, DT, TNAM) values (1, '2022/10/05', '旧'), (2, '2022/10/06', '旧')"));
    }
    // Follows the current folder at the time of the call, so a test that changes folders must
    // change back before using it again.
    QString database() const { return QDir::current().filePath(QStringLiteral("SQDB.DB")); }
    framework::BackupStore store() const { return framework::BackupStore(database()); }
    QStringList weather() { return rows(QStringLiteral("select CNT, DT, TNAM from ATNKI order by CNT")); }
    static QStringList weatherIn(const QString& path) {
        return rowsIn(path, QStringLiteral("select CNT, DT, TNAM from ATNKI order by CNT"));
    }
    // Oldest first, as store().list() gives them; tests rely on this when they take the first
    // entry or compare with the order of making.
    QStringList backupPaths() const {
        QStringList out;
        for (const framework::Backup& b : store().list()) out << b.path;
        return out;
    }
    // Writes the weather CSV file with one new row.
    void newWeatherFile() {
        QDir().mkpath(QStringLiteral("天気/CSV"));
        QFile f(QStringLiteral("天気/CSV/天気.CSV"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The commas after the third value leave the remaining columns empty. The number 7 is not
        // among the fixture's rows, so a read is easy to tell from the old state.
        f.write("7,2022/11/01,new,,,,,,,,\r\n");
    }
    // Runs the backup command in the current folder: its status, output and errors.
    struct Run {
        // 0 when the command did its work, 1 when it refused or failed, 2 when the arguments were
        // wrong and the usage was printed.
        int status;
        QString out;
        QString err;
    };
    // Runs inside the test process, not as a separate program, so the fixture's connection dm->csq
    // may be open during the command. The folder it works in is the current one at the time of the
    // call.
    Run command(const QStringList& args) {
        Run r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.status = framework::runBackupCommand(args, QDir::currentPath(), out, err);
        return r;
    }
};

TEST_F(BackupTest, CsvReadLeavesABackupOfTheOldRows) {
    const QStringList old = weather();
    newWeatherFile();
    // The read replaces the table: afterwards just the row of the file is left, and the two old
    // rows exist in the backup alone.
    framework::CsvTransfer(*form, framework::solluxCsv()).run(2);
    EXPECT_EQ(weather(), QStringList{"7|2022/11/01|new"});
    const QStringList backups = backupPaths();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(weatherIn(backups[0]), old);
    struct stat st {};
    ASSERT_EQ(::stat("バックアップ", &st), 0);
    // The mask drops the file type bits that st_mode also carries. The folder is open to its owner
    // alone, and so is each copy, since a backup holds the same records as the database.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(backups[0].toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The optional number at the end sets apart backups made within the same second, as in
    // SQDB-20221005-101500-2.DB.
    EXPECT_TRUE(QFileInfo(backups[0]).fileName().contains(QRegularExpression(QStringLiteral("^SQDB-\\d{8}-\\d{6}(-\\d+)?\\.DB$"))));
}

// The CSV file is in place and readable, so the missing backup is the one reason for the read to
// stop.
TEST_F(BackupTest, CsvReadThatCannotBeBackedUpLeavesTheTableWhole) {
    newWeatherFile();
    const QStringList old = weather();
    for (const Obstacle& o : obstacles()) {
        SCOPED_TRACE(o.name);
        o.place();
        // Emptied in each round so that last() below cannot be a message of the previous obstacle.
        dialogs.messages.clear();
        framework::CsvTransfer t(*form, framework::solluxCsv());
        t.run(2);
        EXPECT_EQ(weather(), old);
        // Callers learn from done that nothing was read; run itself returns without throwing here.
        EXPECT_FALSE(t.lastRead().done);
        ASSERT_FALSE(dialogs.messages.isEmpty());
        const QString told = dialogs.messages.last();
        EXPECT_TRUE(told.startsWith(QStringLiteral("データベースのバックアップを作れなかったため、中止しました。"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("バックアップ"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("CSVﾌｧｲﾙは読み込んでいません\nﾃｰﾌﾞﾙは変更していません"))) << told.toStdString();
        // remove_all deletes a link itself and not what it points to, so the second obstacle can
        // be cleared this way without touching /proc/self.
        std::filesystem::remove_all("バックアップ");
    }
}

TEST_F(BackupTest, CatalogRebuildLeavesABackupOfTheOldCatalog) {
    // Cuts the catalog down to the columns of ATNKI, so the rebuild has rows to add and its result
    // differs from the old state.
    exec(QStringLiteral("delete from AAATST where TBID <> (select TBID from AAATBN where TNAM = 'ATNKI')"));
    const QStringList oldCatalog = rows(QStringLiteral("select * from AAATST order by CNT"));
    form->uqTst(3);
    EXPECT_GT(rows(QStringLiteral("select * from AAATST")).size(), oldCatalog.size());
    const QStringList backups = backupPaths();
    ASSERT_EQ(backups.size(), 1);
    // The copy holds the shortened catalog, which shows that it was made before the rebuild wrote
    // anything.
    EXPECT_EQ(rowsIn(backups[0], QStringLiteral("select * from AAATST order by CNT")), oldCatalog);
    EXPECT_EQ(weatherIn(backups[0]), weather());

    // Without a backup the rebuild does not touch the catalog.
    for (const Obstacle& o : obstacles()) {
        SCOPED_TRACE(o.name);
        // Makes the catalog incomplete again. A rebuild that went ahead without its backup would
        // add rows, and the comparison with before would show it.
        exec(QStringLiteral("delete from AAATST where CNT > 20"));
        const QStringList before = rows(QStringLiteral("select * from AAATST order by CNT"));
        // In the first round this clears the folder with the real backup from above; place() needs
        // the name free.
        std::filesystem::remove_all("バックアップ");
        o.place();
        dialogs.messages.clear();
        // Unlike the CSV read, the rebuild ends with an exception. The message is already in
        // dialogs when it arrives.
        EXPECT_THROW(form->uqTst(3), sys::Reported);
        EXPECT_EQ(rows(QStringLiteral("select * from AAATST order by CNT")), before);
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages.last().endsWith(QStringLiteral("テーブル一覧は元のままです。")));
        std::filesystem::remove_all("バックアップ");
    }
}

TEST_F(BackupTest, TheNewestTwentyAreKeptInTheOrderTheyWereMade) {
    // A temporary copy left by a backup that was cut short a day ago goes; a fresh one may still
    // be in the making by another program and stays.
    QDir().mkpath(QStringLiteral("バックアップ"));
    for (const char* name : {"バックアップ/.SQDB-old.part", "バックアップ/.SQDB-new.part"}) {
        QFile f(QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // 25 hours is just past the one day after which a leftover counts as abandoned. The other file
    // keeps the time of its creation a moment ago.
    std::filesystem::last_write_time("バックアップ/.SQDB-old.part",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
    QStringList made;
    // Five more than are kept, so the first five must go: with 20 kept, 25 are made, 0 to 4 are
    // pruned and 5 to 24 remain, which is made.mid(5).
    for (int i = 0; i < framework::BackupStore::kKept + 5; ++i) {
        // Each backup gets a different TNAM, so the loop below can tell from the rows which state
        // a file holds. Names alone would not show a mix-up among copies made in the same second.
        exec(QStringLiteral("update ATNKI set TNAM = '%1' where CNT = 1").arg(i));
        made << store().make(dm->csq);
    }
    EXPECT_EQ(made.size(), QSet<QString>(made.begin(), made.end()).size());  // a name for each, in any second
    EXPECT_EQ(backupPaths(), made.mid(5));
    for (int i = 5; i < made.size(); ++i)
        EXPECT_EQ(weatherIn(made[i]).first(), QStringLiteral("1|2022/10/05|%1").arg(i));
    // The folder must hold the kept backups and the fresh temporary file and nothing else, so both
    // .SQDB-old.part and any temporary copy of the 25 runs must be gone.
    QStringList expected;
    for (const QString& p : made.mid(5)) expected << QFileInfo(p).fileName();
    expected << QStringLiteral(".SQDB-new.part");
    expected.sort();
    EXPECT_EQ(filesIn(QStringLiteral("バックアップ")), expected);
}

TEST_F(BackupTest, ACopyThatFailsItsCheckIsRemovedAndReported) {
    // A damaged page of the database is copied as it is, and the check of the copy finds it.
    exec(QStringLiteral("create table BIG (T text)"));
    // 2000 rows of 100 digits make over 200,000 bytes, about fifty pages of 4096, so the table has
    // a tree of pages below its root.
    exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                        "insert into BIG select printf('%0100d', i) from n"));
    // The number of the page where the table's tree starts; SQLite counts pages from 1.
    const QString root = rows(QStringLiteral("select rootpage from sqlite_schema where name = 'BIG'")).first();
    // Closing drops the pages the connection holds in memory. The copy made after the reopening
    // must read the damaged page from the file.
    dm->csq.close();
    {
        QFile f(database());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Page n starts at byte (n - 1) * 4096, so a root of 14 lies at 53248. This holds for a
        // page size of 4096; with another size the damage would land elsewhere.
        ASSERT_TRUE(f.seek((root.toLongLong() - 1) * 4096));
        // The first byte of a table's page says what kind of page it is, and FF is no valid kind.
        // Page 1 with the file header stays whole, because BIG cannot have its root there, so the
        // database still opens and the damage shows up only when the page is checked.
        f.write(QByteArray(64, '\xFF'));
    }
    dm->csq.open();
    // The copying itself succeeds; the exception must come from the check. FAIL leaves the test if
    // make returns.
    try {
        store().make(dm->csq);
        FAIL() << "the damaged copy was kept";
    } catch (const framework::BackupFailed& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("作ったバックアップを検査したところ問題が見つかったため、削除しました。")))
            << e.text().toStdString();
    }
    // filesIn lists hidden files too, so this also rules out a temporary copy left behind.
    EXPECT_EQ(filesIn(QStringLiteral("バックアップ")), QStringList());
}

// A start-up backup is due when there is none yet, or when the newest one is old and the database
// was written after it. Neither age nor change is enough alone.
TEST_F(BackupTest, StartBacksUpOnlyWhenTheNewestIsOldAndTheFileChanged) {
    using namespace std::chrono;
    // Backup names carry the wall clock and files the file system's clock. Both are read once
    // here, so that the ages in all cases are counted from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const auto fileNow = std::filesystem::file_time_type::clock::now();
    struct Case {
        const char* name;
        int backupAgeHours;  // -1: no backup
        // Places the time of SQDB.DB an hour after the backup or an hour before it. Without a
        // backup the value is not used.
        bool changedSince;
        bool due;
    };
    const std::vector<Case> cases = {
        {"no backup yet", -1, true, true},
        {"a backup of today, file changed", 3, true, false},
        {"a backup of two days ago, file unchanged", 48, false, false},
        {"a backup of two days ago, file changed", 48, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("バックアップ");
        if (c.backupAgeHours >= 0) {
            const QString made = store().make(dm->csq);
            const QString aged = QFileInfo(made).dir().filePath(
                QStringLiteral("SQDB-%1.DB").arg(now.addSecs(-3600 * c.backupAgeHours).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            // make stamps the name with the present, so the copy is renamed to the time it should
            // pretend to be from.
            ASSERT_TRUE(QFile::rename(made, aged));
            // The file's own time is moved to the same age as its name, so that the two agree.
            std::filesystem::last_write_time(aged.toStdString(), fileNow - hours(c.backupAgeHours));
            // For a backup 48 hours old the database is dated 47 hours back when changed and 49
            // hours back when not; for the one of 3 hours it is 2 hours back.
            std::filesystem::last_write_time("SQDB.DB", fileNow - hours(c.backupAgeHours) + (c.changedSince ? hours(1) : -hours(1)));
        }
        EXPECT_EQ(store().due(now), c.due);
    }
    // Where there is no database there is nothing to back up, and asking is not an error.
    EXPECT_FALSE(framework::BackupStore(QDir::current().filePath(QStringLiteral("none/SQDB.DB"))).due(now));
}

TEST_F(BackupTest, StartUpBackupIsTakenAfterTheWindowIsUp) {
    // The delay is a setting shared by the whole process, not by one object, so it is put back to
    // nullopt as soon as the start that needs it has read it.
    framework::StartupBackup::setDelay(std::chrono::milliseconds(0));
    form->FormActivate();
    // The start itself took no backup: it comes from the event loop, in a thread of its own.
    EXPECT_EQ(backupPaths(), QStringList());
    // The wait must handle events, because the backup begins from the event loop; a plain sleep
    // here would let nothing happen.
    ASSERT_TRUE(waitFor([&] { return backupPaths().size() == 1; }));
    EXPECT_EQ(weatherIn(backupPaths()[0]), weather());
    framework::StartupBackup::setDelay(std::nullopt);

    // A start while the newest backup is fresh takes none.
    framework::StartupBackup again(dm->csq, [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
    // With the delay put back, the object has not begun anything by the time its constructor
    // returns.
    EXPECT_FALSE(again.started());
    framework::StartupBackup::setDelay(std::chrono::milliseconds(0));
    framework::StartupBackup fresh(dm->csq, [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
    framework::StartupBackup::setDelay(std::nullopt);
    // Finished does not mean that a backup was made. This run starts, finds the newest copy fresh
    // and ends; made() stays empty and the number of backups stays at one.
    ASSERT_TRUE(waitFor([&] { return fresh.finished(); }));
    EXPECT_EQ(fresh.made(), QString());
    EXPECT_EQ(backupPaths().size(), 1);
}

TEST_F(BackupTest, StartUpBackupThatFailsIsToldAndLeavesNothing) {
    // The second obstacle, a folder in which no file can be created.
    obstacles()[1].place();
    framework::StartupBackup::setDelay(std::chrono::milliseconds(0));
    // Declared before b, so it outlives it: the callback writes into this list by reference for as
    // long as b may still report.
    QStringList told;
    framework::StartupBackup b(dm->csq, [&told](const QString& failure) { told << failure; });
    framework::StartupBackup::setDelay(std::nullopt);
    // The failure reaches the callback through the event loop, not from the constructor.
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("起動時のデータベースのバックアップを作れませんでした。"))) << told[0].toStdString();
    EXPECT_EQ(b.made(), QString());
}

TEST_F(BackupTest, CommandListsMakesAndRestores) {
    // Without arguments the command lists the backups. Having none is a normal answer with status
    // 0, not a failure.
    Run r = command({});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("バックアップはまだありません"))) << r.out.toStdString();

    r = command({QStringLiteral("now")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The path of the one backup just made; the command must name the same path in its output.
    const QString first = backupPaths().value(0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("バックアップを作りました: ") + first)) << r.out.toStdString();

    r = command({});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QFileInfo(first).fileName()));
    // The list gives the number of rows per table, so a user can choose a backup by its contents;
    // 2 are the rows SetUp stored.
    EXPECT_TRUE(r.out.contains(QStringLiteral("ATNKI 2 行"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("AAATBN 12 行"))) << r.out.toStdString();

    // The rows change, then the backup is put back by the name the list shows.
    exec(QStringLiteral("delete from ATNKI; insert into ATNKI (CNT, DT, TNAM) values (9, '2022/12/01', '新')"));
    const QStringList changed = weather();
    dm->csq.close();
    // A bare file name is enough: the command finds it in the backup folder, although the current
    // folder has no such file.
    r = command({QStringLiteral("restore"), QFileInfo(first).fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    dm->csq.open();
    EXPECT_EQ(weather(), (QStringList{"1|2022/10/05|旧", "2|2022/10/06|旧"}));
    const QStringList backups = backupPaths();
    // The restore first backs up the state it replaces, so a restore from the wrong file can
    // itself be taken back. That copy is the newer one and stands second.
    ASSERT_EQ(backups.size(), 2);
    EXPECT_EQ(backups[0], first);
    EXPECT_EQ(weatherIn(backups[1]), changed);  // the replaced state
    EXPECT_TRUE(r.out.contains(backups[1])) << r.out.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat("SQDB.DB", &st), 0);
    // The database keeps its owner-only rights after being written by the restore.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file of the restore remains beside the database. Folders are not listed, so
    // バックアップ does not appear.
    EXPECT_EQ(filesIn(QStringLiteral(".")), QStringList{"SQDB.DB"});
}

TEST_F(BackupTest, CommandRefusesWhatItCannotDo) {
    // The one backup there is. It must still be the only one after each refusal, which shows that
    // the file to restore is checked before the current state is backed up.
    const QString made = store().make(dm->csq);
    QFile junk(QStringLiteral("junk.DB"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The text does not begin like a SQLite file, so reading it as a database fails in the check.
    junk.write("not a database at all, but long enough to be read as one....................................");
    junk.close();
    // SQLite takes an empty file for a sound database without tables. The check for damage would
    // let it pass, and putting it back would wipe the records, so it needs a refusal of its own.
    QFile empty(QStringLiteral("empty.DB"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Sound databases that are not records databases: one foreign table, a catalog cut in half.
    rowsIn(QStringLiteral("foreign.DB"), QStringLiteral("create table T (X text)"));
    rowsIn(QStringLiteral("halfCatalog.DB"), QStringLiteral("create table AAATBN (X text)"));
    struct Case {
        QStringList args;
        int status;
        QString err;
    };
    // Wrong arguments end with status 2 and the usage; a file that is named properly but refused
    // ends with status 1 and a reason. The last case names the backup folder itself, which exists
    // but is no regular file.
    const std::vector<Case> cases = {
        {{"later"}, 2, "使い方: sqdb-backup"},
        {{"restore"}, 2, "使い方: sqdb-backup"},
        {{"restore", "missing.DB"}, 1, "戻すファイルが見つかりません: missing.DB"},
        {{"restore", "junk.DB"}, 1, "戻すファイルを検査したところ問題が見つかりました: junk.DB"},
        {{"restore", "empty.DB"}, 1, "戻すファイルにテーブルがひとつもありません: empty.DB"},
        {{"restore", "foreign.DB"}, 1, "戻すファイルは記録のデータベースではありません(テーブル一覧 AAATBN がありません): foreign.DB"},
        {{"restore", "halfCatalog.DB"}, 1, "戻すファイルは記録のデータベースではありません(テーブル一覧 AAATST がありません): halfCatalog.DB"},
        {{"restore", "バックアップ"}, 1, "戻すファイルが通常のファイルではありません"},
    };
    const QStringList before = weather();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Run r = command(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // Checked after each case, since a refusal must come before the first write to the
        // database.
        EXPECT_EQ(weather(), before);
        EXPECT_EQ(backupPaths(), QStringList{made});
    }
    QDir().mkpath(QStringLiteral("elsewhere"));
    // The current folder belongs to the whole process. It is set back directly after the command
    // and before the checks, so that a failing check cannot leave the rest of the test in the
    // wrong place.
    QDir::setCurrent(QStringLiteral("elsewhere"));
    const Run r = command({QStringLiteral("now")});
    QDir::setCurrent(QStringLiteral(".."));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("SQDB.DB が見つかりません"))) << r.err.toStdString();
}

// The first two holders are noticed through SQLite's locks. The third takes no lock, so it has to
// be found by looking at who has the file open.
TEST_F(BackupTest, RestoreIsRefusedWhileTheDatabaseIsHeld) {
    const QString made = store().make(dm->csq);
    exec(QStringLiteral("delete from ATNKI where CNT = 2"));
    const QStringList current = weather();
    struct Holder {
        const char* name;
        // Gets the restore as a function and must call it once, while the database is held, then
        // let go of it again for the next round.
        std::function<void(std::function<void()> restore)> hold;
        const char* told;
    };
    const std::vector<Holder> holders = {
        {"another connection reading",
         [this](const std::function<void()>& restore) {
             // A plain BEGIN takes no lock yet; the select after it takes the read lock, which
             // then lasts until the ROLLBACK.
             exec(QStringLiteral("BEGIN"));
             rows(QStringLiteral("select count(*) from ATNKI"));
             restore();
             exec(QStringLiteral("ROLLBACK"));
         },
         "SQDB.DB は他のプログラムが使用中です。"},
        {"another connection writing",
         [this](const std::function<void()>& restore) {
             // IMMEDIATE takes the write lock at once, so no statement is needed before the
             // restore.
             exec(QStringLiteral("BEGIN IMMEDIATE"));
             restore();
             exec(QStringLiteral("ROLLBACK"));
         },
         "SQDB.DB は他のプログラムが使用中です。"},
        {"another program with the file open",
         [](const std::function<void()>& restore) {
             QProcess p;
             // The shell opens the file as descriptor 3, reports that it has done so and then
             // waits at read, keeping the file open until a line arrives.
             p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<SQDB.DB; echo ready; read x")});
             ASSERT_TRUE(p.waitForStarted());
             // The word ready is printed after the file was opened, so from here on the restore is
             // sure to meet it.
             ASSERT_TRUE(p.waitForReadyRead());
             restore();
             // The line ends the shell's read and with it the shell. Waiting for its end makes
             // sure the file is no longer held when the checks below look at it.
             p.write("\n");
             p.closeWriteChannel();
             ASSERT_TRUE(p.waitForFinished());
         },
         "SQDB.DB を開いているプログラムがあります: sh (PID "},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        // Starts with status 0. A holder that gives up before calling restore therefore fails the
        // check for 1 instead of passing unnoticed.
        Run r{};
        h.hold([&] { r = command({QStringLiteral("restore"), made}); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(h.told))) << r.err.toStdString();
        EXPECT_EQ(weather(), current);
        // A refused restore leaves no backup of the current state either, so repeated attempts do
        // not push good backups out.
        EXPECT_EQ(backupPaths(), QStringList{made});
        EXPECT_EQ(filesIn(QStringLiteral(".")), QStringList{"SQDB.DB"});
    }
}

TEST_F(BackupTest, AFutureBackupCountsAsOldAndIsPrunedFirst) {
    // A backup taken while the clock was set a month ahead, and a real one of two days ago.
    const QDateTime now = QDateTime::currentDateTime();
    const auto fileNow = std::filesystem::file_time_type::clock::now();
    const QString made = store().make(dm->csq);
    const QString folder = QFileInfo(made).path();
    const QString future = QDir(folder).filePath(QStringLiteral("SQDB-%1.DB").arg(now.addDays(30).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString old = QDir(folder).filePath(QStringLiteral("SQDB-%1.DB").arg(now.addDays(-2).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // Makes two backups out of one: the copy gets the future name and the original is renamed to
    // the old one, so nothing dated today is left in the folder.
    ASSERT_TRUE(QFile::copy(made, future));
    ASSERT_TRUE(QFile::rename(made, old));
    std::filesystem::last_write_time(old.toStdString(), fileNow - std::chrono::hours(48));
    // Both copies are older than the database, which is dated one hour ago. What is left to decide
    // is the age, and there the future name must not pass for a recent backup.
    std::filesystem::last_write_time(future.toStdString(), fileNow - std::chrono::hours(47));
    std::filesystem::last_write_time("SQDB.DB", fileNow - std::chrono::hours(1));
    EXPECT_TRUE(store().due(now));

    // The next backups push the future one out first, the old one after it.
    QStringList newer;
    // With 20 kept, 19 new ones and these two make 21, one too many. By name the future one would
    // be the newest, yet it goes first and old stays. One more backup makes 21 again, and now old
    // goes.
    for (int i = 0; i < framework::BackupStore::kKept - 1; ++i) newer << store().make(dm->csq);
    EXPECT_EQ(backupPaths(), QStringList{old} + newer);
    newer << store().make(dm->csq);
    EXPECT_EQ(backupPaths(), newer);
}

// The check after writing looks at the copy itself: a copy damaged alone, with the database
// sound, is not kept.
TEST_F(BackupTest, ACopyDamagedAfterItWasWrittenFailsItsCheck) {
    exec(QStringLiteral("create table BIG (T text)"));
    exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                        "insert into BIG select printf('%0100d', i) from n"));
    // The copy has the same pages under the same numbers, so the root page read from the database
    // also gives the place in the copy.
    const QString root = rows(QStringLiteral("select rootpage from sqlite_schema where name = 'BIG'")).first();
    // Making a backup is taken here in its single steps, a place for the copy, the copying and the
    // keeping, so that the damage can be done between the last two.
    const framework::BackupStore::Part part = store().startPart();
    db::copyDatabase(dm->csq, part.path);
    {
        QFile f(part.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root.toLongLong() - 1) * 4096));
        f.write(QByteArray(64, '\xFF'));
    }
    try {
        // Checks the copy and then either gives it its final name or removes it and throws.
        store().keepPart(part);
        FAIL() << "the damaged copy was kept";
    } catch (const framework::BackupFailed& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("作ったバックアップを検査したところ問題が見つかったため、削除しました。")))
            << e.text().toStdString();
    }
    EXPECT_EQ(filesIn(QStringLiteral("バックアップ")), QStringList());
    // An empty text means that no problem was found. It confirms that the fault was in the copy
    // alone.
    EXPECT_EQ(db::checkDatabase(database()), QString());
    // The same copy undamaged is kept.
    const framework::BackupStore::Part sound = store().startPart();
    db::copyDatabase(dm->csq, sound.path);
    const QString kept = store().keepPart(sound);
    EXPECT_EQ(backupPaths(), QStringList{kept});
}

// The temporary files a killed restore left beside SQDB.DB go at the next start of a program or
// of the backup command; one that another program holds open stays.
TEST_F(BackupTest, LeftoversOfAKilledRestoreGoAtTheNextStart) {
    // The cleaning up is the same work at two entry points, so both go through the same leftovers
    // below.
    const std::vector<std::pair<const char*, std::function<void()>>> starts = {
        {"the backup command", [this] { command({}); }},
        {"a program",
         [this] {
             framework::StartupBackup::setDelay(std::chrono::milliseconds(0));
             framework::StartupBackup b(dm->csq, [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
             framework::StartupBackup::setDelay(std::nullopt);
             // b must be done before the lambda returns and destroys it, and the leftovers are
             // looked at right after that.
             ASSERT_TRUE(waitFor([&] { return b.finished(); }));
         }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        // A temporary file with its journal, both abandoned, and one that the shell below will
        // hold open. What sets them apart is whether a process has the file open, since all are of
        // the same age.
        for (const char* leftover : {".SQDB.DB-restore-a1B2c3.part", ".SQDB.DB-restore-a1B2c3.part-journal", ".SQDB.DB-restore-held.part"}) {
            QFile f(QString::fromUtf8(leftover));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        QProcess holder;
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<.SQDB.DB-restore-held.part; echo ready; read x")});
        ASSERT_TRUE(holder.waitForStarted());
        // As soon as the shell has written, it has the file open; starting the cleanup earlier
        // could remove the file before it was held.
        ASSERT_TRUE(holder.waitForReadyRead());
        start();
        holder.write("\n");
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished());
        EXPECT_EQ(filesIn(QStringLiteral(".")), (QStringList{".SQDB.DB-restore-held.part", "SQDB.DB"}));
        // Cleared away by the test itself, since no start follows in this round and the next one
        // expects a clean folder.
        QFile::remove(QStringLiteral(".SQDB.DB-restore-held.part"));
    }
}

// A restore writes into the file SQDB.DB links to, and the link stays.
TEST_F(BackupTest, RestoreThroughALinkWritesIntoItsTarget) {
    // Made while SQDB.DB is still an ordinary file; the rename and the link come after it.
    const QString made = store().make(dm->csq);
    exec(QStringLiteral("delete from ATNKI where CNT = 2"));
    dm->csq.close();
    QDir().mkpath(QStringLiteral("real"));
    ASSERT_TRUE(QFile::rename(QStringLiteral("SQDB.DB"), QStringLiteral("real/SQDB.DB")));
    // A relative target is resolved from the folder of the link, so this points to real/SQDB.DB
    // beside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/SQDB.DB"), QStringLiteral("SQDB.DB")));
    const Run r = command({QStringLiteral("restore"), made});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Renaming a finished file over SQDB.DB would replace the link and leave the old records in
    // real, so the link must still be there.
    EXPECT_TRUE(QFileInfo(QStringLiteral("SQDB.DB")).isSymLink());
    EXPECT_EQ(weatherIn(QStringLiteral("real/SQDB.DB")), (QStringList{"1|2022/10/05|旧", "2|2022/10/06|旧"}));
    // No temporary file stays behind, neither beside the target nor beside the link.
    EXPECT_EQ(filesIn(QStringLiteral("real")), QStringList{"SQDB.DB"});
    EXPECT_EQ(filesIn(QStringLiteral(".")), QStringList{"SQDB.DB"});
}

// Connections opened before the restore or while it writes see the restored records whole and
// can write to them (none stays on a replaced file).
TEST_F(BackupTest, ConnectionsOpenedAroundARestoreSeeTheRestoredRecords) {
    const QString made = store().make(dm->csq);
    exec(QStringLiteral("delete from ATNKI"));
    // Given its file here but opened from within the restore.
    db::Connection during;
    during.setDatabase(database());
    // The third argument is called while the restore is writing. The result is the path of the
    // backup taken of the replaced state.
    const QString previous = framework::restoreBackup(database(), made, [&] { during.open(); });
    EXPECT_TRUE(during.isOpen());
    const QStringList restored = {"1|2022/10/05|旧", "2|2022/10/06|旧"};
    EXPECT_EQ(weather(), restored);  // the fixture's connection, open all along
    EXPECT_EQ(testsupport::tableRows(during, QStringLiteral("select CNT, DT, TNAM from ATNKI order by CNT")), restored);
    // One row goes in through each connection, and a third connection then reads both from the
    // file. Had either connection stayed on a replaced file, its row would be missing there.
    during.execute(QStringLiteral("insert into ATNKI (CNT, DT, TNAM) values (3, '2022/10/07', '後')"));
    exec(QStringLiteral("insert into ATNKI (CNT, DT, TNAM) values (4, '2022/10/08', '次')"));
    EXPECT_EQ(weatherIn(database()), restored + QStringList({"3|2022/10/07|後", "4|2022/10/08|次"}));
    // The table was emptied before the restore, so the backup of the replaced state has no rows in
    // it.
    EXPECT_EQ(weatherIn(previous), QStringList());
}

// The start-up backup copies through the program's connection, so rows stored between its steps
// go into the copy instead of starting it over: it ends while the user keeps storing rows.
TEST_F(BackupTest, StartUpBackupEndsWhileTheProgramStoresRows) {
    // Counting starts at 3 because SetUp stored 1 and 2, which makes 1000 rows in all. The 200
    // digits in each bring the table to about 200,000 bytes.
    exec(QStringLiteral("with recursive n(i) as (select 3 union all select i + 1 from n where i < 1000) "
                        "insert into ATNKI (CNT, DT, TNAM) select i, '2022/10/07', printf('%0200d', i) from n"));
    // With four pages a turn the copying takes many turns, which leaves room for rows to be stored
    // in between. This too is a setting of the whole process.
    framework::StartupBackup::setPagesPerTurn(4);
    framework::StartupBackup::setDelay(std::chrono::milliseconds(0));
    framework::StartupBackup b(dm->csq, [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
    framework::StartupBackup::setDelay(std::nullopt);
    // The highest CNT stored so far.
    int stored = 1000;
    const bool ended = waitFor([&] {
        // Runs between turns of the event loop and stores a row only while the copy is under way.
        // The last call by waitFor, after the end, adds nothing.
        if (b.started() && !b.finished()) {
            ++stored;
            exec(QStringLiteral("insert into ATNKI (CNT, DT, TNAM) values (%1, '2022/10/08', '新')").arg(stored));
        }
        return b.finished();
    });
    // More pages than the database has, so later copies take one turn again. It is set before the
    // assertions, which may leave the test.
    framework::StartupBackup::setPagesPerTurn(1 << 30);
    ASSERT_TRUE(ended);
    ASSERT_NE(b.made(), QString());
    const QStringList inBackup = weatherIn(b.made());
    // New rows get rising numbers, so a copy of one consistent moment is the beginning of the
    // table: with 1003 rows in the backup they must equal the first 1003 of now.
    EXPECT_EQ(inBackup, weather().mid(0, inBackup.size()));
    EXPECT_GT(inBackup.size(), 1000);  // rows stored while it copied are in it
    // At least two rows were stored during the copying, so it did not finish within a single turn.
    EXPECT_GT(stored, 1001);
}

}  // namespace
