// Prepared statements: preparing exactly one statement from a text, binding values, and the
// Statement a program runs again and again.
#include "platform/db/statement.h"

#include "platform/db/connection.h"
#include "platform/db/database_error.h"
#include "platform/db/sqlite_support.h"

#include <sqlite3.h>

#include <charconv>
#include <utility>

namespace db {

// Turns SQL text into exactly one SQLite statement, binds values to it and steps it, turning
// SQLite's failure codes into raised errors. The free functions in detail also serve code that
// steps raw handles, while Statement wraps one handle for repeated runs. A run goes from binding,
// through execute or repeated next calls, to a reset that makes the statement ready again. execute
// also clears the bindings, whereas next keeps them for another run. Handles are finalized here
// when their owner goes, including when an exception unwinds.
void StatementFinalizer::operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }

namespace detail {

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
    // Owned before any check, so each throw below still finalizes the statement.
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK) fail(db, rc, sql);
    // Text holding only a comment passes requireText, yet SQLite prepares it successfully to a
    // null statement.
    if (!stmt) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("実行する文がありません"), sql);
    if (tail && tail < end) {
        // Whatever follows must be blanks, semicolons or comments, that is, prepare to nothing.
        sqlite3_stmt* rest = nullptr;
        // For "SELECT 1; -- x" the tail is " -- x", which gives no statement and is accepted; for
        // "SELECT 1; SELECT 2" it gives a second one, and the whole text is refused.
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
        // SQLite binds a null pointer as NULL, so empty text gets a real pointer and stays ''.
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 dies on return.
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
    // Positions start at 1, so SQLite uses 0 to say the name is unknown. The name must include its
    // prefix, as in ":p0".
    if (index == 0)
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("パラメータ %1 がありません").arg(name), sql);
    return index;
}

}  // namespace detail

// Only a pointer to the connection is kept and each run goes through it, so the connection must
// outlive the statement.
Statement::Statement(Connection& c, StatementHandle s, const QString& sql)
    : conn_(&c), stmt_(std::move(s)), sql_(sql) {}

Statement::~Statement() = default;

// The source is left with an empty handle: binding or running it then raises, and its column and
// parameter counts are 0.
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::operator=(Statement&& other) noexcept = default;

// SQLite refuses a binding while a run is under way, so rows read with next must first be read to
// the end.
void Statement::bind(int index, const Value& v) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    const int rc = detail::bindAt(stmt_.get(), index, v);
    if (rc != SQLITE_OK) detail::fail(sqlite3_db_handle(stmt_.get()), rc, sql_);
}

void Statement::bind(const QString& name, const Value& v) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    bind(detail::parameterIndex(stmt_.get(), name, sql_), v);
}

void Statement::bindText(int index, std::string_view utf8) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    // SQLITE_STATIC keeps only the pointer. As next does not clear bindings, a rerun through it
    // reads the same bytes again unless the parameter is bound anew. A default string_view has a
    // null pointer, which would bind NULL instead of ''.
    const int rc = sqlite3_bind_text64(stmt_.get(), index, utf8.empty() ? "" : utf8.data(), static_cast<sqlite3_uint64>(utf8.size()),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) detail::fail(sqlite3_db_handle(stmt_.get()), rc, sql_);
}

void Statement::bindBlob(int index, const QByteArray& data) {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    const int rc = sqlite3_bind_blob64(stmt_.get(), index, data.constData(), static_cast<sqlite3_uint64>(data.size()),
                                       SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) detail::fail(sqlite3_db_handle(stmt_.get()), rc, sql_);
}

void Statement::execute() {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    conn_->requireUsable(sql_);
    int rc;
    // Rows the statement yields are stepped over and dropped.
    while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message is read before the reset and passed on as a copy, as later calls on the
        // connection may replace it.
        const QString message = detail::errorMessage(sqlite3_db_handle(stmt_.get()), rc);
        sqlite3_reset(stmt_.get());
        sqlite3_clear_bindings(stmt_.get());
        conn_->raise(rc, message, sql_);
    }
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

// After false the statement is reset, so a further call starts the query again from its first row
// with the same bindings.
bool Statement::next() {
    if (!stmt_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("文は片付けられています"), sql_);
    // The first step of a run checks the transaction; later ones continue the same result.
    if (sqlite3_stmt_busy(stmt_.get()))
        conn_->requireOpen(sql_);
    else
        conn_->requireUsable(sql_);
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    const QString message = rc == SQLITE_DONE ? QString() : detail::errorMessage(sqlite3_db_handle(stmt_.get()), rc);
    sqlite3_reset(stmt_.get());
    if (rc != SQLITE_DONE) conn_->raise(rc, message, sql_);
    return false;
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_.get()) : 0; }

int Statement::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c) {
        // When several columns share a name, the first one wins.
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_.get(), c)), Qt::CaseInsensitive) == 0) return c;
    }
    throw DatabaseError(SQLITE_RANGE, QStringLiteral("列 %1 がありません").arg(name), sql_);
}

std::string_view Statement::text(int col) const {
    // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count must be that of the converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
    if (!p) return {};
    return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col)));
}

void Statement::appendText(int col, std::string& out) const {
    // The type is read before any conversion, after which SQLite no longer defines it.
    switch (sqlite3_column_type(stmt_.get(), col)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so 24 suffice;
        // to_chars writes no terminator, hence the append up to r.ptr.
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt_.get(), col));
        out.append(digits, r.ptr);
        return;
    }
    default:
        out += text(col);
    }
}

std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_.get(), col); }

QByteArray Statement::blob(int col) const {
    const void* data = sqlite3_column_blob(stmt_.get(), col);
    // NULL and a zero-length blob both come back as an empty array; isNull tells them apart.
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_.get(), col));
}

// Ask this before text on the same column, since the type is undefined once SQLite has converted
// the value.
bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }

int Statement::parameterCount() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_.get()) : 0; }

}  // namespace db
