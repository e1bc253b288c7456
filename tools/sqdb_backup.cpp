// sqdb-backup [now | restore FILE]: lists, makes or puts back the backups of SQDB.DB in the
// current directory (kept in バックアップ beside it).
#include "framework/backup_command.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return framework::runBackupCommand(app.arguments().mid(1), QDir::currentPath(), out, err);
}
