// The backup command: lists the backups of SQDB.DB in a folder, makes one, or puts one back.
#include "framework/backup_command.h"

#include "framework/backup_store.h"
#include "platform/db/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace framework {

namespace {

// Dispatches one command line to listing, making or restoring backups of the database in a given
// folder. The entry point builds a single BackupStore on that folder's database path, clears
// leftovers, and only then looks at the arguments, so even a wrong command line triggers the
// clearing. Each operation catches sys::Error itself and turns it into text plus an exit status.
const QString kDatabase = QStringLiteral("SQDB.DB");

// Groups digits by the Japanese locale whatever the system's own is: 1234567 becomes 1,234,567.
QString number(qint64 n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(n); }

void usage(QTextStream& err) {
    err << QStringLiteral(
        "使い方: sqdb-backup [now | restore ファイル]\n"
        "  SQDB.DB のあるフォルダで実行します。\n"
        "  引数なし        バックアップの一覧(日時、大きさ、テーブルごとの行数)\n"
        "  now             いまの SQDB.DB のバックアップを作ります\n"
        "  restore ファイル  ファイル(またはバックアップの名前)を SQDB.DB に戻します\n");
}

// Returns 0 even with no backups or with some that can't be read; neither counts as a failure of
// the command.
int list(const BackupStore& store, QTextStream& out) {
    const std::vector<Backup> all = store.list();
    if (all.empty()) {
        out << QStringLiteral("バックアップはまだありません(%1)。\n").arg(store.folder());
        return 0;
    }
    out << QStringLiteral("バックアップ %1 件(%2、新しい %3 件を残します):\n")
               .arg(all.size())
               .arg(store.folder())
               .arg(BackupStore::kKept);
    for (const Backup& b : all) {
        out << QStringLiteral("%1  %2  %3 バイト\n")
                   .arg(b.time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), QFileInfo(b.path).fileName(),
                        number(b.size));
        QStringList tables;
        // The try sits inside the loop so that an unreadable backup costs only its own row counts
        // and the remaining ones are still listed.
        try {
            for (const db::TableRows& t : db::countTableRows(b.path))
                tables << QStringLiteral("%1 %2 行").arg(t.table, number(t.rows));
            out << QStringLiteral("    ") << (tables.isEmpty() ? QStringLiteral("テーブルなし") : tables.join(QStringLiteral("、")))
                << QLatin1Char('\n');
        } catch (const sys::Error& e) {
            // simplified() folds line breaks in the error text, keeping it on one indented line.
            out << QStringLiteral("    読めません: ") << e.text().simplified() << QLatin1Char('\n');
        }
    }
    return 0;
}

int makeNow(const BackupStore& store, QTextStream& out, QTextStream& err) {
    // Checked before connecting, so a run in the wrong folder gets the hint about where to run.
    if (!QFileInfo(store.database()).isFile()) {
        err << QStringLiteral("%1 が見つかりません。SQDB.DB のあるフォルダで実行してください。\n").arg(store.database());
        return 1;
    }
    db::Connection c;
    c.setDatabase(store.database());
    try {
        c.open();
        const QString made = BackupStore(store.database()).make(c);
        out << QStringLiteral("バックアップを作りました: %1(%2 バイト)\n").arg(made, number(QFileInfo(made).size()));
        return 0;
    } catch (const sys::Error& e) {
        err << QStringLiteral("バックアップを作れませんでした。\n") << e.text() << QLatin1Char('\n');
        return 1;
    }
}

int restore(const BackupStore& store, const QString& file, QTextStream& out, QTextStream& err) {
    // A bare name as the list shows it is looked for among the backups.
    QString path = file;
    const QString inFolder = QDir(store.folder()).filePath(file);
    // The path as given wins. Only a name without a folder part falls back to the backups: for
    // "x/a.db" fileName() is "a.db", which differs, so path stays as typed.
    if (!QFileInfo::exists(path) && QFileInfo(file).fileName() == file && QFileInfo::exists(inFolder)) path = inFolder;
    try {
        const QString previous = restoreBackup(store.database(), path);
        out << QStringLiteral("%1 を %2 の内容に戻しました。\n").arg(kDatabase, QFileInfo(path).absoluteFilePath());
        // An empty result means there is no earlier database to point the user to.
        if (!previous.isEmpty())
            out << QStringLiteral("戻す前の %1 はバックアップ %2 にあります。\n").arg(kDatabase, previous);
        return 0;
    } catch (const sys::Error& e) {
        err << QStringLiteral("戻せませんでした。\n") << e.text() << QLatin1Char('\n');
        return 1;
    }
}

}  // namespace

int runBackupCommand(const QStringList& args, const QString& folder, QTextStream& out, QTextStream& err) {
    const BackupStore store(QDir(folder).filePath(kDatabase));
    store.removeLeftovers();
    // Stays 2 unless a branch below matches, so "now" with an extra argument ends in the usage
    // text.
    int status = 2;
    if (args.isEmpty())
        status = list(store, out);
    else if (args.size() == 1 && args[0] == QLatin1String("now"))
        status = makeNow(store, out, err);
    else if (args.size() == 2 && args[0] == QLatin1String("restore"))
        status = restore(store, args[1], out, err);
    else
        usage(err);
    out.flush();
    err.flush();
    return status;
}

}  // namespace framework
