// What one action changed in the tables of a connection, row by row (rowid, contents before and
// after), recorded through SQLite's pre-update hook, and applied back or again only whole.
#pragma once

#include "platform/db/database_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

class Connection;

// One row an action touched: its rowid and its encoded contents before and after it (none when
// the row did not exist).
struct RowChange {
    std::int64_t rowid = 0;
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    // The number a person knows the row by: its first column when that holds an integer, else
    // the rowid.
    std::int64_t number() const;
};

// The rows an action touched in one table, with the table's columns in order.
struct TableChange {
    QString table;
    QStringList columns;
    std::vector<RowChange> rows;
};

// Rows that no longer hold what a changeset expects, by table; each row is named by its number
// (the first column when it holds an integer, else the rowid).
struct ChangedRows {
    QString table;
    std::vector<std::int64_t> numbers;
};

// Applying a changeset met rows that another change has altered since; nothing was written.
class ChangesetConflict : public DatabaseError {
public:
    explicit ChangesetConflict(std::vector<ChangedRows> rows);
    const std::vector<ChangedRows>& rows() const noexcept { return rows_; }

private:
    std::vector<ChangedRows> rows_;
};

// The net change of one action: for each row touched, what it held before and what it holds
// after. Rows an action changed and then put back (a rolled-back savepoint) are not in it.
class Changeset {
public:
    Changeset() = default;
    explicit Changeset(std::vector<TableChange> tables) : tables_(std::move(tables)) {}

    bool empty() const { return tables_.empty(); }
    const std::vector<TableChange>& tables() const { return tables_; }
    // The names of the tables touched, in the order first touched.
    QStringList tableNames() const;

    // The changeset as bytes, and back; parse raises DatabaseError for bytes it cannot read.
    QByteArray serialize() const;
    static Changeset parse(const QByteArray& bytes);

    // The changeset that takes this one back: before and after swapped.
    Changeset inverted() const;
    // Makes every row hold its after contents, provided every row (and its table's columns)
    // still holds its before contents; else raises ChangesetConflict naming the rows and writes
    // nothing. Runs inside the caller's transaction; raises DatabaseError on a failed statement.
    void apply(Connection& c) const;

private:
    std::vector<TableChange> tables_;
};

// Records the rows changed on a connection while it lives (RAII over the pre-update hook, which
// it owns alone), except in the tables ignored; changes() gives the net change so far.
class ChangeRecorder {
public:
    ChangeRecorder(Connection& c, QStringList ignoredTables);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // The net change since the recorder was made, reading each touched row as it is now; raises
    // DatabaseError when a row cannot be read. Called once: the recorder gives its log away.
    Changeset changes();

    struct Log;  // what the hook keeps: the contents before, by table and rowid

private:
    Connection& c_;
    std::unique_ptr<Log> log_;
};

}  // namespace db
