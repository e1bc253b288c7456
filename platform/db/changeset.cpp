// The changeset of one action: recording rows through the pre-update hook (the tables have no
// declared primary key, so rows are followed by rowid), encoding them, and applying them whole.
#include "platform/db/changeset.h"

#include "platform/db/connection.h"
#include "platform/db/sqlite_support.h"

// The library is built with the pre-update hook; its header declares the hook only when told so.
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace db {

namespace {

// From this many touched rows of one table on, the rows are read in one pass over the table.
constexpr std::size_t kScanFrom = 2000;

// Encoded values: a tag byte, then 8 bytes of an integer or real, or a 4-byte length and the
// bytes of a text or blob. A row's contents are its values in column order.
enum Tag : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };

void putBytes(QByteArray& out, const void* p, std::size_t n) {
    out.append(static_cast<const char*>(p), static_cast<qsizetype>(n));
}
void put64(QByteArray& out, std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    putBytes(out, b, 8);
}
void put32(QByteArray& out, std::uint32_t v) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    putBytes(out, b, 4);
}
void putChunk(QByteArray& out, const QByteArray& bytes) {
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

void encodeValue(QByteArray& out, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.append(kInteger);
        put64(out, static_cast<std::uint64_t>(sqlite3_value_int64(v)));
        return;
    case SQLITE_FLOAT: {
        out.append(kReal);
        const double d = sqlite3_value_double(v);
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        put64(out, bits);
        return;
    }
    case SQLITE_TEXT: {
        const auto* text = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        out.append(kText);
        put32(out, static_cast<std::uint32_t>(n));
        putBytes(out, text, static_cast<std::size_t>(n));
        return;
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        out.append(kBlob);
        put32(out, static_cast<std::uint32_t>(n));
        if (n > 0) putBytes(out, blob, static_cast<std::size_t>(n));
        return;
    }
    default:
        out.append(kNull);
        return;
    }
}

[[noreturn]] void malformed() {
    throw DatabaseError(SQLITE_CORRUPT, QStringLiteral("元に戻す記録が読めません"), QString());
}

// Reads what the encoders wrote; raises DatabaseError past the end.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}
    bool atEnd() const { return p_ == end_; }
    const char* take(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) malformed();
        const char* at = p_;
        p_ += n;
        return at;
    }
    std::uint64_t u64() {
        const auto* b = reinterpret_cast<const unsigned char*>(take(8));
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
        return v;
    }
    std::uint32_t u32() {
        const auto* b = reinterpret_cast<const unsigned char*>(take(4));
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
        return v;
    }
    char tag() { return *take(1); }
    QByteArray chunk() {
        const std::uint32_t n = u32();
        const char* at = take(n);
        return QByteArray(at, static_cast<qsizetype>(n));
    }

private:
    const char* p_;
    const char* end_;
};

// Binds the values of an encoded row from position first on; raises DatabaseError.
void bindRow(sqlite3* db, sqlite3_stmt* stmt, const QByteArray& row, int first, const QString& sql) {
    Reader r(row);
    int at = first;
    while (!r.atEnd()) {
        int rc = SQLITE_OK;
        switch (r.tag()) {
        case kInteger:
            rc = sqlite3_bind_int64(stmt, at, static_cast<sqlite3_int64>(r.u64()));
            break;
        case kReal: {
            const std::uint64_t bits = r.u64();
            double d;
            std::memcpy(&d, &bits, 8);
            rc = sqlite3_bind_double(stmt, at, d);
            break;
        }
        case kText: {
            const std::uint32_t n = r.u32();
            rc = sqlite3_bind_text(stmt, at, r.take(n), static_cast<int>(n), SQLITE_TRANSIENT);
            break;
        }
        case kBlob: {
            const std::uint32_t n = r.u32();
            rc = sqlite3_bind_blob(stmt, at, r.take(n), static_cast<int>(n), SQLITE_TRANSIENT);
            break;
        }
        case kNull:
            rc = sqlite3_bind_null(stmt, at);
            break;
        default:
            malformed();
        }
        if (rc != SQLITE_OK) detail::fail(db, rc, sql);
        ++at;
    }
}

// Runs a prepared statement to its end; raises DatabaseError.
void runToEnd(Connection& c, sqlite3_stmt* stmt, const QString& sql) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) c.raise(rc, detail::errorMessage(c.handle(), rc), sql);
}

// Reads rows of one table by rowid as encoded contents.
class RowReader {
public:
    RowReader(Connection& c, const QString& table)
        : c_(c),
          table_(detail::quoteIdentifier(table)),
          sql_(QStringLiteral("SELECT * FROM main.%1 WHERE rowid = ?").arg(table_)),
          stmt_(detail::prepareOne(c.requireUsable(sql_), sql_)) {}
    // The contents of the row, or none when there is no such row.
    std::optional<QByteArray> read(std::int64_t rowid) {
        sqlite3_stmt* s = stmt_.get();
        sqlite3_bind_int64(s, 1, rowid);
        const int rc = sqlite3_step(s);
        std::optional<QByteArray> image;
        if (rc == SQLITE_ROW) {
            image.emplace();
            const int n = sqlite3_column_count(s);
            for (int i = 0; i < n; ++i) encodeValue(*image, sqlite3_column_value(s, i));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) c_.raise(rc, detail::errorMessage(c_.handle(), rc), sql_);
        return image;
    }
    // The contents of every row of the table whose rowid wanted holds, read in one pass.
    template <typename Wanted>
    std::unordered_map<std::int64_t, std::optional<QByteArray>> readAll(const Wanted& wanted) {
        const QString sql = QStringLiteral("SELECT rowid, * FROM main.%1").arg(table_);
        StatementHandle all = detail::prepareOne(c_.requireUsable(sql), sql);
        sqlite3_stmt* s = all.get();
        std::unordered_map<std::int64_t, std::optional<QByteArray>> rows;
        rows.reserve(wanted.size());
        const int n = sqlite3_column_count(s);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(s, 0);
            if (!wanted.count(rowid)) continue;
            QByteArray image;
            for (int i = 1; i < n; ++i) encodeValue(image, sqlite3_column_value(s, i));
            rows.emplace(rowid, std::move(image));
        }
        if (rc != SQLITE_DONE) c_.raise(rc, detail::errorMessage(c_.handle(), rc), sql);
        return rows;
    }
    // The table's columns in order.
    QStringList columns() const {
        QStringList names;
        const int n = sqlite3_column_count(stmt_.get());
        for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(stmt_.get(), i));
        return names;
    }

private:
    Connection& c_;
    QString table_;
    QString sql_;
    StatementHandle stmt_;
};

// Raises DatabaseError, saying so, when the table that keeps a step's rows is not there.
void requireKept(Connection& c, const QString& kept) {
    try {
        tableColumns(c, kept);
    } catch (const TransactionLost&) {
        throw;
    } catch (const DatabaseError&) {
        throw DatabaseError(SQLITE_CORRUPT, QStringLiteral("元に戻すために取っておいた表 %1 がありません").arg(kept), QString());
    }
}

}  // namespace

std::int64_t RowChange::number() const {
    const std::optional<QByteArray>& image = before ? before : after;
    if (image && image->size() >= 9 && image->at(0) == kInteger) {
        Reader r(*image);
        r.tag();
        return static_cast<std::int64_t>(r.u64());
    }
    return rowid;
}

ChangesetConflict::ChangesetConflict(std::vector<ChangedRows> rows)
    : DatabaseError(QStringLiteral("ほかの操作で変わった行があるため、書き換えませんでした"),
                    QStringLiteral("一覧を開き直して、いまの内容を確かめてください"), SQLITE_CONSTRAINT,
                    QString(), QString()),
      rows_(std::move(rows)) {}

QStringList Changeset::tableNames() const {
    QStringList names;
    for (const TableChange& t : tables_) names << t.table;
    for (const TableSwap& t : swaps_) names << t.table;
    return names;
}

std::int64_t Changeset::keptBytes() const {
    std::int64_t bytes = 0;
    for (const TableSwap& t : swaps_) bytes += t.keptBytes;
    return bytes;
}

void Changeset::renameKept(Connection& c, std::size_t at, const QString& name) {
    TableSwap& t = swaps_.at(at);
    renameTable(c, t.kept, name);
    t.kept = name;
}

QByteArray Changeset::serialize() const {
    QByteArray out;
    qsizetype size = 8;
    for (const TableChange& t : tables_)
        for (const RowChange& row : t.rows)
            size += 17 + (row.before ? row.before->size() : 0) + (row.after ? row.after->size() : 0);
    std::vector<QByteArray> marks;
    for (const TableSwap& t : swaps_) {
        marks.push_back(TableMarks{t.rows, 0}.encode());
        size += marks.back().size() + 64;
    }
    out.reserve(size + 1024);
    out.append("CHG2", 4);
    put32(out, static_cast<std::uint32_t>(tables_.size()));
    for (const TableChange& t : tables_) {
        putChunk(out, t.table.toUtf8());
        put32(out, static_cast<std::uint32_t>(t.columns.size()));
        for (const QString& column : t.columns) putChunk(out, column.toUtf8());
        put32(out, static_cast<std::uint32_t>(t.rows.size()));
        for (const RowChange& row : t.rows) {
            put64(out, static_cast<std::uint64_t>(row.rowid));
            out.append(static_cast<char>((row.before ? 1 : 0) | (row.after ? 2 : 0)));
            if (row.before) putChunk(out, *row.before);
            if (row.after) putChunk(out, *row.after);
        }
    }
    put32(out, static_cast<std::uint32_t>(swaps_.size()));
    for (std::size_t i = 0; i < swaps_.size(); ++i) {
        const TableSwap& t = swaps_[i];
        putChunk(out, t.table.toUtf8());
        putChunk(out, t.kept.toUtf8());
        put32(out, static_cast<std::uint32_t>(t.columns.size()));
        for (const QString& column : t.columns) putChunk(out, column.toUtf8());
        put64(out, static_cast<std::uint64_t>(t.keptBytes));
        putChunk(out, marks[i]);
    }
    return out;
}

Changeset Changeset::parse(const QByteArray& bytes) {
    Reader r(bytes);
    // CHG1 is the same without the tables replaced whole.
    const char* magic = r.take(4);
    const bool swaps = std::memcmp(magic, "CHG2", 4) == 0;
    if (!swaps && std::memcmp(magic, "CHG1", 4) != 0) malformed();
    std::vector<TableChange> tables(r.u32());
    for (TableChange& t : tables) {
        t.table = QString::fromUtf8(r.chunk());
        const std::uint32_t columns = r.u32();
        for (std::uint32_t i = 0; i < columns; ++i) t.columns << QString::fromUtf8(r.chunk());
        t.rows.resize(r.u32());
        for (RowChange& row : t.rows) {
            row.rowid = static_cast<std::int64_t>(r.u64());
            const char flags = r.tag();
            if (flags & 1) row.before = r.chunk();
            if (flags & 2) row.after = r.chunk();
        }
    }
    std::vector<TableSwap> replaced(swaps ? r.u32() : 0);
    for (TableSwap& t : replaced) {
        t.table = QString::fromUtf8(r.chunk());
        t.kept = QString::fromUtf8(r.chunk());
        const std::uint32_t columns = r.u32();
        for (std::uint32_t i = 0; i < columns; ++i) t.columns << QString::fromUtf8(r.chunk());
        t.keptBytes = static_cast<std::int64_t>(r.u64());
        t.rows = TableMarks::decode(r.chunk());
    }
    if (!r.atEnd()) malformed();
    return Changeset(std::move(tables), std::move(replaced));
}

Changeset Changeset::inverted() const {
    std::vector<TableChange> tables = tables_;
    for (TableChange& t : tables)
        for (RowChange& row : t.rows) std::swap(row.before, row.after);
    return Changeset(std::move(tables), swaps_);
}

void Changeset::apply(Connection& c) {
    std::vector<ChangedRows> conflicts;
    for (const TableChange& t : tables_) {
        ChangedRows changed{t.table, {}};
        std::optional<RowReader> reader;
        try {
            reader.emplace(c, t.table);
        } catch (const TransactionLost&) {
            throw;
        } catch (const DatabaseError&) {
            // The table is gone: every row of it counts as changed.
        }
        const bool sameColumns = reader && reader->columns() == t.columns;
        for (const RowChange& row : t.rows)
            if (!sameColumns || reader->read(row.rowid) != row.before) changed.numbers.push_back(row.number());
        if (!changed.numbers.empty()) conflicts.push_back(std::move(changed));
    }
    // A table replaced whole still holds the rows the step left, and its kept table is there.
    std::vector<std::int64_t> heldBytes;
    for (const TableSwap& t : swaps_) {
        requireKept(c, t.kept);
        ChangedRows changed{t.table, {}};
        std::optional<TableMarks> now;
        try {
            if (tableColumns(c, t.table) == t.columns) now = markRows(c, t.table);
        } catch (const TransactionLost&) {
            throw;
        } catch (const DatabaseError&) {
            // The table is gone: every row of it counts as changed.
        }
        changed.numbers = now ? differingRows(t.rows, now->rows) : differingRows(t.rows, {});
        heldBytes.push_back(now ? now->bytes : 0);
        if (!changed.numbers.empty()) conflicts.push_back(std::move(changed));
    }
    if (!conflicts.empty()) throw ChangesetConflict(std::move(conflicts));

    sqlite3* db = c.requireUsable(QString());
    for (const TableChange& t : tables_) {
        const QString name = detail::quoteIdentifier(t.table);
        QString set, placeholders;
        for (const QString& column : t.columns) {
            if (!set.isEmpty()) set += QStringLiteral(", ");
            set += detail::quoteIdentifier(column) + QStringLiteral(" = ?");
            placeholders += QStringLiteral(", ?");
        }
        QString names;
        for (const QString& column : t.columns) names += QStringLiteral(", ") + detail::quoteIdentifier(column);
        const QString del = QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(name);
        const QString update = QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid = ?").arg(name, set);
        const QString insert =
            QStringLiteral("INSERT INTO main.%1 (rowid%2) VALUES (?%3)").arg(name, names, placeholders);
        const StatementHandle deleting = detail::prepareOne(db, del);
        const StatementHandle updating = detail::prepareOne(db, update);
        const StatementHandle inserting = detail::prepareOne(db, insert);
        // Rows go first, so that a row put back never meets one still to go.
        for (const RowChange& row : t.rows) {
            if (row.after) continue;
            sqlite3_bind_int64(deleting.get(), 1, row.rowid);
            runToEnd(c, deleting.get(), del);
        }
        for (const RowChange& row : t.rows) {
            if (!row.after) continue;
            if (row.before) {
                bindRow(db, updating.get(), *row.after, 1, update);
                sqlite3_bind_int64(updating.get(), static_cast<int>(t.columns.size()) + 1, row.rowid);
                runToEnd(c, updating.get(), update);
            } else {
                sqlite3_bind_int64(inserting.get(), 1, row.rowid);
                bindRow(db, inserting.get(), *row.after, 2, insert);
                runToEnd(c, inserting.get(), insert);
            }
        }
    }
    for (std::size_t i = 0; i < swaps_.size(); ++i) {
        TableSwap& t = swaps_[i];
        swapTables(c, t.table, t.kept);
        t.rows = markRows(c, t.table).rows;
        t.keptBytes = tableBytes(c, t.kept, heldBytes[i]);
    }
}

// What the hook keeps of one table: each touched row's contents before its first change.
struct TableLog {
    std::string name;
    std::unordered_map<std::int64_t, std::optional<QByteArray>> before;
    std::vector<std::int64_t> order;  // rowids in the order first touched
    QString kept;  // the table its rows were set aside in, when they were replaced whole
};

struct ChangeRecorder::Log {
    QStringList ignored;
    std::vector<std::unique_ptr<TableLog>> tables;
    TableLog* last = nullptr;  // the table of the previous change: most changes follow one another

    TableLog* table(const char* name) {
        // Table names are the same whatever their case.
        if (last && sqlite3_stricmp(last->name.c_str(), name) == 0) return last;
        for (auto& t : tables)
            if (sqlite3_stricmp(t->name.c_str(), name) == 0) return last = t.get();
        if (ignored.contains(QString::fromUtf8(name), Qt::CaseInsensitive)) return nullptr;
        tables.push_back(std::make_unique<TableLog>());
        tables.back()->name = name;
        return last = tables.back().get();
    }
};

namespace {

// Notes the first sight of a row: absent (an insert) or with its contents read from the hook.
void noteRow(TableLog& t, sqlite3* db, std::int64_t rowid, bool existed) {
    auto [at, fresh] = t.before.try_emplace(rowid);
    if (!fresh) return;
    t.order.push_back(rowid);
    if (!existed) return;
    QByteArray image;
    const int n = sqlite3_preupdate_count(db);
    for (int i = 0; i < n; ++i) {
        sqlite3_value* v = nullptr;
        if (sqlite3_preupdate_old(db, i, &v) == SQLITE_OK) encodeValue(image, v);
        else image.append(kNull);
    }
    at->second = std::move(image);
}

void preupdate(void* context, sqlite3* db, int op, const char* schema, const char* table, sqlite3_int64 oldRowid,
               sqlite3_int64 newRowid) {
    if (std::strcmp(schema, "main") != 0) return;
    auto* log = static_cast<ChangeRecorder::Log*>(context);
    TableLog* t = log->table(table);
    if (!t || !t->kept.isEmpty()) return;  // ignored, or its rows were set aside whole
    if (op == SQLITE_INSERT) {
        noteRow(*t, db, newRowid, false);
    } else {
        noteRow(*t, db, oldRowid, true);
        if (op == SQLITE_UPDATE && newRowid != oldRowid) noteRow(*t, db, newRowid, false);
    }
}

}  // namespace

ChangeRecorder::ChangeRecorder(Connection& c, QStringList ignoredTables) : c_(c), log_(std::make_unique<Log>()) {
    log_->ignored = std::move(ignoredTables);
    sqlite3_preupdate_hook(c_.requireOpen(QString()), &preupdate, log_.get());
}

ChangeRecorder::~ChangeRecorder() {
    if (c_.handle()) sqlite3_preupdate_hook(c_.handle(), nullptr, nullptr);
}

bool ChangeRecorder::setAside(const QString& table, const QString& kept) {
    const QByteArray name = table.toUtf8();
    TableLog* t = log_->table(name.constData());
    if (!t || !t->order.empty() || !t->kept.isEmpty()) return false;
    if (!setTableAside(c_, table, kept)) return false;
    t->kept = kept;
    return true;
}

Changeset ChangeRecorder::changes() {
    std::vector<TableChange> tables;
    std::vector<TableSwap> swaps;
    for (const auto& t : log_->tables) {
        if (!t->kept.isEmpty()) {
            // Replaced whole: the rows before are in the kept table (which a rollback to a
            // savepoint could have taken away: then the step cannot be told and is refused).
            TableSwap swap;
            swap.table = QString::fromUtf8(t->name.c_str());
            swap.kept = t->kept;
            requireKept(c_, swap.kept);
            swap.columns = tableColumns(c_, swap.table);
            // One pass over the rows stored costs less than following each as it is stored.
            TableMarks marks = markRows(c_, swap.table);
            // The kept rows are not read again: they take about what as many rows take now.
            const std::int64_t perRow = marks.rows.empty() ? 0 : marks.bytes / static_cast<std::int64_t>(marks.rows.size());
            swap.keptBytes = lastRowid(c_, swap.kept) * perRow;
            swap.rows = std::move(marks.rows);
            swaps.push_back(std::move(swap));
            continue;
        }
        TableChange change;
        change.table = QString::fromUtf8(t->name.c_str());
        RowReader reader(c_, change.table);
        change.columns = reader.columns();
        auto keep = [&](std::int64_t rowid, std::optional<QByteArray> after) {
            std::optional<QByteArray>& before = t->before.at(rowid);
            if (before != after) change.rows.push_back(RowChange{rowid, std::move(before), std::move(after)});
        };
        if (t->order.size() < kScanFrom) {
            for (std::int64_t rowid : t->order) keep(rowid, reader.read(rowid));
        } else {
            // Most of a long table touched (a CSV read): one pass over it costs less than a look-up
            // a row; the rows found are put back in the order first touched.
            std::unordered_map<std::int64_t, std::optional<QByteArray>> now = reader.readAll(t->before);
            for (std::int64_t rowid : t->order) {
                auto found = now.find(rowid);
                keep(rowid, found == now.end() ? std::nullopt : std::move(found->second));
            }
        }
        if (!change.rows.empty()) tables.push_back(std::move(change));
    }
    return Changeset(std::move(tables), std::move(swaps));
}

}  // namespace db
