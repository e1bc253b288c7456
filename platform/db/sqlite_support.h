// What the data layer's own sources share over the SQLite C API: SQLite's message for a failure,
// preparing and binding one statement, quoting a name. Callers of the layer never include it.
#pragma once

#include "platform/db/statement_handle.h"
#include "platform/db/value.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// The error message SQLite holds for db, or a fallback from the result code.
QString errorMessage(sqlite3* db, int code);

// The name (without folder) of the main database file of db; empty when unknown.
QString fileNameOf(sqlite3* db);

// Raises DatabaseError with SQLite's message for code on db.
[[noreturn]] void fail(sqlite3* db, int code, const QString& statement);

// Raises DatabaseError when the statement text holds nothing to run.
void requireText(const QString& sql);

// Prepares exactly one statement from sql; raises DatabaseError when it fails, when the text holds
// no statement, or when it holds more than one.
StatementHandle prepareOne(sqlite3* db, const QString& sql);

// Binds v at position index of stmt; returns SQLite's result code.
int bindAt(sqlite3_stmt* stmt, int index, const Value& v);

// The position of the named parameter in stmt; raises DatabaseError when there is none.
int parameterIndex(sqlite3_stmt* stmt, const QString& name, const QString& sql);

// name quoted as an SQL identifier.
inline QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace db::detail
