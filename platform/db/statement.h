// A prepared statement for repeated execution: values bound by position or name, its result read
// row by row as UTF-8 text.
#pragma once

#include "platform/db/statement_handle.h"
#include "platform/db/value.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace db {

class Connection;

// A prepared statement for repeated execution; bind by position (from 1) or by name (":p0").
class Statement {
public:
    Statement(Connection& c, StatementHandle s, const QString& sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;

    // Binds a value at position index (from 1); raises DatabaseError.
    void bind(int index, const Value& v);
    // Binds a value by parameter name (":name"); raises DatabaseError when the name is unknown.
    void bind(const QString& name, const Value& v);
    // Binds UTF-8 text at position index without copying it: the bytes must stay as they are
    // until the statement has run; raises DatabaseError.
    void bindText(int index, std::string_view utf8);
    // Binds the bytes of data as a blob at position index (from 1); raises DatabaseError.
    void bindBlob(int index, const QByteArray& data);
    // Runs to completion; resets and clears bindings afterwards; raises DatabaseError.
    void execute();
    // Number of parameters.
    int parameterCount() const;
    // Steps to the next result row: false (and reset) when there is none; raises DatabaseError.
    bool next();
    // The number of result columns.
    int columnCount() const;
    // The index of the named result column (case-insensitive); raises DatabaseError when missing.
    int columnIndex(const QString& name) const;
    // A column of the current row as UTF-8 text (NULL as empty), valid until the next step.
    std::string_view text(int col) const;
    // Appends the same text to out; integers are rendered here rather than converted by SQLite.
    void appendText(int col, std::string& out) const;
    // A column of the current row as an integer, and as the bytes of a blob.
    std::int64_t integer(int col) const;
    QByteArray blob(int col) const;
    // Whether a column of the current row is NULL.
    bool isNull(int col) const;

private:
    Connection* conn_;
    StatementHandle stmt_;
    QString sql_;
};

}  // namespace db
