// Copies of a database through SQLite's online backup (whole, step by step, or restored into an open
// database), the integrity check of a copy, and the row counts of its tables.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace db {

// A copy or check ended by its stop request; what it wrote is incomplete.
class CopyStopped : public sys::Error {
public:
    using sys::Error::Error;
};

// Copies the whole database of source (open, outside a transaction) into the file at target,
// replacing what it holds, in one step under one read lock: another connection's write waits
// for it, one in progress makes it wait up to source's busy timeout. Raises DatabaseError (a full
// disk, a target that cannot be written, a source held past the timeout).
void copyDatabase(Connection& source, const QString& target);

// Writes the whole database file at source (opened read-only) into the database of target (open,
// outside a transaction; through a link, into the file it points to) with SQLite's online
// backup, in one transaction under target's exclusive lock: every connection to that file, opened
// before or during it, sees the old database or the new one whole, and a rollback journal undoes
// a copy cut short. locked, when given, runs once the lock is held and before any page is
// written; what it raises ends the copy with nothing written. Waits up to target's busy timeout
// for the lock; raises DatabaseError.
void restoreDatabase(Connection& target, const QString& source, const std::function<void()>& locked = {});

// The change counter in the header of the database file at path (a rollback-journal database
// counts every commit there), or nullopt when the header cannot be read.
std::optional<std::uint32_t> changeCounter(const QString& path);

// A copy of the database of a connection into a file, made a few pages at a time by the thread
// that uses the connection. What that connection writes between steps SQLite carries into the
// copy as it is written, so they never start it over; a write by another connection does.
class SteppedCopy {
public:
    // Starts the copy of the database of source (open) into the new file at target; the copy is
    // not synced to disk (the caller does that once it is complete). Raises DatabaseError.
    SteppedCopy(Connection& source, const QString& target);
    ~SteppedCopy();
    SteppedCopy(const SteppedCopy&) = delete;
    SteppedCopy& operator=(const SteppedCopy&) = delete;

    // Copies up to pages pages; true once the copy is complete and its file closed. A source
    // that is busy (written by its own connection or held by another one) copies nothing this
    // time. Raises DatabaseError.
    bool step(int pages);
    // Whether source was closed or opened again since the copy began: the copy is then of no use.
    bool sourceChanged() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// SQLite's quick check of the database file at path, opened read-only: the empty text when it is
// sound, else the problems found, or why the file could not be read as a database. A stop
// request interrupts it and raises CopyStopped.
QString checkDatabase(const QString& path, std::stop_token stop = {});

// One table of a database and its number of rows.
struct TableRows {
    QString table;
    std::int64_t rows = 0;
};

// The tables of the database file at path (opened read-only), by name, with their rows; raises
// DatabaseError when it cannot be read.
std::vector<TableRows> countTableRows(const QString& path);

// Whether SQLite may be used from more than one thread at once in this process.
bool threadsAvailable();

}  // namespace db
