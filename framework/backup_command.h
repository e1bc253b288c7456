// The backup command: lists the backups of SQDB.DB in a folder, makes one, or puts one back.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace framework {

// Runs the backup command on SQDB.DB in folder with args (the program name left out): none lists
// the backups (time, size, rows of each table), "now" makes one, "restore FILE" puts FILE (a
// path, or the name of a backup) in place of SQDB.DB; each first removes what killed backups and
// restores left behind (BackupStore::removeLeftovers). Writes what it did to out and what went
// wrong to err; the exit status: 0 done, 1 failed (nothing changed), 2 a wrong command line.
int runBackupCommand(const QStringList& args, const QString& folder, QTextStream& out, QTextStream& err);

}  // namespace framework
