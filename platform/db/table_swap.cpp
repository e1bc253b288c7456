// Tables set aside whole by renaming (the indexes stay with the records table), and the marks of
// their rows: one pass over a table gives each row's number and a hash of its values.
#include "platform/db/table_swap.h"

#include "platform/db/connection.h"
#include "platform/db/sqlite_support.h"
#include "platform/db/statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

[[noreturn]] void malformed() {
    throw DatabaseError(SQLITE_CORRUPT, QStringLiteral("元に戻す記録が読めません"), QString());
}

// A hash of the values of one row, fed word by word; the type and length of each value go in too,
// so that values that only move between columns hash differently.
class RowHash {
public:
    void add(std::uint64_t word) {
        h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    void addBytes(const void* data, std::size_t n) {
        add(n);
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            add(word);
        }
        std::uint64_t tail = 0;
        if (n > 0) std::memcpy(&tail, p, n);  // an empty blob has no bytes at all
        add(tail);
    }
    std::uint32_t value() const { return static_cast<std::uint32_t>(h_ ^ (h_ >> 32)); }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

void putVarint(QByteArray& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.append(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.append(static_cast<char>(v));
}
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }
// Differences wrap around rather than overflow: any two 64-bit values have one.
std::int64_t minus(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t plus(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The statement that made table, as the database keeps it; raises DatabaseError when there is no
// such table.
QString createStatement(Connection& c, const QString& table) {
    Statement q = c.prepare(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.bind(1, Value::of(table));
    if (!q.next()) throw DatabaseError(SQLITE_ERROR, QStringLiteral("テーブル %1 がありません").arg(table), QString());
    const QString sql = QString::fromUtf8(q.text(0).data(), static_cast<qsizetype>(q.text(0).size()));
    q.next();
    return sql;
}

// The indexes made on a table (not those its constraints make): names and statements, read once.
struct Indexes {
    QStringList names;
    QStringList statements;
};

Indexes indexesOf(Connection& c, const QString& table) {
    Statement q = c.prepare(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' "
                                           "AND sql IS NOT NULL AND tbl_name = ? COLLATE NOCASE"));
    q.bind(1, Value::of(table));
    Indexes out;
    auto text = [&q](int col) { return QString::fromUtf8(q.text(col).data(), static_cast<qsizetype>(q.text(col).size())); };
    while (q.next()) {
        out.names << text(0);
        out.statements << text(1);
    }
    return out;
}

void dropIndexes(Connection& c, const QStringList& names) {
    for (const QString& name : names) c.execute(QStringLiteral("DROP INDEX main.%1").arg(detail::quoteIdentifier(name)));
}

void createIndexes(Connection& c, const QStringList& statements) {
    for (const QString& sql : statements) c.execute(sql);
}

// Whether renaming a table could change anything but the table: views and triggers name tables
// by their names, and a reference to a renamed table follows it.
bool renameStaysWithTheTable(Connection& c) {
    Statement q = c.prepare(QStringLiteral(
        "SELECT count(*) FROM main.sqlite_master WHERE type IN ('view', 'trigger') "
        "OR (type = 'table' AND sql LIKE '%references%')"));
    const bool none = q.next() && q.integer(0) == 0;
    q.next();
    return none;
}

// The mark of the row rowid whose column values are values[0..count); adds the bytes of its values
// to bytes. A whole number held as a real marks as the whole number.
RowMark markRow(std::int64_t rowid, sqlite3_value* const* values, int count, std::int64_t& bytes) {
    RowMark m{rowid, rowid, 0};
    RowHash h;
    for (int i = 0; i < count; ++i) {
        sqlite3_value* v = values[i];
        int type = sqlite3_value_type(v);
        std::uint64_t word = 0;
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
                type = SQLITE_INTEGER;
                word = static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
            } else {
                std::memcpy(&word, &d, 8);
            }
        } else if (type == SQLITE_INTEGER) {
            word = static_cast<std::uint64_t>(sqlite3_value_int64(v));
        }
        if (i == 0 && type == SQLITE_INTEGER) m.number = static_cast<std::int64_t>(word);
        h.add(static_cast<std::uint64_t>(type));
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            h.add(word);
            bytes += 8;
        } else if (type != SQLITE_NULL) {
            const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            h.addBytes(data, static_cast<std::size_t>(size));
            bytes += size;
        }
    }
    m.hash = h.value();
    return m;
}

}  // namespace

QByteArray TableMarks::encode() const {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(rows.size()) * 7 + 16);
    putVarint(out, rows.size());
    std::int64_t rowid = 0, number = 0;
    for (const RowMark& m : rows) {
        putVarint(out, zigzag(minus(m.rowid, rowid)));
        putVarint(out, zigzag(minus(m.number, number)));
        rowid = m.rowid;
        number = m.number;
        const char hash[4] = {static_cast<char>(m.hash), static_cast<char>(m.hash >> 8), static_cast<char>(m.hash >> 16),
                              static_cast<char>(m.hash >> 24)};
        out.append(hash, 4);
    }
    return out;
}

std::vector<RowMark> TableMarks::decode(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    auto varint = [&] {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p == end) malformed();
            const unsigned char b = *p++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        malformed();
    };
    const std::uint64_t count = varint();
    if (count > static_cast<std::uint64_t>(bytes.size())) malformed();
    std::vector<RowMark> rows(count);
    std::int64_t rowid = 0, number = 0;
    for (RowMark& m : rows) {
        rowid = plus(rowid, unzigzag(varint()));
        number = plus(number, unzigzag(varint()));
        if (end - p < 4) malformed();
        m = RowMark{rowid, number,
                    static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24};
        p += 4;
    }
    if (p != end) malformed();
    return rows;
}

TableMarks markRows(Connection& c, const QString& table) {
    const QString sql = QStringLiteral("SELECT rowid, * FROM main.%1 ORDER BY rowid").arg(detail::quoteIdentifier(table));
    const StatementHandle all = detail::prepareOne(c.requireUsable(sql), sql);
    sqlite3_stmt* s = all.get();
    const int n = sqlite3_column_count(s);
    TableMarks marks;
    int rc;
    // Each value is taken once and read through its own accessors, which do not lock the
    // connection again: the pass costs little more than the reading.
    std::vector<sqlite3_value*> values(static_cast<std::size_t>(std::max(n - 1, 0)));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 1; i < n; ++i) values[static_cast<std::size_t>(i - 1)] = sqlite3_column_value(s, i);
        marks.rows.push_back(markRow(sqlite3_column_int64(s, 0), values.data(), n - 1, marks.bytes));
    }
    if (rc != SQLITE_DONE) c.raise(rc, detail::errorMessage(c.handle(), rc), sql);
    return marks;
}

std::vector<std::int64_t> differingRows(const std::vector<RowMark>& was, const std::vector<RowMark>& now) {
    std::vector<std::int64_t> numbers;
    auto a = was.begin(), b = now.begin();
    while (a != was.end() || b != now.end()) {
        if (b == now.end() || (a != was.end() && a->rowid < b->rowid)) {
            numbers.push_back((a++)->number);
        } else if (a == was.end() || b->rowid < a->rowid) {
            numbers.push_back((b++)->number);
        } else {
            if (a->hash != b->hash || a->number != b->number) numbers.push_back(b->number);
            ++a;
            ++b;
        }
    }
    return numbers;
}

QStringList tableColumns(Connection& c, const QString& table) {
    const QString sql = QStringLiteral("SELECT * FROM main.%1").arg(detail::quoteIdentifier(table));
    const StatementHandle s = detail::prepareOne(c.requireUsable(sql), sql);
    QStringList names;
    const int n = sqlite3_column_count(s.get());
    for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(s.get(), i));
    return names;
}

bool setTableAside(Connection& c, const QString& table, const QString& kept) {
    const QString mark = QStringLiteral("sqdb_set_aside");
    c.savepoint(mark);
    try {
        if (!renameStaysWithTheTable(c)) {
            c.release(mark);
            return false;
        }
        const QString create = createStatement(c, table);
        const Indexes indexes = indexesOf(c, table);
        dropIndexes(c, indexes.names);
        renameTable(c, table, kept);
        c.execute(create);
        createIndexes(c, indexes.statements);
        c.release(mark);
        return true;
    } catch (const TransactionLost&) {
        throw;
    } catch (const DatabaseError&) {
        c.rollbackTo(mark);
        return false;
    }
}

void swapTables(Connection& c, const QString& table, const QString& kept) {
    // The records table keeps its definition as written (a renamed table's definition would be
    // rewritten with the new name quoted): it is made again and the kept rows copied into it.
    const QString create = createStatement(c, table);
    const Indexes indexes = indexesOf(c, table);
    dropIndexes(c, indexes.names);
    const QString passing = kept + QStringLiteral("_SWAP");
    renameTable(c, table, passing);
    c.execute(create);
    QString columns;
    for (const QString& column : tableColumns(c, kept)) columns += QStringLiteral(", ") + detail::quoteIdentifier(column);
    c.execute(QStringLiteral("INSERT INTO main.%1 (rowid%3) SELECT rowid%3 FROM main.%2")
                  .arg(detail::quoteIdentifier(table), detail::quoteIdentifier(kept), columns));
    c.execute(QStringLiteral("DROP TABLE main.%1").arg(detail::quoteIdentifier(kept)));
    renameTable(c, passing, kept);
    createIndexes(c, indexes.statements);
}

void renameTable(Connection& c, const QString& from, const QString& to) {
    c.execute(QStringLiteral("ALTER TABLE main.%1 RENAME TO %2")
                  .arg(detail::quoteIdentifier(from), detail::quoteIdentifier(to)));
}

std::int64_t lastRowid(Connection& c, const QString& table) {
    Statement q = c.prepare(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM main.%1").arg(detail::quoteIdentifier(table)));
    const std::int64_t last = q.next() ? q.integer(0) : 0;
    q.next();
    return std::max<std::int64_t>(last, 0);
}

std::int64_t tableBytes(Connection& c, const QString& table, std::int64_t fallback) {
    try {
        Statement q = c.prepare(QStringLiteral("SELECT pgsize FROM dbstat('main', 1) WHERE name = ?"));
        q.bind(1, Value::of(table));
        const std::int64_t bytes = q.next() ? q.integer(0) : fallback;
        q.next();
        return bytes;
    } catch (const TransactionLost&) {
        throw;
    } catch (const DatabaseError&) {
        return fallback;  // built without the page statistics
    }
}

}  // namespace db
