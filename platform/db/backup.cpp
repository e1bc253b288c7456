// Copies of a database through SQLite's online backup (whole, step by step, or restored into an open
// database), the integrity check of a copy, and the row counts of its tables.
#include "platform/db/backup.h"

#include "platform/db/statement_handle.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <memory>

namespace db {

namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, ConnectionCloser>;

// Ends a backup; its result is read by the caller before this runs, so it is ignored here.
struct BackupFinisher {
    void operator()(sqlite3_backup* b) const noexcept { sqlite3_backup_finish(b); }
};
using BackupHandle = std::unique_ptr<sqlite3_backup, BackupFinisher>;

// The message SQLite holds for db, or the text of code.
QString messageOf(sqlite3* db, int code) {
    const char* m = db ? sqlite3_errmsg(db) : nullptr;
    return QString::fromUtf8(m && *m ? m : sqlite3_errstr(code));
}

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Opens the file at path with flags; raises DatabaseError naming the file.
Handle openFile(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK) throw DatabaseError(rc, QStringLiteral("%1: '%2'").arg(messageOf(db.get(), rc), path), QString(), nameOf(path));
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

// Starts a backup of source into target; raises DatabaseError with the target's message.
BackupHandle startBackup(sqlite3* target, sqlite3* source, const QString& targetPath) {
    BackupHandle b(sqlite3_backup_init(target, "main", source, "main"));
    if (!b) {
        const int rc = sqlite3_errcode(target);
        throw DatabaseError(rc, messageOf(target, rc), QString(), nameOf(targetPath));
    }
    return b;
}

// Ends the backup b and raises what went wrong in it, if anything: rc is the last step's result.
void finishBackup(BackupHandle b, int rc, sqlite3* target, const QString& sourcePath, const QString& targetPath) {
    const int finished = sqlite3_backup_finish(b.release());
    if (rc == SQLITE_DONE && finished == SQLITE_OK) return;
    const int code = rc == SQLITE_DONE ? finished : rc;
    // A busy source names the source file; anything else is about writing the copy.
    if (isBusy(code)) throw DatabaseError(code, QString::fromUtf8(sqlite3_errstr(code)), QString(), nameOf(sourcePath));
    throw DatabaseError(code, QStringLiteral("%1: '%2'").arg(messageOf(target, code), targetPath), QString(),
                        nameOf(targetPath));
}

// Stops the statement running on its connection once a stop is requested.
int stopRequested(void* token) { return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0; }

}  // namespace

void copyDatabase(Connection& source, const QString& target) {
    sqlite3* src = source.requireOpen(QString());
    Handle dest = openFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    BackupHandle b = startBackup(dest.get(), src, target);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(source.busyTimeout());
    int rc = SQLITE_OK;
    while (true) {
        rc = sqlite3_backup_step(b.get(), -1);
        if (rc == SQLITE_DONE || !(isBusy(rc) || rc == SQLITE_OK)) break;
        if (isBusy(rc) && std::chrono::steady_clock::now() >= deadline) break;
        if (isBusy(rc)) sqlite3_sleep(20);
    }
    finishBackup(std::move(b), rc, dest.get(), source.database(), target);
}

void restoreDatabase(Connection& target, const QString& source, const std::function<void()>& locked) {
    sqlite3* dest = target.requireOpen(QString());
    Handle src = openFile(source, SQLITE_OPEN_READONLY);
    BackupHandle b = startBackup(dest, src.get(), target.database());
    // A step of no pages takes the exclusive lock of the target (waiting up to its busy timeout)
    // and keeps it until the copy is done or finished.
    int rc = sqlite3_backup_step(b.get(), 0);
    if (rc == SQLITE_OK && locked) locked();
    if (rc == SQLITE_OK) rc = sqlite3_backup_step(b.get(), -1);
    finishBackup(std::move(b), rc, dest, source, target.database());
}

std::optional<std::uint32_t> changeCounter(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray header = f.read(28);
    if (header.size() < 28) return std::nullopt;
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])); };
    return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

struct SteppedCopy::Impl {
    Connection& source;
    sqlite3* sourceHandle;
    QString target;
    Handle dest;
    BackupHandle backup;
};

SteppedCopy::SteppedCopy(Connection& source, const QString& target) {
    sqlite3* src = source.requireOpen(QString());
    Handle dest = openFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A new file of the copy alone: no journal, and no sync when the last step commits (which
    // would hold the source's thread); the caller syncs the finished file.
    const char* const fast = "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF";
    const int rc = sqlite3_exec(dest.get(), fast, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DatabaseError(rc, messageOf(dest.get(), rc), QString::fromUtf8(fast), nameOf(target));
    BackupHandle b = startBackup(dest.get(), src, target);
    impl_.reset(new Impl{source, src, target, std::move(dest), std::move(b)});
}

// The backup is finished before the copy's file is closed (members go in reverse order).
SteppedCopy::~SteppedCopy() = default;

bool SteppedCopy::step(int pages) {
    if (!impl_->backup) return true;
    const int rc = sqlite3_backup_step(impl_->backup.get(), pages);
    if (rc == SQLITE_OK || (rc != SQLITE_DONE && isBusy(rc))) return false;
    finishBackup(std::move(impl_->backup), rc, impl_->dest.get(), impl_->source.database(), impl_->target);
    impl_->dest.reset();
    return true;
}

bool SteppedCopy::sourceChanged() const { return impl_->source.handle() != impl_->sourceHandle; }

QString checkDatabase(const QString& path, std::stop_token stop) {
    Handle db;
    try {
        db = openFile(path, SQLITE_OPEN_READONLY);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    sqlite3_progress_handler(db.get(), 1000, stopRequested, &stop);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), "pragma quick_check", -1, &raw, nullptr);
    StatementHandle check(raw);
    if (rc != SQLITE_OK) return messageOf(db.get(), rc);
    QStringList problems;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != QLatin1String("ok")) problems << line;
    }
    if ((rc & 0xff) == SQLITE_INTERRUPT && stop.stop_requested())
        throw CopyStopped(QStringLiteral("検査を中止しました"));
    if (rc != SQLITE_DONE) problems << messageOf(db.get(), rc);
    return problems.join(QLatin1Char('\n'));
}

std::vector<TableRows> countTableRows(const QString& path) {
    Handle db = openFile(path, SQLITE_OPEN_READONLY);
    auto fail = [&](int rc, const QString& sql) {
        throw DatabaseError(rc, messageOf(db.get(), rc), sql, nameOf(path));
    };
    auto prepare = [&](const QString& sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &raw, nullptr);
        StatementHandle s(raw);
        if (rc != SQLITE_OK) fail(rc, sql);
        return s;
    };
    const QString list = QStringLiteral(
        "select name from sqlite_schema where type = 'table' and name not like 'sqlite\\_%' escape '\\' order by name");
    StatementHandle names = prepare(list);
    std::vector<TableRows> out;
    int rc;
    while ((rc = sqlite3_step(names.get())) == SQLITE_ROW)
        out.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0))), 0});
    if (rc != SQLITE_DONE) fail(rc, list);
    for (TableRows& t : out) {
        QString quoted = t.table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QString sql = QStringLiteral("select count(*) from \"%1\"").arg(quoted);
        StatementHandle count = prepare(sql);
        rc = sqlite3_step(count.get());
        if (rc != SQLITE_ROW) fail(rc, sql);
        t.rows = sqlite3_column_int64(count.get(), 0);
    }
    return out;
}

bool threadsAvailable() { return sqlite3_threadsafe() != 0; }

}  // namespace db
