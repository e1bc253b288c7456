// The query: opening it (counted, and read in pages by statements wrapped around its own, forward
// and from the end), reading rows from SQLite into its page cache, the cursor, and its listeners.
#include "platform/db/query.h"

#include "platform/db/database_error.h"
#include "platform/db/order_by.h"
#include "platform/db/sqlite_support.h"
#include "platform/sys/checked.h"

#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace db {

namespace {

// The text of a prepared statement without trailing blanks and semicolons, ready to be wrapped
// as a subquery (a closing line comment is ended by the newline the wrapper puts after it).
QString statementCore(sqlite3_stmt* stmt) {
    QString text = QString::fromUtf8(sqlite3_sql(stmt));
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char(';')))
        text.chop(1);
    return text;
}

// Whether a step failed only because the database rolled back or changed under a statement that
// was reset between reads, so that running it again reads the same result.
bool isRetryable(int code) { return code == SQLITE_ABORT_ROLLBACK || (code & 0xff) == SQLITE_SCHEMA; }

// Whether rowid in the statement is the row id of a real table. Over a view or a subquery in
// FROM, SQLite lets rowid through as NULL, and an order ending in it is then no exact mirror of
// its reverse; a join makes rowid ambiguous and fails to prepare.
bool hasTableRowid(sqlite3* db, const OrderedSelect& select) {
    const QString probe = select.head.left(select.listBegin) + QStringLiteral(" rowid,") + select.head.mid(select.listBegin);
    try {
        const StatementHandle stmt = detail::prepareOne(db, probe);
        return sqlite3_column_count(stmt.get()) > 0 && sqlite3_column_table_name(stmt.get(), 0) != nullptr;
    } catch (const DatabaseError&) {
        return false;
    }
}

// The ORDER BY clause of terms, each in its own direction or reversed, then the rowid in the
// same sense, so that rows equal in every term still come in one repeatable order both ways.
QString orderClause(const std::vector<std::pair<QString, bool>>& terms, bool reversed) {
    QStringList parts;
    for (const auto& [term, desc] : terms)
        parts << term + (desc != reversed ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    parts << (reversed ? QStringLiteral("rowid DESC") : QStringLiteral("rowid ASC"));
    return QStringLiteral("\nORDER BY ") + parts.join(QStringLiteral(", "));
}

// A number that changes whenever the database file does, through this connection or another
// (SQLite's data version of the main file and this connection's change count).
std::pair<std::int64_t, unsigned> dataVersion(sqlite3* db) {
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return {sqlite3_total_changes64(db), version};
}

}  // namespace

Query::Query(Connection& c) : conn_(&c) {}

Query::~Query() = default;

void Query::setSql(const QString& sql) {
    post();
    close();
    sql_ = sql;
    params_.clear();
}

void Query::bindValue(const QString& name, const Value& v) {
    for (auto& [n, value] : params_) {
        if (n == name) {
            value = v;
            return;
        }
    }
    params_.emplace_back(name, v);
}

// Prepares sql (the query's statement or one wrapped around it) with the query's bound values;
// raises DatabaseError.
StatementHandle Query::prepareBound(const QString& sql, Binding binding) const {
    sqlite3* db = conn_->requireUsable(sql_);
    StatementHandle stmt = detail::prepareOne(db, sql);
    for (const auto& [name, value] : params_) {
        const int index = binding == Binding::Every ? detail::parameterIndex(stmt.get(), name, sql_)
                                                    : sqlite3_bind_parameter_index(stmt.get(), name.toUtf8().constData());
        if (index == 0) continue;
        const int rc = detail::bindAt(stmt.get(), index, value);
        if (rc != SQLITE_OK) detail::fail(db, rc, sql_);
    }
    return stmt;
}

void Query::open() {
    post();
    close();
    sqlite3* db = conn_->requireUsable(sql_);
    StatementHandle stmt = prepareBound(sql_, Binding::Every);

    const int count = sqlite3_column_count(stmt.get());
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(stmt.get(), c);
        if (!name) detail::fail(db, SQLITE_NOMEM, sql_);
        columns.push_back(Column{QString::fromUtf8(name), 0});
    }
    columns_ = std::move(columns);
    core_ = statementCore(stmt.get());

    // A plain SELECT is counted by one statement and read in pages by another over it; anything
    // else (a pragma, a statement that writes) cannot be wrapped and is read whole, once.
    StatementHandle counter;
    StatementHandle reader;
    StatementHandle backReader;
    if (sqlite3_stmt_readonly(stmt.get()) && count > 0) {
        // A statement ending in its ORDER BY is also read from its end, in the reversed order, so
        // that the rows near the end cost no skip over the whole result; its count leaves the
        // order out. The row id added to both orders makes them exact mirrors of each other.
        const std::optional<OrderedSelect> ordered = splitOrder(core_);
        if (ordered && hasTableRowid(db, *ordered)) {
            try {
                const QString forward = ordered->head + orderClause(ordered->terms, false);
                reader = prepareBound(forward + QStringLiteral("\nLIMIT -1 OFFSET ?"));
                backReader = prepareBound(ordered->head + orderClause(ordered->terms, true) +
                                          QStringLiteral("\nLIMIT -1 OFFSET ?"));
                counter = prepareBound(QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(ordered->head));
                if (sqlite3_column_count(reader.get()) != count || sqlite3_column_count(backReader.get()) != count)
                    throw DatabaseError(SQLITE_ERROR, QString(), sql_);
                core_ = forward;
                orderHead_ = ordered->head;
                orderColumn_.clear();
                if (ordered->terms.size() == 1 &&
                    std::all_of(ordered->terms[0].first.begin(), ordered->terms[0].first.end(), isWordChar)) {
                    orderColumn_ = ordered->terms[0].first;
                    orderDescending_ = ordered->terms[0].second;
                }
            } catch (const DatabaseError&) {
                // Not a statement the row id can order (a join, a view): read forward only.
                orderHead_.clear();
                orderColumn_.clear();
                reader.reset();
                backReader.reset();
                counter.reset();
            }
        }
        if (!reader) {
            try {
                counter = prepareBound(QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(core_));
                reader = prepareBound(
                    QStringLiteral("SELECT * FROM (\n%1\n) LIMIT -1 OFFSET ?").arg(core_));
                if (sqlite3_column_count(reader.get()) != count) reader.reset();
            } catch (const DatabaseError&) {
                reader.reset();
            }
        }
    }
    try {
        if (reader) {
            int rc = sqlite3_step(counter.get());
            if (rc != SQLITE_ROW) conn_->raise(rc, detail::errorMessage(db, rc), sql_);
            const std::int64_t rows = sqlite3_column_int64(counter.get(), 0);
            sqlite3_reset(counter.get());  // no read stays open
            if (rows > std::numeric_limits<int>::max())
                throw DatabaseError(SQLITE_TOOBIG,
                                    QStringLiteral("結果の行が多すぎます (%1 行)").arg(rows),
                                    sql_);
            count_ = static_cast<int>(rows);
            reader_ = std::move(reader);
            backReader_ = std::move(backReader);
            if (backReader_) counter_ = std::move(counter);
            counter.reset();
            openVersion_ = dataVersion(db);
            wholeResult_ = false;
            if (count_ > 0) readPages(0, 1);
        } else {
            wholeResult_ = true;
            readAll(stmt.get());
        }
    } catch (...) {
        columns_.clear();
        pages_.clear();
        reader_.reset();
        backReader_.reset();
        counter_.reset();
        count_ = 0;
        throw;
    }

    active_ = true;
    cur_ = 0;
    bof_ = true;
    eof_ = count_ == 0;
    notifyLayout();
    notifyCursor();
}

// Reads the current row of stmt into cells, one cell per column.
void Query::readRow(sqlite3_stmt* stmt, std::vector<Cell>& cells) const {
    sqlite3* db = sqlite3_db_handle(stmt);
    const int count = fieldCount();
    for (int c = 0; c < count; ++c) {
        Cell cell;
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            cell.text = QString::number(sqlite3_column_int64(stmt, c));
            cell.null = false;
            break;
        default: {  // FLOAT as SQLite renders it, TEXT and BLOB as UTF-8
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            if (!text && sqlite3_errcode(db) == SQLITE_NOMEM) detail::fail(db, SQLITE_NOMEM, sql_);
            cell.text = QString::fromUtf8(text, sqlite3_column_bytes(stmt, c));
            cell.null = false;
            break;
        }
        }
        cells.push_back(std::move(cell));
    }
}

// Reads every row of stmt into one page that is never dropped.
void Query::readAll(sqlite3_stmt* stmt) {
    sqlite3* db = sqlite3_db_handle(stmt);
    Page page;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (page.rows == std::numeric_limits<int>::max())
            throw DatabaseError(SQLITE_TOOBIG, QStringLiteral("結果の行が多すぎます"), sql_);
        readRow(stmt, page.cells);
        ++page.rows;
    }
    if (rc != SQLITE_DONE) conn_->raise(rc, detail::errorMessage(db, rc), sql_);
    count_ = page.rows;
    pages_.holdWhole(std::move(page));
}

// Reads pages [firstPage, firstPage + pages) with one run of a reader, then resets it, so that no
// read stays open between calls; drops the pages used longest ago beyond kCachedPages. Pages
// nearer the end than the start are read from the end in the reversed order while the result
// still has the rows it was counted with (else a stale query reads forward, as it always did).
// Raises DatabaseError.
void Query::readPages(int firstPage, int pages) const {
    sqlite3* db = conn_->requireUsable(sql_);
    const int firstRow = firstPage * kPageRows;
    const int endRow = static_cast<int>(
        std::min<std::int64_t>(count_, std::int64_t{firstRow} + std::int64_t{pages} * kPageRows));
    const int rows = endRow - firstRow;
    const bool backward = backReader_ && count_ - endRow < firstRow && stillAsOpened();
    sqlite3_stmt* stmt = backward ? backReader_.get() : reader_.get();
    const std::size_t width = columns_.size();

    // The rows in the reader's order; a row the reader no longer has (deleted since open) reads
    // as NULL until the query is opened again.
    std::vector<Cell> cells;
    for (int attempt = 0;; ++attempt) {
        cells.clear();
        cells.reserve(static_cast<std::size_t>(rows) * width);
        sqlite3_reset(stmt);
        const int rc = sqlite3_bind_int64(stmt, sqlite3_bind_parameter_count(stmt),
                                          backward ? count_ - endRow : firstRow);
        if (rc != SQLITE_OK) detail::fail(db, rc, sql_);
        int step = SQLITE_ROW;
        for (int r = 0; r < rows && step == SQLITE_ROW; ++r) {
            step = sqlite3_step(stmt);
            if (step == SQLITE_ROW) readRow(stmt, cells);
        }
        if (step == SQLITE_ROW || step == SQLITE_DONE) break;
        const QString message = detail::errorMessage(db, step);
        sqlite3_reset(stmt);
        if (attempt > 0 || !isRetryable(step)) conn_->raise(step, message, sql_);
    }
    sqlite3_reset(stmt);
    cells.resize(static_cast<std::size_t>(rows) * width);
    pages_.hold(firstRow, endRow, width, backward, cells);
}

// Whether the result still has the rows it was counted with, so that rows read from its end are
// those at the same places from its start: true while the database is unchanged since open, and
// after a change (another table written, a row updated) while a new count gives the same number.
bool Query::stillAsOpened() const {
    sqlite3* db = conn_->handle();
    if (dataVersion(db) == openVersion_) return true;
    if (!counter_) return false;
    sqlite3_stmt* stmt = counter_.get();
    sqlite3_reset(stmt);
    const int rc = sqlite3_step(stmt);
    const bool same = rc == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == count_;
    sqlite3_reset(stmt);
    if (same) openVersion_ = dataVersion(db);
    return same;
}

// The held page of row, read first when it is not held (the cache says which pages to read).
const Query::Page& Query::pageOf(int row) const {
    if (const Page* held = pages_.find(row)) return *held;
    if (const Page* read = pages_.fetch(row, [this](int first, int pages) { readPages(first, pages); }))
        return *read;
    throw DatabaseError(SQLITE_INTERNAL, QStringLiteral("%1 行目が読めません").arg(row), sql_);
}

// The value of row and col as held, an edit stored by the grid first; both in range.
const Query::Cell& Query::cellAt(int row, int col) const {
    if (auto edit = edits_.find({row, col}); edit != edits_.end()) return edit->second;
    const Page& page = pageOf(row);
    return page.cells[static_cast<std::size_t>(row - page.first) * columns_.size() +
                      static_cast<std::size_t>(col)];
}

int Query::heldRows() const { return pages_.heldRows(); }

void Query::close() noexcept {
    if (!active_) return;
    active_ = false;
    columns_.clear();
    pages_.clear();
    reader_.reset();
    backReader_.reset();
    counter_.reset();
    edits_.clear();
    core_.clear();
    orderHead_.clear();
    orderColumn_.clear();
    count_ = 0;
    cur_ = 0;
    bof_ = true;
    eof_ = true;
    try {
        notifyLayout();
    } catch (...) {
        // A listener's failure must not escape a closing query.
    }
}

void Query::first() {
    post();
    if (!active_) return;
    cur_ = 0;
    bof_ = true;
    eof_ = count_ == 0;
    notifyCursor();
}

void Query::last() {
    post();
    if (!active_) return;
    cur_ = count_ == 0 ? 0 : count_ - 1;
    eof_ = true;
    bof_ = count_ == 0;
    notifyCursor();
}

void Query::next() {
    post();
    if (!active_) return;
    if (!eof_) {
        // As the classic dataset: moving forward clears bof, and eof is set at the last row.
        bof_ = false;
        if (cur_ + 1 < count_)
            ++cur_;
        else
            eof_ = true;
    }
    notifyCursor();
}

void Query::prior() {
    post();
    if (!active_) return;
    if (!bof_) {
        // As the classic dataset: moving backward clears eof, and bof is set at the first row.
        eof_ = false;
        if (cur_ > 0)
            --cur_;
        else
            bof_ = true;
    }
    notifyCursor();
}

void Query::setRecNo(int row) {
    post();
    if (!active_) return;
    if (count_ == 0) {
        cur_ = 0;
        bof_ = true;
        eof_ = true;
    } else {
        cur_ = std::clamp(row, 0, count_ - 1);
        bof_ = false;
        eof_ = false;
    }
    notifyCursor();
}

const Column& Query::column(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("列番号 %1 が範囲外です (列は %2 個)")
                                .arg(index)
                                .arg(fieldCount()),
                            sql_);
    return columns_[static_cast<std::size_t>(index)];
}

int Query::fieldIndex(const QString& name) const {
    if (std::optional<int> index = findField(name)) return *index;
    throw DatabaseError(SQLITE_ERROR, QStringLiteral("列 %1 がありません").arg(name), sql_);
}

std::optional<int> Query::findField(const QString& name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    }
    return std::nullopt;
}

QString Query::asString(int index) const {
    post();
    if (!active_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせが開いていません"), sql_);
    if (count_ == 0)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせに現在の行がありません"), sql_);
    column(index);
    return cellAt(cur_, index).text;
}

QString Query::asString(const QString& name) const { return asString(fieldIndex(name)); }

std::int32_t Query::asInteger(int index) const {
    const QString text = asString(index);
    return text.isEmpty() ? 0 : sys::toInt(text);
}

std::int32_t Query::asInteger(const QString& name) const { return asInteger(fieldIndex(name)); }

bool Query::isNull(int index) const {
    post();
    if (!active_) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせが開いていません"), sql_);
    if (count_ == 0)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("問い合わせに現在の行がありません"), sql_);
    column(index);
    return cellAt(cur_, index).null;
}

QString Query::valueAt(int row, int col) const {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    return cellAt(row, col).text;
}

bool Query::isNullAt(int row, int col) const {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    return cellAt(row, col).null;
}

namespace {
void notifyAll(const std::vector<std::pair<int, Query::Listener>>& list);
}  // namespace

void Query::setValueAt(int row, int col, const QString& text, bool isNull) {
    column(col);
    if (row < 0 || row >= recordCount())
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("行番号 %1 が範囲外です (行は %2 行)").arg(row).arg(recordCount()),
                            sql_);
    Cell& cell = edits_[{row, col}];
    cell.text = isNull ? QString() : text;
    cell.null = isNull;
    notifyAll(changeListeners_);
}

void Query::setDisplayWidth(int index, int chars) {
    column(index);
    columns_[static_cast<std::size_t>(index)].displayWidth = chars;
}

int Query::displayWidth(int index) const { return column(index).displayWidth; }

int Query::addLayoutListener(Listener l) {
    const int id = nextListenerId_++;
    layoutListeners_.emplace_back(id, std::move(l));
    return id;
}

int Query::addCursorListener(Listener l) {
    const int id = nextListenerId_++;
    cursorListeners_.emplace_back(id, std::move(l));
    return id;
}

int Query::addChangeListener(Listener l) {
    const int id = nextListenerId_++;
    changeListeners_.emplace_back(id, std::move(l));
    return id;
}

int Query::addPostListener(Listener l) {
    const int id = nextListenerId_++;
    postListeners_.emplace_back(id, std::move(l));
    return id;
}

void Query::removeListener(int id) {
    auto byId = [id](const std::pair<int, Listener>& entry) { return entry.first == id; };
    std::erase_if(layoutListeners_, byId);
    std::erase_if(cursorListeners_, byId);
    std::erase_if(postListeners_, byId);
    std::erase_if(changeListeners_, byId);
}

namespace {

// Calls each listener of a copy of list that is still registered in list when its turn comes,
// so that listeners may add or remove listeners while being notified.
void notifyAll(const std::vector<std::pair<int, Query::Listener>>& list) {
    const std::vector<std::pair<int, Query::Listener>> snapshot = list;
    for (const auto& [id, listener] : snapshot) {
        const bool registered = std::any_of(list.begin(), list.end(),
                                            [id = id](const auto& entry) { return entry.first == id; });
        if (registered && listener) listener();
    }
}

}  // namespace

void Query::notifyLayout() { notifyAll(layoutListeners_); }

void Query::post() const {
    if (!postListeners_.empty()) notifyAll(postListeners_);
}

void Query::notifyCursor() { notifyAll(cursorListeners_); }

}  // namespace db
