// The SQLite data layer the programs call: a connection, statements with bound values, and
// queries that move a cursor both ways over a result read in pages as it is needed.
#pragma once

#include "platform/sys/errors.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

// A value as bound to a statement: NULL, an integer, a real or a text.
struct Value {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    QString text;

    static Value null() { return {}; }
    static Value of(std::int64_t v) { Value x; x.kind = Kind::Integer; x.integer = v; return x; }
    static Value ofReal(double v) { Value x; x.kind = Kind::Real; x.real = v; return x; }
    static Value of(const QString& v) { Value x; x.kind = Kind::Text; x.text = v; return x; }
};

class Statement;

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

    // Marks a savepoint, releases it, or rolls back to it (and releases it).
    void savepoint(const QString& name);
    void release(const QString& name);
    void rollbackTo(const QString& name) noexcept;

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
    bool ownsTransaction_ = false;  // beginTransaction() opened one not yet committed or rolled back
    bool lost_ = false;             // ... and the database ended it on its own
    int lostCode_ = 0;
    QString lostMessage_;
    QString lostStatement_;
};

// A prepared statement for repeated execution; bind by position (from 1) or by name (":p0").
class Statement {
public:
    Statement(Connection& c, sqlite3_stmt* s, const QString& sql);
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
    // Whether a column of the current row is NULL.
    bool isNull(int col) const;

private:
    Connection* conn_;
    sqlite3_stmt* stmt_;
    QString sql_;
};

// One column of a query's result.
struct Column {
    QString name;
    int displayWidth = 0;  // characters; 0 until set
};

// A query: its statement text and bound values; open() runs it and counts its rows, and the rows
// are read as texts (integers in decimal, reals as SQLite renders them, NULL as the empty text)
// in pages of kPageRows when the cursor or a grid needs them; at most kCachedPages pages are held,
// so memory stays bounded whatever the size of the result. A page is read by running the
// statement again from the page's offset: the order of its rows must be the same each time,
// which holds for a unique ORDER BY and, without one, for SQLite's repeatable order of one plan
// over unchanged data. A SELECT of one table that ends in its ORDER BY is read with the row id
// added as the last sort term (rows equal in every term come in row id order), and pages nearer
// the end than the start are read from the end in the reversed order, so reaching the last rows
// costs no skip over the whole result. The count and the rows are those of the data at open():
// reopen after writing. A statement that cannot be read that way (not a plain SELECT) is read
// whole at open.
// The cursor follows the classic dataset rules: after open, bof is set and eof only when empty;
// moving past either end sets the flag and leaves the cursor on the end row.
class Query {
public:
    explicit Query(Connection& c);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The statement text; setting it closes the query and clears bound values.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Binds a value to a named parameter (":name") for the next open().
    void bindValue(const QString& name, const Value& v);

    // Rows in one page of the result, and how many pages are held at most.
    static constexpr int kPageRows = 256;
    static constexpr int kCachedPages = 32;

    // Runs the statement, counts its rows and reads the first page; raises DatabaseError (the
    // query stays closed).
    void open();
    // Drops the result; no effect when closed.
    void close() noexcept;
    bool active() const { return active_; }

    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // Moves to the first row whose column equals value as text, found by a statement over the
    // result; false (cursor unchanged) if none.
    bool locate(const QString& column, const QString& value);
    // The row locate would move to, without moving the cursor; nullopt when none or closed.
    std::optional<int> find(const QString& column, const QString& value) const;
    // Number of rows.
    int recordCount() const { return count_; }
    // The current row index from 0, or -1 when empty or closed.
    int recNo() const { return active_ && count_ > 0 ? cur_ : -1; }
    // The number of result rows held in memory now.
    int heldRows() const;
    // Moves to row index (clamped to the rows); bof and eof are cleared.
    void setRecNo(int row);

    int fieldCount() const { return static_cast<int>(columns_.size()); }
    const Column& column(int index) const;
    // The index of the named column (case-insensitive); raises DatabaseError when missing.
    int fieldIndex(const QString& name) const;
    // The index of the named column, or nullopt.
    std::optional<int> findField(const QString& name) const;

    // The current row's value as text; raises DatabaseError when closed or empty.
    QString asString(int index) const;
    QString asString(const QString& name) const;
    // The current row's value as a 32-bit integer (NULL is 0); raises sys::ConversionError.
    std::int32_t asInteger(int index) const;
    std::int32_t asInteger(const QString& name) const;
    // Whether the current row's value is NULL.
    bool isNull(int index) const;

    // Any row's value (row from 0), for grids.
    QString valueAt(int row, int col) const;
    bool isNullAt(int row, int col) const;
    // Replaces a row's value after the grid stored it into the table; kept until the next open.
    void setValueAt(int row, int col, const QString& text, bool isNull);

    // The display width of a result column, in characters.
    void setDisplayWidth(int index, int chars);
    int displayWidth(int index) const;

    // The table that in-grid edits are stored into (set by the program); empty when not editable.
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    const QString& updateTable() const { return updateTable_; }
    Connection& connection() const { return *conn_; }

    // Observers: called after open/close (layout) and after the cursor moves.
    using Listener = std::function<void()>;
    int addLayoutListener(Listener l);
    int addCursorListener(Listener l);
    // An editor's hook (a grid storing its pending row), run by post().
    int addPostListener(Listener l);
    void removeListener(int id);
    // Stores what an editor still holds for this query: runs the post hooks. setSql, open, the
    // moves, locate, asString and isNull do this first; raises what a hook raises.
    void post() const;

private:
    void notifyLayout();
    void notifyCursor();

    struct Cell {
        QString text;
        bool null = true;
    };
    // Rows [first, first + rows) of the result, row by row; used marks when it was last read.
    struct Page {
        int first = 0;
        int rows = 0;
        std::vector<Cell> cells;
        std::uint64_t used = 0;
    };
    struct StatementCloser {
        void operator()(sqlite3_stmt* s) const noexcept;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

    const Cell& cellAt(int row, int col) const;
    const Page& pageOf(int row) const;
    void readPages(int firstPage, int pages) const;
    void readAll(sqlite3_stmt* stmt);
    void readRow(sqlite3_stmt* stmt, std::vector<Cell>& cells) const;
    // Whether a statement prepared around the query's own must hold every bound parameter (the
    // query's statement does), or takes only those it holds (a count leaves the ORDER BY out).
    enum class Binding { Every, Held };
    StatementPtr prepareBound(const QString& sql, Binding binding = Binding::Held) const;
    std::optional<int> firstMatch(int col, const QString& value, int from) const;
    std::optional<int> firstMatchInOrder(int col, const QString& value, int from) const;
    std::int64_t rowsBefore(const Value& key) const;
    bool stillAsOpened() const;
    bool matches(int row, int col, const QString& value) const;

    Connection* conn_;
    QString sql_;
    std::vector<std::pair<QString, Value>> params_;
    std::vector<Column> columns_;
    QString core_;           // the statement without its closing semicolon, to wrap in others
    bool wholeResult_ = false;  // every row is held (a statement that cannot be read in pages)
    int count_ = 0;
    mutable StatementPtr reader_;      // the statement from a bound offset
    mutable StatementPtr backReader_;  // ... in the reversed order, from the end; null when unknown
    mutable StatementPtr counter_;     // the count of the rows, for a reversed read after a change
    mutable std::pair<std::int64_t, unsigned> openVersion_{};  // the database's version when counted
    QString orderHead_;       // an ordered statement without its ORDER BY clause
    QString orderColumn_;     // ... and the result column it is ordered by alone, when it is one
    bool orderDescending_ = false;
    mutable std::vector<Page> pages_;
    mutable std::uint64_t useClock_ = 0;
    mutable int lastRead_ = -1;  // the first page of the last read, and how many it took
    mutable int lastBatch_ = 0;
    std::map<std::pair<int, int>, Cell> edits_;  // values stored by the grid, by row and column
    int cur_ = 0;
    bool active_ = false;
    bool bof_ = true;
    bool eof_ = true;
    QString updateTable_;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, Listener>> layoutListeners_;
    std::vector<std::pair<int, Listener>> cursorListeners_;
    std::vector<std::pair<int, Listener>> postListeners_;
};

}  // namespace db
