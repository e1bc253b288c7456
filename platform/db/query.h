// A query over the connection: its statement and bound values, the cursor moved over its result by
// the classic dataset rules, and the result's rows read in pages as they are needed.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/page_cache.h"
#include "platform/db/statement_handle.h"
#include "platform/db/value.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace db {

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
    static constexpr int kPageRows = PageCache::kPageRows;
    static constexpr int kCachedPages = PageCache::kCachedPages;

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
    // The change listeners are told.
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
    // Called after a grid stored a value into the table (setValueAt).
    int addChangeListener(Listener l);
    // An editor's hook (a grid storing its pending row), run by post().
    int addPostListener(Listener l);
    void removeListener(int id);
    // Stores what an editor still holds for this query: runs the post hooks. setSql, open, the
    // moves, locate, asString and isNull do this first; raises what a hook raises.
    void post() const;

private:
    void notifyLayout();
    void notifyCursor();

    using Cell = PageCache::Cell;
    using Page = PageCache::Page;

    const Cell& cellAt(int row, int col) const;
    const Page& pageOf(int row) const;
    void readPages(int firstPage, int pages) const;
    void readAll(sqlite3_stmt* stmt);
    void readRow(sqlite3_stmt* stmt, std::vector<Cell>& cells) const;
    // Whether a statement prepared around the query's own must hold every bound parameter (the
    // query's statement does), or takes only those it holds (a count leaves the ORDER BY out).
    enum class Binding { Every, Held };
    StatementHandle prepareBound(const QString& sql, Binding binding = Binding::Held) const;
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
    mutable StatementHandle reader_;      // the statement from a bound offset
    mutable StatementHandle backReader_;  // ... in the reversed order, from the end; null when unknown
    mutable StatementHandle counter_;     // the count of the rows, for a reversed read after a change
    mutable std::pair<std::int64_t, unsigned> openVersion_{};  // the database's version when counted
    QString orderHead_;       // an ordered statement without its ORDER BY clause
    QString orderColumn_;     // ... and the result column it is ordered by alone, when it is one
    bool orderDescending_ = false;
    mutable PageCache pages_;    // the rows read, as pages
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
    std::vector<std::pair<int, Listener>> changeListeners_;
};

}  // namespace db
