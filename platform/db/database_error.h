// The failures of the data layer: DatabaseError, with a first line a user can act on, and
// TransactionLost, for a transaction the database ended on its own.
#pragma once

#include "platform/sys/errors.h"

#include <QString>

namespace db {

// A failure reported by SQLite: its result code, its message and the statement concerned. The text
// a user reads begins with a line that says what happened and what to do, naming the file (another
// program holds it, the disk is full, ...); SQLite's own message follows as the detail. The
// statement is kept for the program, not shown.
class DatabaseError : public sys::Error {
public:
    DatabaseError(int code, const QString& message, const QString& statement,
                  const QString& file = QString());
    int code() const noexcept { return code_; }
    const QString& message() const noexcept { return message_; }
    const QString& statement() const noexcept { return statement_; }
    // Whether the failure is another program holding the database (SQLITE_BUSY, SQLITE_LOCKED).
    bool isBusy() const noexcept;

protected:
    // A failure whose text says reason and advice, with message as the detail.
    DatabaseError(const QString& reason, const QString& advice, int code, const QString& message,
                  const QString& statement);

private:
    int code_;
    QString message_;
    QString statement_;
};

// The database ended the transaction of beginTransaction() on its own after a failed statement
// (disk full, I/O error, out of memory, interrupt): everything the transaction wrote is undone.
// Carries the code, message and statement of that cause; every later statement on the connection
// raises it too, until rollback() ends the transaction, so an action never goes on in autocommit.
class TransactionLost : public DatabaseError {
public:
    TransactionLost(int code, const QString& message, const QString& statement, const QString& file);
};

}  // namespace db
