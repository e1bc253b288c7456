// The owner of a prepared SQLite statement: whoever holds the handle finalizes the statement.
#pragma once

#include <memory>

struct sqlite3_stmt;

namespace db {

// Finalizes a statement handle; the owner of every statement the data layer prepares.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace db
