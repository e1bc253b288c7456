// query_bench [ROWS...]: opens a query over a weather-like table of ROWS rows (100,000 and
// 1,000,000 by default), moves to the last row and reads a grid's visible window of rows, and in
// the same run does the same work directly through the SQLite C API (a count, then the last rows
// in the reversed order). Also times a locate of a middle row and reports the peak resident memory.
#include "bench/best_time.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int kVisibleRows = 30;
const char* const kSelect = "SELECT * FROM w ORDER BY d";

// The peak resident memory of the process so far, in MiB.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Stops the run with SQLite's message when rc is not expected.
void check(sqlite3* db, int rc, int expected) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates table w of rows rows in file: a date key and five columns as a weather log has them.
void fill(const QString& file, int rows) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    check(db, sqlite3_exec(db,
                           "CREATE TABLE w (d TEXT PRIMARY KEY, t1 REAL, t2 REAL, h INTEGER, "
                           "m TEXT, memo TEXT); BEGIN",
                           nullptr, nullptr, nullptr),
          SQLITE_OK);
    sqlite3_stmt* ins = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO w VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr),
          SQLITE_OK);
    for (int i = 0; i < rows; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%09d", i);
        sqlite3_bind_text(ins, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 2, (i % 400) / 10.0 - 5);
        sqlite3_bind_double(ins, 3, (i % 350) / 10.0);
        sqlite3_bind_int(ins, 4, i % 100);
        sqlite3_bind_text(ins, 5, i % 3 ? "晴" : "曇", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 6, "メモ", -1, SQLITE_STATIC);
        check(db, sqlite3_step(ins), SQLITE_DONE);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The grid's visible window at the end read through a Query: open, last, the rows drawn;
// returns the UTF-8 bytes read, to compare with the direct read.
std::size_t throughQuery(db::Query& q) {
    q.setSql(QString::fromUtf8(kSelect));
    q.open();
    q.last();
    std::size_t chars = 0;
    const int from = std::max(0, q.recordCount() - kVisibleRows);
    for (int r = from; r < q.recordCount(); ++r) {
        for (int c = 0; c < q.fieldCount(); ++c) chars += static_cast<std::size_t>(q.valueAt(r, c).toUtf8().size());
    }
    return chars;
}

// The same work directly: the count of the table, then the window as a program written for the
// C API would read it, the last rows in the reversed order (the rows are the same).
std::size_t direct(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT count(*) FROM w", -1, &s, nullptr), SQLITE_OK);
    check(db, sqlite3_step(s), SQLITE_ROW);
    sqlite3_finalize(s);
    check(db, sqlite3_prepare_v2(db, "SELECT * FROM w ORDER BY d DESC LIMIT ?", -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_int(s, 1, kVisibleRows);
    std::size_t chars = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            sqlite3_column_text(s, c);
            chars += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
        }
    }
    sqlite3_finalize(s);
    return chars;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};
    QTemporaryDir tmp;
    QDir::setCurrent(tmp.path());

    std::printf("%-9s %12s %12s %7s %12s %12s %12s\n", "rows", "query ms", "direct ms", "ratio",
                "locate ms", "peak MiB", "before MiB");
    for (int rows : sizes) {
        const QString file = QStringLiteral("bench%1.db").arg(rows);
        fill(file, rows);
        const double before = peakMiB();

        db::Connection conn;
        conn.setDatabase(file);
        conn.open();
        db::Query q(conn);
        std::size_t viaQuery = 0;
        const double queryMs = bench::best([&] { viaQuery = throughQuery(q); });
        const QString middle = QStringLiteral("%1").arg(rows / 2, 9, 10, QLatin1Char('0'));
        const double locateMs = bench::best([&] {
            if (!q.locate(QStringLiteral("d"), middle)) std::exit(1);
        });
        const double peak = peakMiB();

        sqlite3* db = nullptr;
        check(db, sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        std::size_t viaDirect = 0;
        const double directMs = bench::best([&] { viaDirect = direct(db); });
        sqlite3_close(db);
        if (viaQuery != viaDirect) {
            std::fprintf(stderr, "the two reads differ: %zu and %zu characters\n", viaQuery, viaDirect);
            return 1;
        }
        std::printf("%-9d %12.2f %12.2f %7.2f %12.2f %12.1f %12.1f\n", rows, queryMs, directMs,
                    queryMs / directMs, locateMs, peak, before);
    }
    return 0;
}
