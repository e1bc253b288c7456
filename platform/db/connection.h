// The one connection of a program to its database file: opening it, running statements, and the
// transactions and savepoints around them.
#pragma once

#include "platform/db/database_error.h"
#include "platform/db/statement.h"

#include <QString>

struct sqlite3;

namespace db {

class Connection;

// Told of each transaction begun with Connection::beginTransaction(): the place where what an
// action changed is recorded in the same transaction.
class TransactionObserver {
public:
    virtual ~TransactionObserver() = default;
    // The transaction has begun; a failure ends it rolled back.
    virtual void begun(Connection& c) = 0;
    // The transaction is about to commit and may still write; a failure rolls it back.
    virtual void committing(Connection& c) = 0;
    // The transaction has been committed or rolled back.
    virtual void ended() noexcept = 0;
};

// The one connection of a program to its database file (rollback journal, busy timeout of a few
// seconds). Statements outside a transaction commit on their own. A transaction begun here that
// the database ends by itself is not followed by statements in autocommit: see TransactionLost.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The file the next open() uses.
    void setDatabase(const QString& path);
    const QString& database() const { return path_; }
    // How long a statement waits for another connection's lock before it fails as busy, in
    // milliseconds (5000 unless set); applies at once when open, else at the next open().
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeout_; }
    // Opens the file, creating it empty (mode 0600) when missing; raises DatabaseError.
    void open();
    // Closes the connection; no effect when closed. Never throws.
    void close() noexcept;
    bool isOpen() const { return handle_ != nullptr; }

    // Executes one or more statements of text; raises DatabaseError with the statement.
    void execute(const QString& sql);
    // Prepares a statement for repeated execution with bound values; raises DatabaseError.
    Statement prepare(const QString& sql);

    // Starts a write transaction (BEGIN IMMEDIATE): waits up to the busy timeout for another
    // connection's write to end; raises DatabaseError (busy when it did not end in time).
    void beginTransaction();
    // Commits the open transaction; no effect outside one. Raises TransactionLost when the
    // database had ended the transaction of beginTransaction() on its own.
    void commit();
    // Rolls the open transaction back and forgets a lost one; no effect outside one. Never throws.
    void rollback() noexcept;
    // True while a transaction is open.
    bool inTransaction() const;
    // The observer of the transactions begun here from now on (none: nullptr); not owned.
    void setObserver(TransactionObserver* observer) { observer_ = observer; }
    TransactionObserver* observer() const { return observer_; }

    // Marks a savepoint, releases it, or rolls back to it (and releases it).
    void savepoint(const QString& name);
    void release(const QString& name);
    void rollbackTo(const QString& name) noexcept;

    // How many times writes were undone here (a transaction rolled back, a savepoint rolled back
    // to): a reader that noted it can tell that what it read since may be gone.
    unsigned rollbacks() const { return rollbacks_; }

    // The SQLite handle, for the platform's own use.
    sqlite3* handle() const { return handle_; }

    // Number of rows changed by the last statement.
    int changes() const;

    // Raises DatabaseError when not open.
    sqlite3* requireOpen(const QString& statement) const;
    // Raises DatabaseError when not open, and TransactionLost when the transaction of
    // beginTransaction() has ended by itself; else the handle, ready for the next statement.
    sqlite3* requireUsable(const QString& statement);
    // Raises the failure of statement with SQLite's code and message: TransactionLost when it
    // ended the transaction of beginTransaction(), else DatabaseError.
    [[noreturn]] void raise(int code, const QString& message, const QString& statement);

private:
    void noteFinished();
    void noteLost(int code, const QString& message, const QString& statement);
    TransactionLost lostError() const;

    QString path_;
    sqlite3* handle_ = nullptr;
    int busyTimeout_ = 5000;
    void endObserved() noexcept;

    TransactionObserver* observer_ = nullptr;
    bool observed_ = false;         // the observer was told of the open transaction
    bool ownsTransaction_ = false;  // beginTransaction() opened one not yet committed or rolled back
    bool lost_ = false;             // ... and the database ended it on its own
    unsigned rollbacks_ = 0;        // writes undone so far
    int lostCode_ = 0;
    QString lostMessage_;
    QString lostStatement_;
};

}  // namespace db
