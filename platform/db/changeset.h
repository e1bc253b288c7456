// What one action changed in the tables of a connection, row by row (rowid, contents before and
// after), recorded through SQLite's pre-update hook, and applied back or again only whole.
#pragma once

#include "platform/db/database_error.h"
#include "platform/db/table_swap.h"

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

// A table whose rows an action replaced all at once: the rows it held before are kept whole in
// the table kept, and the marks tell what the table holds as the step left it.
struct TableSwap {
    QString table;
    QString kept;
    QStringList columns;
    std::vector<RowMark> rows;
    std::int64_t keptBytes = 0;  // what the kept table takes in the file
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
    explicit Changeset(std::vector<TableChange> tables, std::vector<TableSwap> swaps = {})
        : tables_(std::move(tables)), swaps_(std::move(swaps)) {}

    bool empty() const { return tables_.empty() && swaps_.empty(); }
    const std::vector<TableChange>& tables() const { return tables_; }
    const std::vector<TableSwap>& swaps() const { return swaps_; }
    // The names of the tables touched, rows first, then the tables replaced whole.
    QStringList tableNames() const;
    // The bytes the kept tables take.
    std::int64_t keptBytes() const;
    // Renames the kept table of swap at to name; raises DatabaseError.
    void renameKept(Connection& c, std::size_t at, const QString& name);

    // The changeset as bytes, and back; parse raises DatabaseError for bytes it cannot read.
    QByteArray serialize() const;
    static Changeset parse(const QByteArray& bytes);

    // The changeset that takes this one back: before and after swapped (a table replaced whole
    // is swapped with its kept table either way).
    Changeset inverted() const;
    // Makes every row hold its after contents and exchanges each table replaced whole with its
    // kept table, provided every row (and its table's columns) still holds what the changeset
    // expects; else raises ChangesetConflict naming the rows and writes nothing. The marks of the
    // tables exchanged are renewed. Runs inside the caller's transaction; raises DatabaseError on
    // a failed statement.
    void apply(Connection& c);

private:
    std::vector<TableChange> tables_;
    std::vector<TableSwap> swaps_;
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

    // Empties table for an action that replaces all its rows: the rows are set aside whole in the
    // new table kept instead of being recorded one by one. Returns false, changing nothing, when
    // the recorder has already seen a row of the table change or the table cannot be set aside;
    // the caller then deletes the rows. Raises TransactionLost.
    bool setAside(const QString& table, const QString& kept);

    struct Log;  // what the hook keeps: the contents before, by table and rowid

private:
    Connection& c_;
    std::unique_ptr<Log> log_;
};

}  // namespace db
