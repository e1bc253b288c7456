// Finding a row of the query by a column's value: in memory for a result held whole, by the
// result's order column when it has one, else by one pass over the column in the result's order.
#include "platform/db/query.h"

#include "platform/db/database_error.h"
#include "platform/db/sqlite_support.h"

#include <QStringList>
#include <sqlite3.h>

#include <cstring>

namespace db {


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
    const QString name = detail::quoteIdentifier(columns_[static_cast<std::size_t>(col)].name);
    StatementHandle stmt = prepareBound(
        QStringLiteral("SELECT coalesce(CAST(%1 AS TEXT), '') FROM (\n%2\n) LIMIT -1 OFFSET ?").arg(name, core_));
    sqlite3* db = sqlite3_db_handle(stmt.get());
    int rc = sqlite3_bind_int64(stmt.get(), sqlite3_bind_parameter_count(stmt.get()), from);
    if (rc != SQLITE_OK) detail::fail(db, rc, sql_);
    const QByteArray wanted = value.toUtf8();
    for (int row = from; row < count_; ++row) {  // a row added since open is not looked at
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) conn_->raise(rc, detail::errorMessage(db, rc), sql_);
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
    const QString c = detail::quoteIdentifier(orderColumn_);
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
        StatementHandle stmt = prepareBound(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + ")));
        sqlite3* db = sqlite3_db_handle(stmt.get());
        int rc = detail::bindAt(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qv"), key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qn"), limit);
        if (rc != SQLITE_OK) detail::fail(db, rc, sql_);
        rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW) conn_->raise(rc, detail::errorMessage(db, rc), sql_);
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
    const QString c = detail::quoteIdentifier(columns_[static_cast<std::size_t>(col)].name);
    const QString o = detail::quoteIdentifier(orderColumn_);
    Value key;
    try {
        StatementHandle stmt = prepareBound(
            QStringLiteral("SELECT %1 FROM (\n%2\n) WHERE %3 IN (:qv, CAST(:qv AS NUMERIC), CAST(:qv AS BLOB)) "
                           "AND coalesce(CAST(%3 AS TEXT), '') = :qv ORDER BY +%1 %4 LIMIT 1")
                .arg(o, orderHead_, c, orderDescending_ ? QStringLiteral("DESC") : QStringLiteral("ASC")));
        sqlite3* db = sqlite3_db_handle(stmt.get());
        int rc = detail::bindAt(stmt.get(), sqlite3_bind_parameter_index(stmt.get(), ":qv"), Value::of(value));
        if (rc != SQLITE_OK) detail::fail(db, rc, sql_);
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) conn_->raise(rc, detail::errorMessage(db, rc), sql_);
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

}  // namespace db
