// Copies of a database file through SQLite's online backup, the integrity check of a copy, and the
// row counts of its tables.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <vector>

namespace db {

// How a copy from a file goes: the pages copied in one step, the pause after each step (the
// source is read only during a step), and a request to stop, looked at between steps.
struct CopyPacing {
    int pagesPerStep = 256;
    std::chrono::milliseconds pause{5};
    std::stop_token stop;
};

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

// Copies the database file at source into the file at target through a connection of its own,
// pacing.pagesPerStep pages at a time with pacing.pause between steps; a step that finds the
// source held by another connection waits a pause and tries again, and a write to the source by
// another connection starts the copy over. The source file is never created. Raises
// DatabaseError, and CopyStopped when pacing.stop was requested.
void copyDatabase(const QString& source, const QString& target, const CopyPacing& pacing);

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
