// Backups of the database file: verified copies in the folder バックアップ beside it, the newest
// ones kept, the backup that comes before an action replacing data, and the restore of a copy.
#pragma once

#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/sys/errors.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <stop_token>
#include <vector>

namespace framework {

// A backup that could not be made: the text says why; nothing of it is left in the folder.
class BackupFailed : public sys::Error {
public:
    using sys::Error::Error;
};

// One backup file: its path, the time it was taken (to the second), its number within that
// second (1 for the first), and its size in bytes.
struct Backup {
    QString path;
    QDateTime time;
    int sequence = 1;
    qint64 size = 0;
};

// The backups of one database file: "SQDB-YYYYMMDD-HHMMSS.DB" (a second one in the same second
// "SQDB-YYYYMMDD-HHMMSS-2.DB", and so on) in the folder バックアップ beside it. A backup is
// copied into a private temporary file (0600) of that folder, passes SQLite's quick check, and
// only then takes its name; after that, all but the newest kKept backups are removed (one named
// after the present counting as the oldest).
class BackupStore {
public:
    static constexpr int kKept = 20;
    // A backup older than this (and a file changed since) makes a start take a new one.
    static constexpr qint64 kStartupAgeSeconds = 24 * 60 * 60;

    explicit BackupStore(const QString& databasePath);
    const QString& database() const { return database_; }
    // The folder of the backups (it may not exist yet).
    QString folder() const;
    // The backups, oldest first; none when the folder does not exist.
    std::vector<Backup> list() const;

    // Makes a verified backup of the database of c (open, outside a transaction) in one read of
    // it, and gives its path; raises BackupFailed.
    QString make(db::Connection& c);

    // A backup being made: its private temporary file in the folder, and the time it is named
    // after.
    struct Part {
        QString path;
        QDateTime time;
    };
    // Creates the temporary file of a new backup (stale ones removed first); raises BackupFailed.
    Part startPart() const;
    // Checks the copy written into part (SQLite's quick check of that file, not of the database),
    // gives it its backup name and keeps the newest; gives the backup's path. A copy that fails
    // is removed; raises BackupFailed, and db::CopyStopped when stopped.
    QString keepPart(const Part& part, std::stop_token stop = {}) const;
    // Removes the temporary file of part and the journal SQLite may have left beside it.
    static void discardPart(const Part& part);

    // Removes what killed backups and restores left behind: temporary backup files a day old in
    // the folder, and the temporary files of a restore (".SQDB.DB-restore-*.part") beside the
    // database that no other program has open. Failures are passed over.
    void removeLeftovers() const;

    // Whether a program starting at now should take a backup: the database file exists and is
    // not empty, and there is no backup taken at or before now, or the newest of those is more
    // than a day old and the file has changed since it was taken. (A backup named in the future
    // was taken while the clock was set ahead; it counts as old and is pruned first.)
    bool due(const QDateTime& now) const;

private:
    void keepNewest(const QString& made) const;

    QString database_;
};

// Before an action that replaces data, makes the verified backup of c's database (none is needed
// while the database holds no table). When it cannot be made, tells the user why, followed by
// notDone (what was therefore not done), and gives false.
bool backedUpBefore(db::Connection& c, const QString& notDone);

// Puts the records database at file in place of the database at databasePath: file must be a
// sound database holding the catalog tables (AAATBN, AAATST); refuses while another program has
// the database open or locked; backs up the current database, then writes file into it through
// SQLite's backup under the database's exclusive lock (into the file a link points to, all or
// nothing for every program that opens it meanwhile). locked, when given, runs while that lock
// is held, before anything is written. Gives the path of the backup of the replaced state (empty
// when there was no database); raises sys::Error, in Japanese, saying why nothing was changed.
QString restoreBackup(const QString& databasePath, const QString& file, const std::function<void()>& locked = {});

}  // namespace framework
