// The SQLite data layer: the connection, prepared statements with bound values, and the query
// that reads its result in pages and moves a cursor over it by the classic dataset rules.
#include "platform/db/database.h"

#include "platform/sys/checked.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db {

namespace {

// Finalizes a statement handle; the owner of every handle prepared here.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The error message SQLite holds for db, or a fallback from the result code.
QString errorMessage(sqlite3* db, int code) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return QString::fromUtf8(message ? message : sqlite3_errstr(code));
}

// The name (without folder) of the main database file of db; empty when unknown.
QString fileNameOf(sqlite3* db) {
    const char* path = db ? sqlite3_db_filename(db, "main") : nullptr;
    return path && *path ? QFileInfo(QString::fromUtf8(path)).fileName() : QString();
}

// Raises DatabaseError with SQLite's message for code on db.
[[noreturn]] void fail(sqlite3* db, int code, const QString& statement) {
    throw DatabaseError(code, errorMessage(db, code), statement, fileNameOf(db));
}

// Whether a result code says that another connection holds the database.
bool isBusyCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// What happened and what to do, in words a user can act on, for a failure with result code code
// on the database file named file.
struct Lead {
    QString reason;
    QString advice;
};

Lead leadFor(int code, const QString& file) {
    const QString name = file.isEmpty() ? QStringLiteral("データベース") : file;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {QStringLiteral("%1 は他のプログラムが使用中です").arg(name),
                QStringLiteral("しばらくしてからもう一度実行してください")};
    case SQLITE_FULL:
        return {QStringLiteral("ディスクがいっぱいで %1 に書き込めません").arg(name),
                QStringLiteral("ディスクの空きを作ってからもう一度実行してください")};
    case SQLITE_IOERR:
        return {QStringLiteral("%1 の読み書きに失敗しました").arg(name),
                QStringLiteral("ディスクを確認してからもう一度実行してください")};
    case SQLITE_READONLY:
        return {QStringLiteral("%1 に書き込めません").arg(name),
                QStringLiteral("ファイルとフォルダの書き込み権限を確認してください")};
    case SQLITE_CANTOPEN:
        return {QStringLiteral("%1 を開けません").arg(name),
                QStringLiteral("フォルダがあるか、その権限と空きを確認してください")};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {QStringLiteral("%1 が壊れているか、データベースのファイルではありません").arg(name),
                QStringLiteral("控えの %1 があれば置き換えてください").arg(name)};
    case SQLITE_NOTFOUND:
        return {QStringLiteral("表の行がほかで変えられたか消されています"),
                QStringLiteral("表を読み直してからもう一度直してください")};
    case SQLITE_NOMEM:
        return {QStringLiteral("メモリが足りません"),
                QStringLiteral("ほかのプログラムを閉じてからもう一度実行してください")};
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return {QStringLiteral("%1 に保存できない値です").arg(name), QStringLiteral("値を直してください")};
    default:
        return {QStringLiteral("%1 の処理ができませんでした").arg(name),
                QStringLiteral("もう一度実行し、直らなければ %1 を確認してください").arg(name)};
    }
}

// What a user reads when the database undid a whole transaction: the cause when it is one a user
// can act on (a busy file, a full disk, ...), then what was lost.
QString lostReason(int code, const QString& file) {
    const QString undone = QStringLiteral("データベースがこの処理を途中で取り消しました。"
                                          "この処理で書き込んだものは保存されていません");
    const int primary = code & 0xff;
    if (primary == SQLITE_ABORT || primary == SQLITE_ERROR || primary == SQLITE_INTERRUPT) return undone;
    return leadFor(code, file).reason + QStringLiteral("。") + undone;
}

QString lostAdvice(int code, const QString& file) {
    const int primary = code & 0xff;
    if (primary == SQLITE_ABORT || primary == SQLITE_ERROR || primary == SQLITE_INTERRUPT)
        return QStringLiteral("もう一度実行してください");
    return leadFor(code, file).advice;
}

// Raises DatabaseError when the statement text holds nothing to run.
void requireText(const QString& sql) {
    if (sql.trimmed().isEmpty())
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("実行する文がありません"), sql);
}

// Prepares exactly one statement from sql; raises DatabaseError when it fails, when the text holds
// no statement, or when it holds more than one.
StatementHandle prepareOne(sqlite3* db, const QString& sql) {
    requireText(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, begin, static_cast<int>(utf8.size()), &raw, &tail);
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK) fail(db, rc, sql);
    if (!stmt) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("実行する文がありません"), sql);
    if (tail && tail < end) {
        // Whatever follows must be blanks, semicolons or comments, that is, prepare to nothing.
        sqlite3_stmt* rest = nullptr;
        rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &rest, nullptr);
        StatementHandle restOwner(rest);
        if (rc != SQLITE_OK) fail(db, rc, sql);
        if (rest)
            throw DatabaseError(SQLITE_MISUSE,
                                QStringLiteral("一つの文のあとに別の文があります"), sql);
    }
    return stmt;
}

// Binds v at position index of stmt; returns SQLite's result code.
int bindAt(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Kind::Integer:
        return sqlite3_bind_int64(stmt, index, v.integer);
    case Value::Kind::Real:
        return sqlite3_bind_double(stmt, index, v.real);
    case Value::Kind::Text: {
        const QByteArray utf8 = v.text.toUtf8();
        return sqlite3_bind_text64(stmt, index, utf8.isNull() ? "" : utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
    return SQLITE_MISUSE;
}

// The position of the named parameter in stmt; raises DatabaseError when there is none.
int parameterIndex(sqlite3_stmt* stmt, const QString& name, const QString& sql) {
    const int index = sqlite3_bind_parameter_index(stmt, name.toUtf8().constData());
    if (index == 0)
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("パラメータ %1 がありません").arg(name), sql);
    return index;
}

// name quoted as an SQL identifier.
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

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

// ---------------------------------------------------------------------------------------------
// DatabaseError

DatabaseError::DatabaseError(int code, const QString& message, const QString& statement,
                             const QString& file)
    : DatabaseError(leadFor(code, file).reason, leadFor(code, file).advice, code, message, statement) {}

DatabaseError::DatabaseError(const QString& reason, const QString& advice, int code, const QString& message,
                             const QString& statement)
    : sys::Error(QString(), reason, advice, message), code_(code), message_(message), statement_(statement) {}

bool DatabaseError::isBusy() const noexcept { return isBusyCode(code_); }

TransactionLost::TransactionLost(int code, const QString& message, const QString& statement,
                                 const QString& file)
    : DatabaseError(lostReason(code, file), lostAdvice(code, file), code, message, statement) {}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::setDatabase(const QString& path) { path_ = path; }

void Connection::setBusyTimeout(int milliseconds) {
    busyTimeout_ = std::max(0, milliseconds);
    if (handle_) {
        const int rc = sqlite3_busy_timeout(handle_, busyTimeout_);
        if (rc != SQLITE_OK) fail(handle_, rc, QString());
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
        const QString message = errorMessage(db, rc);
        sqlite3_close_v2(db);
        throw DatabaseError(rc, QStringLiteral("%1 (%2)").arg(message, path_), QString());
    }
    const int timeoutRc = sqlite3_busy_timeout(db, busyTimeout_);
    if (timeoutRc != SQLITE_OK) {
        const QString message = errorMessage(db, timeoutRc);
        sqlite3_close_v2(db);
        throw DatabaseError(timeoutRc, message, QString());
    }
    handle_ = db;
}

void Connection::close() noexcept {
    ownsTransaction_ = false;
    lost_ = false;
    if (!handle_) return;
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
}

void Connection::execute(const QString& sql) {
    sqlite3* db = requireUsable(sql);
    requireText(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next);
        StatementHandle stmt(raw);
        if (rc != SQLITE_OK) raise(rc, errorMessage(db, rc), sql);
        if (!next || next == tail) break;
        tail = next;
        if (!stmt) continue;  // blanks or a comment
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) raise(rc, errorMessage(db, rc), sql);
        noteFinished();
    }
}

Statement Connection::prepare(const QString& sql) {
    sqlite3* db = requireUsable(sql);
    StatementHandle stmt = prepareOne(db, sql);
    return Statement(*this, stmt.release(), sql);
}

void Connection::beginTransaction() {
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    ownsTransaction_ = true;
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
        throw error;
    }
    if (inTransaction()) execute(statement);
    ownsTransaction_ = false;
}

void Connection::rollback() noexcept {
    ownsTransaction_ = false;
    lost_ = false;
    if (inTransaction()) executeQuietly(handle_, QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const { return handle_ && !sqlite3_get_autocommit(handle_); }

void Connection::savepoint(const QString& name) {
    execute(QStringLiteral("SAVEPOINT ") + quoteIdentifier(name));
}

void Connection::release(const QString& name) {
    execute(QStringLiteral("RELEASE SAVEPOINT ") + quoteIdentifier(name));
}

void Connection::rollbackTo(const QString& name) noexcept {
    const QString quoted = quoteIdentifier(name);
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
    throw DatabaseError(code, message, statement, fileNameOf(handle_));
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
    return TransactionLost(lostCode_, lostMessage_, lostStatement_, fileNameOf(handle_));
}

// After a statement that succeeded: one that ended the transaction itself (a COMMIT or ROLLBACK
// run as text) leaves nothing for commit() or rollback() to end.
void Connection::noteFinished() {
    if (ownsTransaction_ && !lost_ && sqlite3_get_autocommit(handle_)) ownsTransaction_ = false;
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Connection& c, sqlite3_stmt* s, const QString& sql)
    : conn_(&c), stmt_(s), sql_(sql) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)), sql_(std::move(other.sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        conn_ = other.conn_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
    }
    return *this;
}

void Statement::bind(int index, const Value& v) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    const int rc = bindAt(stmt_, index, v);
    if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt_), rc, sql_);
}

void Statement::bind(const QString& name, const Value& v) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    bind(parameterIndex(stmt_, name, sql_), v);
}

void Statement::bindText(int index, std::string_view utf8) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("The statement is finalized"), sql_);
    const int rc = sqlite3_bind_text64(stmt_, index, utf8.empty() ? "" : utf8.data(), static_cast<sqlite3_uint64>(utf8.size()),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt_), rc, sql_);
}

void Statement::execute() {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    conn_->requireUsable(sql_);
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString message = errorMessage(sqlite3_db_handle(stmt_), rc);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        conn_->raise(rc, message, sql_);
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::next() {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    // The first step of a run checks the transaction; later ones continue the same result.
    if (sqlite3_stmt_busy(stmt_))
        conn_->requireOpen(sql_);
    else
        conn_->requireUsable(sql_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    const QString message = rc == SQLITE_DONE ? QString() : errorMessage(sqlite3_db_handle(stmt_), rc);
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) conn_->raise(rc, message, sql_);
    return false;
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

int Statement::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_, c)), Qt::CaseInsensitive) == 0) return c;
    }
    throw DatabaseError(SQLITE_RANGE, QStringLiteral("列 %1 がありません").arg(name), sql_);
}

std::string_view Statement::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

void Statement::appendText(int col, std::string& out) const {
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt_, col));
        out.append(digits, r.ptr);
        return;
    }
    default:
        out += text(col);
    }
}

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

int Statement::parameterCount() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

// ---------------------------------------------------------------------------------------------
// Query

namespace {

// The text of a prepared statement without trailing blanks and semicolons, ready to be wrapped
// as a subquery (a closing line comment is ended by the newline the wrapper puts after it).
QString statementCore(sqlite3_stmt* stmt) {
    QString text = QString::fromUtf8(sqlite3_sql(stmt));
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char(';')))
        text.chop(1);
    return text;
}

// Whether a step failed only because the database rolled back or changed under a statement that
// was reset between reads, so that running it again reads the same result.
bool isRetryable(int code) { return code == SQLITE_ABORT_ROLLBACK || (code & 0xff) == SQLITE_SCHEMA; }

// A plain SELECT that ends in its ORDER BY clause: the text before the clause, and each term of
// the clause without its direction, with whether it sorts descending.
struct OrderedSelect {
    QString head;
    std::vector<std::pair<QString, bool>> terms;
    qsizetype listBegin = 0;  // where the select list begins, after SELECT (and ALL)
};

// A word of the statement outside parentheses, literals and comments, upper-cased.
struct TopWord {
    QString upper;
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Splits sql into its head and ORDER BY terms when it is one SELECT whose top level ends in
// "ORDER BY term [ASC|DESC], ...", with no compound part, grouping, DISTINCT, window clause,
// LIMIT or comment after the clause; nullopt for anything else. The split is only ever used to
// read the same rows in the opposite order, so nullopt merely keeps the forward reading.
std::optional<OrderedSelect> splitOrder(const QString& sql) {
    std::vector<TopWord> words;
    std::vector<qsizetype> commas;
    qsizetype lastComment = -1;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (i >= n) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            lastComment = i;
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            lastComment = i;
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) return std::nullopt;
            i = close + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char(',') && depth == 0) {
            commas.push_back(i++);
        } else if (isWordChar(c)) {
            const qsizetype begin = i;
            while (i < n && isWordChar(sql[i])) ++i;
            if (depth == 0) words.push_back(TopWord{sql.mid(begin, i - begin).toUpper(), begin, i});
        } else {
            ++i;
        }
    }
    if (depth != 0 || words.empty() || words.front().upper != QLatin1String("SELECT")) return std::nullopt;
    static const QStringList refused = {QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                        QStringLiteral("GROUP"),  QStringLiteral("DISTINCT"),  QStringLiteral("WINDOW"),
                                        QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),    QStringLiteral("NULLS"),
                                        QStringLiteral("VALUES")};
    std::optional<std::size_t> order;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (refused.contains(words[w].upper)) return std::nullopt;
        if (words[w].upper == QLatin1String("ORDER") && w + 1 < words.size() && words[w + 1].upper == QLatin1String("BY"))
            order = w;
    }
    if (!order) return std::nullopt;
    const qsizetype termsBegin = words[*order + 1].end;
    if (lastComment >= termsBegin) return std::nullopt;

    OrderedSelect out;
    out.head = sql.left(words[*order].begin);
    out.listBegin = words.size() > 1 && words[1].upper == QLatin1String("ALL") ? words[1].end : words[0].end;
    std::vector<qsizetype> bounds{termsBegin};
    for (qsizetype comma : commas)
        if (comma > termsBegin) bounds.push_back(comma + 1);
    bounds.push_back(n + 1);
    for (std::size_t t = 0; t + 1 < bounds.size(); ++t) {
        const qsizetype begin = bounds[t];
        const qsizetype end = bounds[t + 1] - 1;  // the comma, or the end of the text
        QString term = sql.mid(begin, end - begin).trimmed();
        bool desc = false;
        for (const TopWord& w : words) {
            if (w.begin < begin || w.end > end) continue;
            if (sql.mid(w.end, end - w.end).trimmed().isEmpty() &&
                (w.upper == QLatin1String("ASC") || w.upper == QLatin1String("DESC"))) {
                desc = w.upper == QLatin1String("DESC");
                term = sql.mid(begin, w.begin - begin).trimmed();
            }
        }
        if (term.isEmpty()) return std::nullopt;
        out.terms.emplace_back(term, desc);
    }
    return out;
}

// Whether rowid in the statement is the row id of a real table. Over a view or a subquery in
// FROM, SQLite lets rowid through as NULL, and an order ending in it is then no exact mirror of
// its reverse; a join makes rowid ambiguous and fails to prepare.
bool hasTableRowid(sqlite3* db, const OrderedSelect& select) {
    const QString probe = select.head.left(select.listBegin) + QStringLiteral(" rowid,") + select.head.mid(select.listBegin);
    try {
        const StatementHandle stmt = prepareOne(db, probe);
        return sqlite3_column_count(stmt.get()) > 0 && sqlite3_column_table_name(stmt.get(), 0) != nullptr;
    } catch (const DatabaseError&) {
        return false;
    }
}

// The ORDER BY clause of terms, each in its own direction or reversed, then the rowid in the
// same sense, so that rows equal in every term still come in one repeatable order both ways.
QString orderClause(const std::vector<std::pair<QString, bool>>& terms, bool reversed) {
    QStringList parts;
    for (const auto& [term, desc] : terms)
        parts << term + (desc != reversed ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    parts << (reversed ? QStringLiteral("rowid DESC") : QStringLiteral("rowid ASC"));
    return QStringLiteral("\nORDER BY ") + parts.join(QStringLiteral(", "));
}

// A number that changes whenever the database file does, through this connection or another
// (SQLite's data version of the main file and this connection's change count).
std::pair<std::int64_t, unsigned> dataVersion(sqlite3* db) {
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return {sqlite3_total_changes64(db), version};
}

}  // namespace

void Query::StatementCloser::operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }

Query::Query(Connection& c) : conn_(&c) {}

Query::~Query() = default;

void Query::setSql(const QString& sql) {
    post();
    close();
    sql_ = sql;
    params_.clear();
}

void Query::bindValue(const QString& name, const Value& v) {
    for (auto& [n, value] : params_) {
        if (n == name) {
            value = v;
            return;
        }
    }
    params_.emplace_back(name, v);
}

// Prepares sql (the query's statement or one wrapped around it) with the query's bound values;
// raises DatabaseError.
Query::StatementPtr Query::prepareBound(const QString& sql, Binding binding) const {
    sqlite3* db = conn_->requireUsable(sql_);
    StatementHandle stmt = prepareOne(db, sql);
    for (const auto& [name, value] : params_) {
        const int index = binding == Binding::Every ? parameterIndex(stmt.get(), name, sql_)
                                                    : sqlite3_bind_parameter_index(stmt.get(), name.toUtf8().constData());
        if (index == 0) continue;
        const int rc = bindAt(stmt.get(), index, value);
        if (rc != SQLITE_OK) fail(db, rc, sql_);
    }
    return StatementPtr(stmt.release());
}

void Query::open() {
    post();
    close();
    sqlite3* db = conn_->requireUsable(sql_);
    StatementPtr stmt = prepareBound(sql_, Binding::Every);

    const int count = sqlite3_column_count(stmt.get());
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(stmt.get(), c);
        if (!name) fail(db, SQLITE_NOMEM, sql_);
        columns.push_back(Column{QString::fromUtf8(name), 0});
    }
    columns_ = std::move(columns);
    core_ = statementCore(stmt.get());

    // A plain SELECT is counted by one statement and read in pages by another over it; anything
    // else (a pragma, a statement that writes) cannot be wrapped and is read whole, once.
    StatementPtr counter;
    StatementPtr reader;
    StatementPtr backReader;
    if (sqlite3_stmt_readonly(stmt.get()) && count > 0) {
        // A statement ending in its ORDER BY is also read from its end, in the reversed order, so
        // that the rows near the end cost no skip over the whole result; its count leaves the
        // order out. The row id added to both orders makes them exact mirrors of each other.
        const std::optional<OrderedSelect> ordered = splitOrder(core_);
        if (ordered && hasTableRowid(db, *ordered)) {
            try {
                const QString forward = ordered->head + orderClause(ordered->terms, false);
                reader = prepareBound(forward + QStringLiteral("\nLIMIT -1 OFFSET ?"));
                backReader = prepareBound(ordered->head + orderClause(ordered->terms, true) +
                                          QStringLiteral("\nLIMIT -1 OFFSET ?"));
                counter = prepareBound(QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(ordered->head));
                if (sqlite3_column_count(reader.get()) != count || sqlite3_column_count(backReader.get()) != count)
                    throw DatabaseError(SQLITE_ERROR, QString(), sql_);
                core_ = forward;
                orderHead_ = ordered->head;
                orderColumn_.clear();
                if (ordered->terms.size() == 1 &&
                    std::all_of(ordered->terms[0].first.begin(), ordered->terms[0].first.end(), isWordChar)) {
                    orderColumn_ = ordered->terms[0].first;
                    orderDescending_ = ordered->terms[0].second;
                }
            } catch (const DatabaseError&) {
                // Not a statement the row id can order (a join, a view): read forward only.
                orderHead_.clear();
                orderColumn_.clear();
                reader.reset();
                backReader.reset();
                counter.reset();
            }
        }
        if (!reader) {
            try {
                counter = prepareBound(QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(core_));
                reader = prepareBound(
                    QStringLiteral("SELECT * FROM (\n%1\n) LIMIT -1 OFFSET ?").arg(core_));
                if (sqlite3_column_count(reader.get()) != count) reader.reset();
            } catch (const DatabaseError&) {
                reader.reset();
            }
        }
    }
    try {
        if (reader) {
            int rc = sqlite3_step(counter.get());
            if (rc != SQLITE_ROW) conn_->raise(rc, errorMessage(db, rc), sql_);
            const std::int64_t rows = sqlite3_column_int64(counter.get(), 0);
            sqlite3_reset(counter.get());  // no read stays open
            if (rows > std::numeric_limits<int>::max())
                throw DatabaseError(SQLITE_TOOBIG,
                                    QStringLiteral("結果の行が多すぎます (%1 行)").arg(rows),
                                    sql_);
            count_ = static_cast<int>(rows);
            reader_ = std::move(reader);
            backReader_ = std::move(backReader);
            if (backReader_) counter_ = std::move(counter);
            counter.reset();
            openVersion_ = dataVersion(db);
            wholeResult_ = false;
            if (count_ > 0) readPages(0, 1);
        } else {
            wholeResult_ = true;
            readAll(stmt.get());
        }
    } catch (...) {
        columns_.clear();
        pages_.clear();
        reader_.reset();
        backReader_.reset();
        counter_.reset();
        count_ = 0;
        throw;
    }

    active_ = true;
    cur_ = 0;
    bof_ = true;
    eof_ = count_ == 0;
    notifyLayout();
    notifyCursor();
}

// Reads the current row of stmt into cells, one cell per column.
void Query::readRow(sqlite3_stmt* stmt, std::vector<Cell>& cells) const {
    sqlite3* db = sqlite3_db_handle(stmt);
    const int count = fieldCount();
    for (int c = 0; c < count; ++c) {
        Cell cell;
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            cell.text = QString::number(sqlite3_column_int64(stmt, c));
            cell.null = false;
            break;
        default: {  // FLOAT as SQLite renders it, TEXT and BLOB as UTF-8
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            if (!text && sqlite3_errcode(db) == SQLITE_NOMEM) fail(db, SQLITE_NOMEM, sql_);
            cell.text = QString::fromUtf8(text, sqlite3_column_bytes(stmt, c));
            cell.null = false;
            break;
        }
        }
        cells.push_back(std::move(cell));
    }
}

// Reads every row of stmt into one page that is never dropped.
void Query::readAll(sqlite3_stmt* stmt) {
    sqlite3* db = sqlite3_db_handle(stmt);
    Page page;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (page.rows == std::numeric_limits<int>::max())
            throw DatabaseError(SQLITE_TOOBIG, QStringLiteral("結果の行が多すぎます"), sql_);
        readRow(stmt, page.cells);
        ++page.rows;
    }
    if (rc != SQLITE_DONE) conn_->raise(rc, errorMessage(db, rc), sql_);
    count_ = page.rows;
    pages_.clear();
    pages_.push_back(std::move(page));
}

// Reads pages [firstPage, firstPage + pages) with one run of a reader, then resets it, so that no
// read stays open between calls; drops the pages used longest ago beyond kCachedPages. Pages
// nearer the end than the start are read from the end in the reversed order while the result
// still has the rows it was counted with (else a stale query reads forward, as it always did).
// Raises DatabaseError.
void Query::readPages(int firstPage, int pages) const {
    sqlite3* db = conn_->requireUsable(sql_);
    const int firstRow = firstPage * kPageRows;
    const int endRow = static_cast<int>(
        std::min<std::int64_t>(count_, std::int64_t{firstRow} + std::int64_t{pages} * kPageRows));
    const int rows = endRow - firstRow;
    const bool backward = backReader_ && count_ - endRow < firstRow && stillAsOpened();
    sqlite3_stmt* stmt = backward ? backReader_.get() : reader_.get();
    const std::size_t width = columns_.size();

    // The rows in the reader's order; a row the reader no longer has (deleted since open) reads
    // as NULL until the query is opened again.
    std::vector<Cell> cells;
    for (int attempt = 0;; ++attempt) {
        cells.clear();
        cells.reserve(static_cast<std::size_t>(rows) * width);
        sqlite3_reset(stmt);
        const int rc = sqlite3_bind_int64(stmt, sqlite3_bind_parameter_count(stmt),
                                          backward ? count_ - endRow : firstRow);
        if (rc != SQLITE_OK) fail(db, rc, sql_);
        int step = SQLITE_ROW;
        for (int r = 0; r < rows && step == SQLITE_ROW; ++r) {
            step = sqlite3_step(stmt);
            if (step == SQLITE_ROW) readRow(stmt, cells);
        }
        if (step == SQLITE_ROW || step == SQLITE_DONE) break;
        const QString message = errorMessage(db, step);
        sqlite3_reset(stmt);
        if (attempt > 0 || !isRetryable(step)) conn_->raise(step, message, sql_);
    }
    sqlite3_reset(stmt);
    cells.resize(static_cast<std::size_t>(rows) * width);

    for (int first = firstRow; first < endRow; first += kPageRows) {
        Page page;
        page.first = first;
        page.rows = std::min(kPageRows, endRow - first);
        page.cells.reserve(static_cast<std::size_t>(page.rows) * width);
        for (int row = first; row < first + page.rows; ++row) {
            const int at = backward ? endRow - 1 - row : row - firstRow;
            const auto from = cells.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * width);
            std::move(from, from + static_cast<std::ptrdiff_t>(width), std::back_inserter(page.cells));
        }
        page.used = ++useClock_;
        pages_.push_back(std::move(page));
    }
    while (pages_.size() > static_cast<std::size_t>(kCachedPages)) {
        auto oldest = std::min_element(pages_.begin(), pages_.end(), [](const Page& x, const Page& y) {
            return x.used < y.used;
        });
        pages_.erase(oldest);
    }
}

// Whether the result still has the rows it was counted with, so that rows read from its end are
// those at the same places from its start: true while the database is unchanged since open, and
// after a change (another table written, a row updated) while a new count gives the same number.
bool Query::stillAsOpened() const {
    sqlite3* db = conn_->handle();
    if (dataVersion(db) == openVersion_) return true;
    if (!counter_) return false;
    sqlite3_stmt* stmt = counter_.get();
    sqlite3_reset(stmt);
    const int rc = sqlite3_step(stmt);
    const bool same = rc == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == count_;
    sqlite3_reset(stmt);
    if (same) openVersion_ = dataVersion(db);
    return same;
}

// The held page of row, read first when it is not held: a page next to the last read makes the
// next read longer, so that a walk through the result runs the reader ever less often.
const Query::Page& Query::pageOf(int row) const {
    for (Page& page : pages_) {
        if (row >= page.first && row < page.first + page.rows) {
            page.used = ++useClock_;
            return page;
        }
    }
    const int index = row / kPageRows;
    int batch = 1;
    int first = index;
    if (lastRead_ >= 0 && index == lastRead_ + lastBatch_) {
        batch = std::min(lastBatch_ * 2, kCachedPages / 2);
    } else if (lastRead_ >= 0 && index == lastRead_ - 1) {
        batch = std::min(lastBatch_ * 2, kCachedPages / 2);
        first = std::max(0, index - batch + 1);
        batch = index - first + 1;
    }
    // Pages of the batch already held are read again; the drop below keeps one copy at most.
    std::erase_if(pages_, [&](const Page& p) {
        return p.first >= first * kPageRows && p.first < (first + batch) * kPageRows;
    });
    readPages(first, batch);
    lastRead_ = first;
    lastBatch_ = batch;
    for (Page& page : pages_) {
        if (row >= page.first && row < page.first + page.rows) return page;
    }
    throw DatabaseError(SQLITE_INTERNAL, QStringLiteral("%1 行目が読めません").arg(row), sql_);
}

// The value of row and col as held, an edit stored by the grid first; both in range.
const Query::Cell& Query::cellAt(int row, int col) const {
    if (auto edit = edits_.find({row, col}); edit != edits_.end()) return edit->second;
    const Page& page = pageOf(row);
    return page.cells[static_cast<std::size_t>(row - page.first) * columns_.size() +
                      static_cast<std::size_t>(col)];
}

int Query::heldRows() const {
    int rows = 0;
    for (const Page& page : pages_) rows += page.rows;
    return rows;
}

void Query::close() noexcept {
    if (!active_) return;
    active_ = false;
    columns_.clear();
    pages_.clear();
    reader_.reset();
    backReader_.reset();
    counter_.reset();
    edits_.clear();
    core_.clear();
    orderHead_.clear();
    orderColumn_.clear();
    count_ = 0;
    lastRead_ = -1;
    lastBatch_ = 0;
    cur_ = 0;
    bof_ = true;
    eof_ = true;
    try {
        notifyLayout();
    } catch (...) {
        // A listener's failure must not escape a closing query.
    }
}

void Query::first() {
    post();
    if (!active_) return;
    cur_ = 0;
    bof_ = true;
    eof_ = count_ == 0;
    notifyCursor();
}

void Query::last() {
    post();
    if (!active_) return;
    cur_ = count_ == 0 ? 0 : count_ - 1;
    eof_ = true;
    bof_ = count_ == 0;
    notifyCursor();
}

void Query::next() {
    post();
    if (!active_) return;
    if (!eof_) {
        // As the classic dataset: moving forward clears bof, and eof is set at the last row.
        bof_ = false;
        if (cur_ + 1 < count_)
            ++cur_;
        else
            eof_ = true;
    }
    notifyCursor();
}

void Query::prior() {
    post();
    if (!active_) return;
    if (!bof_) {
        // As the classic dataset: moving backward clears eof, and bof is set at the first row.
        eof_ = false;
        if (cur_ > 0)
            --cur_;
        else
            bof_ = true;
    }
    notifyCursor();
}

// Whether the held value of row in col reads as value.
bool Query::matches(int row, int col, const QString& value) const {
    return cellAt(row, col).text == value;
}

// The first row from index from whose column col reads as value in the table, by a statement
// that numbers the rows of the result in its order; nullopt when none does. A result held whole
// is searched in memory.
std::optional<int> Query::firstMatch(int col, const QString& value, int from) const {
    if (wholeResult_) {
        for (int row = from; row < count_; ++row) {
            if (matches(row, col, value)) return row;
        }
        return std::nullopt;
    }
    if (const std::optional<int> row = firstMatchInOrder(col, value, from)) return row;
    // Else one pass over the column in the result's order from row from, compared as text.
    const QString name = quoteIdentifier(columns_[static_cast<std::size_t>(col)].name);
    StatementPtr stmt = prepareBound(
        QStringLiteral("SELECT coalesce(CAST(%1 AS TEXT), '') FROM (\n%2\n) LIMIT -1 OFFSET ?").arg(name, core_));
    sqlite3* db = sqlite3_db_handle(stmt.get());
    int rc = sqlite3_bind_int64(stmt.get(), sqlite3_bind_parameter_count(stmt.get()), from);
    if (rc != SQLITE_OK) fail(db, rc, sql_);
    const QByteArray wanted = value.toUtf8();
    for (int row = from; row < count_; ++row) {  // a row added since open is not looked at
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) conn_->raise(rc, errorMessage(db, rc), sql_);
        const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0));
        const int bytes = sqlite3_column_bytes(stmt.get(), 0);
        if (bytes == wanted.size() && (bytes == 0 || std::memcmp(text, wanted.constData(), std::size_t(bytes)) == 0))
            return row;
    }
    return std::nullopt;
}

// The number of rows of the result, counted from the nearer end, that sort before key in its
// order by one column, key standing for rows whose order column equals key (NULLs first
// upwards, last downwards); each count is one an index on the order column can serve.
std::int64_t Query::rowsBefore(const Value& key) const {
    const QString c = quoteIdentifier(orderColumn_);
    const QStringList after = orderDescending_ ? QStringList{c + QStringLiteral(" <= :qv"), c + QStringLiteral(" IS NULL")}
                                               : QStringList{c + QStringLiteral(" >= :qv")};
    const QStringList before = orderDescending_ ? QStringList{c + QStringLiteral(" > :qv")}
                                                : QStringList{c + QStringLiteral(" < :qv"), c + QStringLiteral(" IS NULL")};
    // At most limit rows of each count are stepped over.
    const auto countOf = [&](const QStringList& conditions, std::int64_t limit) {
        QStringList parts;
        for (const QString& condition : conditions)
            parts << QStringLiteral("(SELECT count(*) FROM (SELECT 1 FROM (\n%1\n) WHERE %2 LIMIT :qn))")
                         .arg(orderHead_, condition);
        StatementPtr stmt = prepareBound(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + ")));
        sqlite3* db = sqlite3_db_handle(stmt.get());
        int rc = bindAt(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qv"), key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qn"), limit);
        if (rc != SQLITE_OK) fail(db, rc, sql_);
        rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW) conn_->raise(rc, errorMessage(db, rc), sql_);
        return sqlite3_column_int64(stmt.get(), 0);
    };
    const std::int64_t half = count_ / 2 + 1;
    const std::int64_t atOrAfter = countOf(after, half);
    return atOrAfter < half ? count_ - atOrAfter : countOf(before, count_);
}

// The first match when the result is ordered by one of its columns: the lowest order value (the
// highest downwards) of the rows holding the value, found by a statement an index on the located
// column can serve (the value is looked up as text, number and blob, since a column without
// affinity may hold the integer 7 before the text '7', and a match is one whose text is equal); then the rows before that order value are counted and the rows that share it
// are read until the match. nullopt when that does not find it (the caller then walks the
// result, so a value that compares otherwise in SQL than as text is still found). The order term
// is written +column so that the planner finds the matching rows by an index on the located
// column rather than walking the order's index until the first match. Only from the start, and
// not for the empty text (which NULL matches).
std::optional<int> Query::firstMatchInOrder(int col, const QString& value, int from) const {
    if (from != 0 || value.isEmpty() || orderColumn_.isEmpty()) return std::nullopt;
    // A real number's text need not give back the stored value (0.1 + 0.2 reads as 0.3), so an
    // equality could miss an earlier row: such values are left to the walk.
    bool integral = false;
    bool numeric = false;
    value.toLongLong(&integral);
    value.toDouble(&numeric);
    if (numeric && !integral) return std::nullopt;
    const std::optional<int> orderCol = findField(orderColumn_);
    if (!orderCol) return std::nullopt;
    const QString c = quoteIdentifier(columns_[static_cast<std::size_t>(col)].name);
    const QString o = quoteIdentifier(orderColumn_);
    Value key;
    try {
        StatementPtr stmt = prepareBound(
            QStringLiteral("SELECT %1 FROM (\n%2\n) WHERE %3 IN (:qv, CAST(:qv AS NUMERIC), CAST(:qv AS BLOB)) "
                           "AND coalesce(CAST(%3 AS TEXT), '') = :qv ORDER BY +%1 %4 LIMIT 1")
                .arg(o, orderHead_, c, orderDescending_ ? QStringLiteral("DESC") : QStringLiteral("ASC")));
        sqlite3* db = sqlite3_db_handle(stmt.get());
        int rc = bindAt(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qv"), Value::of(value));
        if (rc != SQLITE_OK) fail(db, rc, sql_);
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) conn_->raise(rc, errorMessage(db, rc), sql_);
        switch (sqlite3_column_type(stmt.get(), 0)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            key = Value::of(static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), 0)));
            break;
        case SQLITE_FLOAT:
            key = Value::ofReal(sqlite3_column_double(stmt.get(), 0));
            break;
        default:
            key = Value::of(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)),
                                              sqlite3_column_bytes(stmt.get(), 0)));
            break;
        }
    } catch (const TransactionLost&) {
        throw;
    } catch (const DatabaseError&) {
        return std::nullopt;  // a statement this cannot be put around; the walk decides
    }
    const QString keyText = key.kind == Value::Kind::Text ? key.text
                            : key.kind == Value::Kind::Integer ? QString::number(key.integer)
                                                               : QString();
    // The rows sharing the order value come in row id order; a long run of them is left to the walk.
    constexpr int kRunRows = 4 * kPageRows;
    const std::int64_t first = rowsBefore(key);
    for (std::int64_t row = first; row >= 0 && row < count_ && row < first + kRunRows; ++row) {
        if (matches(static_cast<int>(row), col, value)) return static_cast<int>(row);
        if (key.kind == Value::Kind::Real || cellAt(static_cast<int>(row), *orderCol).text != keyText) break;
    }
    return std::nullopt;
}

std::optional<int> Query::find(const QString& column, const QString& value) const {
    post();
    if (!active_) return std::nullopt;
    const int col = fieldIndex(column);
    // The table's first match, unless the grid stored another value there; an earlier row the
    // grid stored the value into comes first.
    std::optional<int> found;
    for (int from = 0; from < count_;) {
        found = firstMatch(col, value, from);
        if (!found || matches(*found, col, value)) break;
        from = *found + 1;
        found.reset();
    }
    for (const auto& [at, cell] : edits_) {
        if (at.second == col && cell.text == value && (!found || at.first < *found)) found = at.first;
    }
    return found;
}

bool Query::locate(const QString& column, const QString& value) {
    const std::optional<int> found = find(column, value);
    if (!found) return false;
    cur_ = *found;
    bof_ = false;
    eof_ = false;
    notifyCursor();
    return true;
}

void Query::setRecNo(int row) {
    post();
    if (!active_) return;
    if (count_ == 0) {
        cur_ = 0;
        bof_ = true;
        eof_ = true;
    } else {
        cur_ = std::clamp(row, 0, count_ - 1);
        bof_ = false;
        eof_ = false;
    }
    notifyCursor();
}

const Column& Query::column(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("列番号 %1 が範囲外です (列は %2 個)")
                                .arg(index)
                                .arg(fieldCount()),
                            sql_);
    return columns_[static_cast<std::size_t>(index)];
}

int Query::fieldIndex(const QString& name) const {
    if (std::optional<int> index = findField(name)) return *index;
    throw DatabaseError(SQLITE_ERROR, QStringLiteral("列 %1 がありません").arg(name), sql_);
}

std::optional<int> Query::findField(const QString& name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    }
    return std::nullopt;
}

QString Query::asString(int index) const {
    post();
    if (!active_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせが開いていません"), sql_);
    if (count_ == 0)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせに現在の行がありません"), sql_);
    column(index);
    return cellAt(cur_, index).text;
}

QString Query::asString(const QString& name) const { return asString(fieldIndex(name)); }

std::int32_t Query::asInteger(int index) const {
    const QString text = asString(index);
    return text.isEmpty() ? 0 : sys::toInt(text);
}

std::int32_t Query::asInteger(const QString& name) const { return asInteger(fieldIndex(name)); }

bool Query::isNull(int index) const {
    post();
    if (!active_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせが開いていません"), sql_);
    if (count_ == 0)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせに現在の行がありません"), sql_);
    column(index);
    return cellAt(cur_, index).null;
}

QString Query::valueAt(int row, int col) const {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    return cellAt(row, col).text;
}

bool Query::isNullAt(int row, int col) const {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    return cellAt(row, col).null;
}

void Query::setValueAt(int row, int col, const QString& text, bool isNull) {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    Cell& cell = edits_[{row, col}];
    cell.text = isNull ? QString() : text;
    cell.null = isNull;
}

void Query::setDisplayWidth(int index, int chars) {
    column(index);
    columns_[static_cast<std::size_t>(index)].displayWidth = chars;
}

int Query::displayWidth(int index) const { return column(index).displayWidth; }

int Query::addLayoutListener(Listener l) {
    const int id = nextListenerId_++;
    layoutListeners_.emplace_back(id, std::move(l));
    return id;
}

int Query::addCursorListener(Listener l) {
    const int id = nextListenerId_++;
    cursorListeners_.emplace_back(id, std::move(l));
    return id;
}

int Query::addPostListener(Listener l) {
    const int id = nextListenerId_++;
    postListeners_.emplace_back(id, std::move(l));
    return id;
}

void Query::removeListener(int id) {
    auto byId = [id](const std::pair<int, Listener>& entry) { return entry.first == id; };
    std::erase_if(layoutListeners_, byId);
    std::erase_if(cursorListeners_, byId);
    std::erase_if(postListeners_, byId);
}

namespace {

// Calls each listener of a copy of list that is still registered in list when its turn comes,
// so that listeners may add or remove listeners while being notified.
void notifyAll(const std::vector<std::pair<int, Query::Listener>>& list) {
    const std::vector<std::pair<int, Query::Listener>> snapshot = list;
    for (const auto& [id, listener] : snapshot) {
        const bool registered = std::any_of(list.begin(), list.end(),
                                            [id = id](const auto& entry) { return entry.first == id; });
        if (registered && listener) listener();
    }
}

}  // namespace

void Query::notifyLayout() { notifyAll(layoutListeners_); }

void Query::post() const {
    if (!postListeners_.empty()) notifyAll(postListeners_);
}

void Query::notifyCursor() { notifyAll(cursorListeners_); }

}  // namespace db
