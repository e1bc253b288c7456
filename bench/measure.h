// What the registration and start-up benchmarks share: timed runs with their median and best,
// statements run through the SQLite C API with their rows read as texts, and running the
// benchmark itself again as a child process for a measure that needs a fresh process.
#pragma once

#include "bench/program_run.h"

#include <QApplication>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Rows = std::vector<std::vector<std::string>>;

// The wall times of `runs` runs of f (given the run's index) in milliseconds, sorted.
inline std::vector<double> times(int runs, const std::function<void(int)>& f) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f(i);
        const auto t1 = std::chrono::steady_clock::now();
        out.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline double median(const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }

// Milliseconds since t0.
inline double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs sql to its end with the texts bound to ?1, ?2, ...; returns every row, each column as
// text (NULL as the empty text).
inline Rows rows(sqlite3* db, const std::string& sql, const std::vector<std::string>& binds = {}) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db);
    for (std::size_t i = 0; i < binds.size(); ++i)
        check(sqlite3_bind_text(st, int(i + 1), binds[i].c_str(), -1, SQLITE_TRANSIENT), db);
    Rows out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        out.push_back(std::move(row));
    }
    check(rc, db);
    sqlite3_finalize(st);
    return out;
}

// What a grid over `from` (a table and its WHERE) shows on its first screen when it opens on its
// last row: the count, and the last `screen` rows in order, read with the order reversed
// (`reversed`: the grid's ORDER BY list, descending).
inline Rows lastScreen(sqlite3* db, const std::string& from, const std::string& reversed,
                       const std::vector<std::string>& binds = {}, int screen = 30) {
    const Rows count = rows(db, "select count(*) from " + from, binds);
    if (count.empty() || count[0][0] == "0") return {};
    Rows last = rows(db, "select * from " + from + " order by " + reversed + " limit " + std::to_string(screen), binds);
    std::reverse(last.begin(), last.end());
    return last;
}

// What a grid over `from` shows when it opens on its first row: the count and the first `screen`
// rows in the order `order`.
inline Rows firstScreen(sqlite3* db, const std::string& from, const std::string& order,
                        const std::vector<std::string>& binds = {}, int screen = 30) {
    rows(db, "select count(*) from " + from, binds);
    return rows(db, "select * from " + from + " order by " + order + " limit " + std::to_string(screen), binds);
}

inline void report(const char* what, const std::vector<double>& t) {
    std::printf("  %-52s median %9.2f ms   best %9.2f ms\n", what, median(t), t.front());
}

// Prints ours and the direct statements' times and the ratio of their medians, marking a missed
// target (the ratio within 3x; our median within targetMs when targetMs > 0).
inline void compare(const char* ours, const std::vector<double>& a, const char* theirs, const std::vector<double>& b,
                    double targetMs) {
    report(ours, a);
    report(theirs, b);
    const double ratio = median(a) / median(b);
    std::printf("  ratio of medians %.2f (target <= 3)%s", ratio, ratio <= 3 ? "" : "  MISSED");
    if (targetMs > 0)
        std::printf("; median target <= %.0f ms%s", targetMs, median(a) <= targetMs ? "" : "  MISSED");
    std::printf("\n");
}

// Prints each statement that took 1 ms or more, with its time, to stderr.
inline int traceSlow(unsigned, void*, void* stmt, void* ns) {
    const double ms = double(*static_cast<sqlite3_int64*>(ns)) / 1e6;
    if (ms >= 1) std::fprintf(stderr, "  %8.1f ms  %s\n", ms, sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

inline int traceConnection(sqlite3* db, char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, traceSlow, nullptr);
    return SQLITE_OK;
}

// With BENCH_TRACE set in the environment, every connection opened from now on prints its
// statements that take 1 ms or more to stderr (to find where the time goes; the times measured
// then include the printing). True when it is set.
inline bool traceIfAsked() {
    if (!std::getenv("BENCH_TRACE")) return false;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    return true;
}

// The peak resident set of this process so far, in kilobytes (VmHWM), or -1.
inline long peakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The CPU time this process has used so far (user and system), in seconds.
inline double cpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs this benchmark again (argv0) with the arguments and returns what it printed on its
// standard output; ends the benchmark when the child fails.
inline std::string child(const std::string& argv0, const std::vector<std::string>& args) {
    std::string cmd = "'" + argv0 + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        std::fprintf(stderr, "cannot run %s\n", cmd.c_str());
        std::exit(1);
    }
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) {
        std::fprintf(stderr, "failed: %s\n%s", cmd.c_str(), out.c_str());
        std::exit(1);
    }
    return out;
}


// The main of a registration benchmark: with no argument it runs itself at 100,000 and then at
// 1,000,000 rows, each in its own process; with ROWS it starts the program (Run, a ProgramRun)
// offscreen and gives measure the size and the number of runs (fewer at the larger size).
template <typename Run>
int registrationMain(int argc, char** argv, const char* program, const std::function<int(Run&, int, int)>& measure) {
    if (argc < 2) {
        for (const char* size : {"100000", "1000000"}) std::fputs(child(argv[0], {size}).c_str(), stdout);
        return 0;
    }
    const int rows = std::atoi(argv[1]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Run run;
    if (!run.start()) {
        std::fprintf(stderr, "%s did not start\n", program);
        return 1;
    }
    return measure(run, rows, rows > 100000 ? 11 : 21);
}


// Closes the program's connection, then runs f on SQDB.DB opened through the C API.
template <typename Run>
void directly(Run& run, const std::function<void(sqlite3*)>& f) {
    run.dm->csq.close();
    sqlite3* db = nullptr;
    check(sqlite3_open("SQDB.DB", &db), db);
    f(db);
    sqlite3_close(db);
}

}  // namespace bench
