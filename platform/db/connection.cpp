// The connection to the database file: opening it (created private to its owner), running
// statements, and the transaction begun here, with what is left when the database ends it itself.
#include "platform/db/connection.h"

#include "platform/db/sqlite_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Runs sql on db ignoring any failure; for the paths that must not throw.
void executeQuietly(sqlite3* db, const QString& sql) noexcept {
    if (db) sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// Creates the file at path, empty and readable by its owner only, unless it exists already.
void createPrivateFile(const QString& path) {
    const QByteArray name = path.toUtf8();
    struct stat info;
    if (::stat(name.constData(), &info) == 0) return;
    int error = errno;
    if (error != ENOENT) {
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("%1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                            QString());
    }
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        if (error == EEXIST) return;
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("%1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                            QString());
    }
    ::close(fd);
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::setDatabase(const QString& path) { path_ = path; }

void Connection::setBusyTimeout(int milliseconds) {
    busyTimeout_ = std::max(0, milliseconds);
    if (handle_) {
        const int rc = sqlite3_busy_timeout(handle_, busyTimeout_);
        if (rc != SQLITE_OK) detail::fail(handle_, rc, QString());
    }
}

void Connection::open() {
    close();
    if (path_.isEmpty())
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("データベースのファイル名が決まっていません"), QString());
    if (path_ != QLatin1String(":memory:")) createPrivateFile(path_);
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time: SQLite need not lock it on every call.
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = detail::errorMessage(db, rc);
        sqlite3_close_v2(db);
        throw DatabaseError(rc, QStringLiteral("%1 (%2)").arg(message, path_), QString());
    }
    const int timeoutRc = sqlite3_busy_timeout(db, busyTimeout_);
    if (timeoutRc != SQLITE_OK) {
        const QString message = detail::errorMessage(db, timeoutRc);
        sqlite3_close_v2(db);
        throw DatabaseError(timeoutRc, message, QString());
    }
    handle_ = db;
}

void Connection::close() noexcept {
    endObserved();
    ownsTransaction_ = false;
    lost_ = false;
    if (!handle_) return;
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
}

void Connection::execute(const QString& sql) {
    sqlite3* db = requireUsable(sql);
    detail::requireText(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next);
        StatementHandle stmt(raw);
        if (rc != SQLITE_OK) raise(rc, detail::errorMessage(db, rc), sql);
        if (!next || next == tail) break;
        tail = next;
        if (!stmt) continue;  // blanks or a comment
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) raise(rc, detail::errorMessage(db, rc), sql);
        noteFinished();
    }
}

Statement Connection::prepare(const QString& sql) {
    sqlite3* db = requireUsable(sql);
    return Statement(*this, detail::prepareOne(db, sql), sql);
}

void Connection::beginTransaction() {
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    ownsTransaction_ = true;
    if (!observer_) return;
    observed_ = true;
    try {
        observer_->begun(*this);
    } catch (...) {
        rollback();
        throw;
    }
}

// Tells the observer that the transaction it was told of has ended.
void Connection::endObserved() noexcept {
    if (!observed_) return;
    observed_ = false;
    if (observer_) observer_->ended();
}

void Connection::commit() {
    static const QString statement = QStringLiteral("COMMIT");
    if (ownsTransaction_ && (lost_ || !inTransaction())) {
        // Nothing of the transaction is left to commit: the action fails with the cause, and
        // the connection is back in autocommit for the next one.
        noteLost(SQLITE_ABORT, QStringLiteral("トランザクションが終わっています"), statement);
        const TransactionLost error = lostError();
        ownsTransaction_ = false;
        lost_ = false;
        endObserved();
        throw error;
    }
    if (observed_ && observer_ && inTransaction()) {
        try {
            observer_->committing(*this);
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (inTransaction()) execute(statement);
    ownsTransaction_ = false;
    endObserved();
}

void Connection::rollback() noexcept {
    if (ownsTransaction_ || inTransaction()) ++rollbacks_;
    endObserved();
    ownsTransaction_ = false;
    lost_ = false;
    if (inTransaction()) executeQuietly(handle_, QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const { return handle_ && !sqlite3_get_autocommit(handle_); }

void Connection::savepoint(const QString& name) {
    execute(QStringLiteral("SAVEPOINT ") + detail::quoteIdentifier(name));
}

void Connection::release(const QString& name) {
    execute(QStringLiteral("RELEASE SAVEPOINT ") + detail::quoteIdentifier(name));
}

void Connection::rollbackTo(const QString& name) noexcept {
    ++rollbacks_;
    const QString quoted = detail::quoteIdentifier(name);
    executeQuietly(handle_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoted);
    executeQuietly(handle_, QStringLiteral("RELEASE SAVEPOINT ") + quoted);
}

int Connection::changes() const { return handle_ ? sqlite3_changes(handle_) : 0; }

sqlite3* Connection::requireOpen(const QString& statement) const {
    if (!handle_)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("データベースが開いていません"), statement);
    return handle_;
}

sqlite3* Connection::requireUsable(const QString& statement) {
    sqlite3* db = requireOpen(statement);
    if (ownsTransaction_ && sqlite3_get_autocommit(db)) {
        // Ended without a failure seen here: name what was about to run.
        noteLost(SQLITE_ABORT, QStringLiteral("トランザクションが終わっています"), statement);
    }
    if (lost_) throw lostError();
    return db;
}

void Connection::raise(int code, const QString& message, const QString& statement) {
    if (handle_ && ownsTransaction_ && sqlite3_get_autocommit(handle_)) noteLost(code, message, statement);
    if (lost_) throw lostError();
    throw DatabaseError(code, message, statement, detail::fileNameOf(handle_));
}

// Records the cause of a lost transaction; the first cause is kept.
void Connection::noteLost(int code, const QString& message, const QString& statement) {
    if (lost_) return;
    lost_ = true;
    lostCode_ = code;
    lostMessage_ = message;
    lostStatement_ = statement;
}

TransactionLost Connection::lostError() const {
    return TransactionLost(lostCode_, lostMessage_, lostStatement_, detail::fileNameOf(handle_));
}

// After a statement that succeeded: one that ended the transaction itself (a COMMIT or ROLLBACK
// run as text) leaves nothing for commit() or rollback() to end.
void Connection::noteFinished() {
    if (ownsTransaction_ && !lost_ && sqlite3_get_autocommit(handle_)) ownsTransaction_ = false;
}

}  // namespace db
