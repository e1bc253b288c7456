// Backups of the database file: verified copies in the folder バックアップ beside it, the newest
// ones kept, the backup that comes before an action replacing data, and the restore of a copy.
#include "framework/backup_store.h"

#include "platform/sys/files.h"
#include "platform/sys/textfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace framework {

namespace {

const QString kFolderName = QStringLiteral("バックアップ");
// Temporary files of backups being made: ".SQDB-<time>-XXXXXX.part" and their journals.
const QString kPartPrefix = QStringLiteral(".SQDB-");
const QString kPartSuffix = QStringLiteral(".part");
// Temporary files of a restore that renamed a copy over the database, beside it.
const QString kRestorePrefix = QStringLiteral(".SQDB.DB-restore-");

// The name of a backup taken at time, the sequence-th of its second.
QString backupName(const QDateTime& time, int sequence) {
    const QString stamp = time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return sequence <= 1 ? QStringLiteral("SQDB-%1.DB").arg(stamp) : QStringLiteral("SQDB-%1-%2.DB").arg(stamp).arg(sequence);
}

// Removes a temporary copy and the journal SQLite may have left beside it.
void removeTemporary(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// The text of a copy that could not be written into folder.
QString writeFailed(const QString& folder, const QString& detail) {
    return QStringLiteral("バックアップを書き込めません(ディスクの空きと %1 への書き込み権限を確かめてください)。\n%2").arg(folder, detail);
}

bool earlier(const Backup& a, const Backup& b) {
    return a.time != b.time ? a.time < b.time : a.sequence < b.sequence;
}

// Whether the database of c holds any table.
bool holdsTables(db::Connection& c) {
    db::Statement s = c.prepare(QStringLiteral("select count(*) from sqlite_schema where type = 'table'"));
    return s.next() && s.text(0) != "0";
}

}  // namespace

BackupStore::BackupStore(const QString& databasePath) : database_(QFileInfo(databasePath).absoluteFilePath()) {}

QString BackupStore::folder() const { return QFileInfo(database_).absoluteDir().filePath(kFolderName); }

std::vector<Backup> BackupStore::list() const {
    static const QRegularExpression pattern(QStringLiteral("^SQDB-(\\d{8}-\\d{6})(?:-(\\d+))?\\.DB$"));
    std::vector<Backup> out;
    const QDir dir(folder());
    if (!dir.exists()) return out;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(f.fileName());
        if (!m.hasMatch()) continue;
        Backup b;
        b.path = f.absoluteFilePath();
        b.time = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (!b.time.isValid()) continue;
        b.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        if (b.sequence < 1) continue;
        b.size = f.size();
        out.push_back(b);
    }
    std::sort(out.begin(), out.end(), earlier);
    return out;
}

QString BackupStore::make(db::Connection& c) {
    if (c.inTransaction()) throw BackupFailed(QStringLiteral("書き込みの途中ではバックアップを作れません。"));
    const Part part = startPart();
    try {
        db::copyDatabase(c, part.path);
    } catch (const db::DatabaseError& e) {
        discardPart(part);
        if (e.isBusy()) throw BackupFailed(e.text());
        throw BackupFailed(writeFailed(folder(), e.text()));
    }
    return keepPart(part);
}

BackupStore::Part BackupStore::startPart() const {
    const QString dir = folder();
    Part part;
    part.time = QDateTime::currentDateTime();
    try {
        sys::ensureFolder(sys::toPath(dir));
        removeLeftovers();
        const std::string stem = (kPartPrefix + part.time.toString(QStringLiteral("yyyyMMdd-HHmmss-"))).toStdString();
        part.path = sys::fromPath(sys::createPrivateFile(sys::toPath(dir), stem, kPartSuffix.toStdString()));
    } catch (const sys::Error& e) {
        throw BackupFailed(QStringLiteral("バックアップのフォルダに書き込めません: %1\n%2").arg(dir, e.text()));
    }
    return part;
}

void BackupStore::discardPart(const Part& part) { removeTemporary(part.path); }

QString BackupStore::keepPart(const Part& part, std::stop_token stop) const {
    const QString dir = folder();
    QString problems;
    try {
        sys::syncFile(sys::toPath(part.path));
        problems = db::checkDatabase(part.path, stop);
    } catch (const db::CopyStopped&) {
        discardPart(part);
        throw;
    } catch (const sys::Error& e) {
        discardPart(part);
        throw BackupFailed(writeFailed(dir, e.text()));
    }
    if (!problems.isEmpty()) {
        discardPart(part);
        throw BackupFailed(QStringLiteral("作ったバックアップを検査したところ問題が見つかったため、削除しました。\n%1").arg(problems));
    }
    // The copy takes the first free name after the backups of its second, so that names keep the
    // order the backups were made in even after the oldest of that second were removed; an
    // existing backup is never replaced.
    const QString stamp = part.time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int first = 1;
    for (const Backup& b : list())
        if (b.time.toString(QStringLiteral("yyyyMMdd-HHmmss")) == stamp) first = std::max(first, b.sequence + 1);
    QString made;
    try {
        for (int sequence = first; made.isEmpty(); ++sequence) {
            const QString name = QDir(dir).filePath(backupName(part.time, sequence));
            if (sys::linkNew(sys::toPath(part.path), sys::toPath(name))) made = name;
        }
        discardPart(part);
        sys::syncFolder(sys::toPath(dir));
    } catch (const sys::Error& e) {
        discardPart(part);
        if (!made.isEmpty()) QFile::remove(made);
        throw BackupFailed(QStringLiteral("バックアップに名前を付けられません: %1\n%2").arg(dir, e.text()));
    }
    keepNewest(made);
    return made;
}

void BackupStore::removeLeftovers() const {
    // Temporary files of a backup that was cut short (the program was killed), a day old: a
    // younger one may still be in the making by another program.
    const QDateTime dayAgo = QDateTime::currentDateTime().addSecs(-kStartupAgeSeconds);
    for (const QFileInfo& f : QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = f.fileName();
        if (!name.startsWith(kPartPrefix)) continue;
        if (!name.endsWith(kPartSuffix) && !name.endsWith(kPartSuffix + QStringLiteral("-journal"))) continue;
        if (f.lastModified() < dayAgo) QFile::remove(f.absoluteFilePath());
    }
    // Temporary files of a restore that was cut short: a restore writes into the database itself
    // now, so one that no other program holds open is a leftover.
    const QDir beside = QFileInfo(database_).absoluteDir();
    for (const QFileInfo& f : beside.entryInfoList({kRestorePrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = f.fileName();
        if (!name.endsWith(kPartSuffix) && !name.endsWith(kPartSuffix + QStringLiteral("-journal"))) continue;
        if (f.isSymLink() || !sys::processesUsing(sys::toPath(f.absoluteFilePath())).empty()) continue;
        QFile::remove(f.absoluteFilePath());
    }
}

void BackupStore::keepNewest(const QString& made) const {
    std::vector<Backup> all = list();
    // The new backup stays even when the clock was set back and it sorts among the old ones.
    std::erase_if(all, [&made](const Backup& b) { return b.path == made; });
    // Backups named after now (taken while the clock was set ahead) count as the oldest.
    const QDateTime now = QDateTime::currentDateTime();
    std::stable_partition(all.begin(), all.end(), [&now](const Backup& b) { return b.time > now; });
    const size_t others = kKept - 1;
    for (size_t i = 0; all.size() > others && i < all.size() - others; ++i) QFile::remove(all[i].path);
}

bool BackupStore::due(const QDateTime& now) const {
    const QFileInfo db(database_);
    if (!db.isFile() || db.size() == 0) return false;
    // A backup named after now (taken while the clock was set ahead) does not count.
    std::vector<Backup> all = list();
    std::erase_if(all, [&now](const Backup& b) { return b.time > now; });
    if (all.empty()) return true;
    const Backup& newest = all.back();
    if (newest.time.secsTo(now) <= kStartupAgeSeconds) return false;
    return db.lastModified() > QFileInfo(newest.path).lastModified();
}

bool backedUpBefore(db::Connection& c, const QString& notDone) {
    try {
        if (!c.isOpen()) c.open();
        if (!holdsTables(c)) return true;
        ui::BusyCursor busy;
        BackupStore(c.database()).make(c);
        return true;
    } catch (const sys::Error& e) {
        ui::dialogs().message(QStringLiteral("データベースのバックアップを作れなかったため、中止しました。\n") + e.text() +
                              QLatin1Char('\n') + notDone);
        return false;
    }
}

namespace {

// The text that refuses a restore because programs have the database open.
QString usersText(const QString& database, const std::vector<sys::FileUser>& users) {
    QStringList names;
    for (const sys::FileUser& u : users) names << QStringLiteral("%1 (PID %2)").arg(u.program).arg(u.pid);
    return QStringLiteral("%1 を開いているプログラムがあります: %2\nそのプログラムを終了してから、もう一度実行してください。")
        .arg(QFileInfo(database).fileName(), names.join(QStringLiteral(", ")));
}

// Raises the refusal when another program has the database open.
void requireUnused(const QString& database) {
    const std::vector<sys::FileUser> users = sys::processesUsing(sys::toPath(database));
    if (!users.empty()) throw sys::Error(usersText(database, users));
}

// Takes the exclusive lock of the database on c, waiting only briefly; raises the refusal when
// another connection holds the database.
void lockExclusively(db::Connection& c) {
    try {
        c.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const db::DatabaseError& e) {
        if (!e.isBusy()) throw;
        throw sys::Error(QStringLiteral("%1 は他のプログラムが使用中です。そのプログラムを終了してから、もう一度実行してください。")
                             .arg(QFileInfo(c.database()).fileName()));
    }
}

}  // namespace

QString restoreBackup(const QString& databasePath, const QString& file, const std::function<void()>& locked) {
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    const QString name = QFileInfo(database).fileName();
    const QString notDone = QStringLiteral("\n%1 は元のままです。").arg(name);
    const QFileInfo source(file);
    if (!source.exists()) throw sys::Error(QStringLiteral("戻すファイルが見つかりません: %1").arg(file) + notDone);
    if (!source.isFile()) throw sys::Error(QStringLiteral("戻すファイルが通常のファイルではありません: %1").arg(file) + notDone);
    const bool exists = QFileInfo::exists(database);
    if (source.absoluteFilePath() == database || (exists && source.canonicalFilePath() == QFileInfo(database).canonicalFilePath()))
        throw sys::Error(QStringLiteral("戻すファイルがデータベースそのものです: %1").arg(file) + notDone);
    const QString problems = db::checkDatabase(source.absoluteFilePath());
    if (!problems.isEmpty())
        throw sys::Error(QStringLiteral("戻すファイルを検査したところ問題が見つかりました: %1\n%2").arg(file, problems) + notDone);
    const std::vector<db::TableRows> tables = db::countTableRows(source.absoluteFilePath());
    if (tables.empty()) throw sys::Error(QStringLiteral("戻すファイルにテーブルがひとつもありません: %1").arg(file) + notDone);
    // Only a records database: one the programs can start on, with its catalog.
    for (const QString& catalog : {QStringLiteral("AAATBN"), QStringLiteral("AAATST")})
        if (std::none_of(tables.begin(), tables.end(), [&](const db::TableRows& t) { return t.table.compare(catalog, Qt::CaseInsensitive) == 0; }))
            throw sys::Error(QStringLiteral("戻すファイルは記録のデータベースではありません(テーブル一覧 %1 がありません): %2\n"
                                            "SQDB.DB のバックアップを選んでください。")
                                 .arg(catalog, file) +
                             notDone);

    db::Connection target;
    target.setDatabase(database);
    target.setBusyTimeout(200);
    if (exists) {
        requireUnused(database);
        target.open();
        lockExclusively(target);
        target.rollback();
    }
    QString previous;
    try {
        if (!target.isOpen()) target.open();
        std::optional<std::uint32_t> counter;
        if (exists) {
            counter = db::changeCounter(database);
            try {
                previous = BackupStore(database).make(target);
            } catch (const BackupFailed& e) {
                throw sys::Error(QStringLiteral("戻す前の %1 のバックアップを作れません。\n%2").arg(name, e.text()));
            }
        }
        // Written into the database itself under its lock: a program that opens it meanwhile
        // waits and then sees the restored records whole.
        db::restoreDatabase(target, source.absoluteFilePath(), [&] {
            if (exists && db::changeCounter(database) != counter)
                throw sys::Error(QStringLiteral("戻す準備の間に %1 が書き換えられました。もう一度実行してください。").arg(name));
            if (locked) locked();
        });
        // The records stay in one file even when the restored copy was kept with a write-ahead log.
        target.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const db::DatabaseError& e) {
        if (e.isBusy())
            throw sys::Error(QStringLiteral("%1 は他のプログラムが使用中です。そのプログラムを終了してから、もう一度実行してください。").arg(name) +
                             notDone);
        throw sys::Error(QStringLiteral("%1 に書き込めません(ディスクの空きと書き込み権限を確かめてください)。\n%2").arg(database, e.text()) +
                         notDone);
    } catch (const sys::Error& e) {
        throw sys::Error(e.text() + notDone);
    }
    return previous;
}

}  // namespace framework
