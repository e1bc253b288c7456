// A table whose rows are all replaced, kept whole under another name instead of copied row by row:
// setting it aside, swapping it back, and the marks (number and hash a row) that tell whether a
// table still holds the rows it held.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace db {

class Connection;

// One row of a table as marked: its rowid, the number a person knows it by (its first column
// when that holds an integer, else the rowid) and a hash of its contents.
struct RowMark {
    std::int64_t rowid = 0;
    std::int64_t number = 0;
    std::uint32_t hash = 0;
    bool operator==(const RowMark&) const = default;
};

// Every row of a table in rowid order, and the bytes its values hold.
struct TableMarks {
    std::vector<RowMark> rows;
    std::int64_t bytes = 0;

    // The marks as bytes (rowids and numbers as differences, so a table numbered in order takes a
    // few bytes a row), and back; parse raises DatabaseError for bytes it cannot read.
    QByteArray encode() const;
    static std::vector<RowMark> decode(const QByteArray& bytes);
};

// Marks every row of table, in one pass; raises DatabaseError.
TableMarks markRows(Connection& c, const QString& table);

// The numbers of the rows that differ between two markings of one table (changed, gone or new),
// in rowid order.
std::vector<std::int64_t> differingRows(const std::vector<RowMark>& was, const std::vector<RowMark>& now);

// The columns of table in order; raises DatabaseError when there is no such table.
QStringList tableColumns(Connection& c, const QString& table);

// Renames table to kept and creates table again, empty, with its own definition and indexes,
// inside the caller's transaction. Returns false, changing nothing, when a rename could reach
// further than the table (a view, a trigger or a reference to a table names it) or the database
// refuses it; raises TransactionLost when the transaction ended.
bool setTableAside(Connection& c, const QString& table, const QString& kept);

// Exchanges the rows of table and kept (with their rowids); table keeps its definition and
// indexes. Raises DatabaseError.
void swapTables(Connection& c, const QString& table, const QString& kept);

// Renames the kept table from to to; raises DatabaseError.
void renameTable(Connection& c, const QString& from, const QString& to);

// The highest rowid of table (about its number of rows, never fewer), 0 when it is empty; raises
// DatabaseError.
std::int64_t lastRowid(Connection& c, const QString& table);

// The bytes the pages of table take in the file, or fallback when the database cannot tell.
std::int64_t tableBytes(Connection& c, const QString& table, std::int64_t fallback);

}  // namespace db
