// startup_bench [mirta|bolk|sollux ...]: each program's start-up to the first keystroke on a
// database with 1,000,000 rows in every table of the program (1,000,000 accounts too): from
// creating the main form and the data module until the window is active with the focus in its
// first field and the start-up done (also from the moment the process was launched, which adds
// the loading of the libraries and Qt's own start), then one key accepted there (Down). The first start on the
// database builds the indexes the start-up makes and is shown apart; the later starts each run in
// a fresh child process. In the same run, the same reads issued directly through the SQLite C API
// in fresh processes (open, the tables' existence, each grid's count and first screen, what the
// start shows). Then the peak resident set of a process starting the program on that database
// and on an empty one (the catalog and the example rows). Then the start-up backup of that
// database while a row is stored every 0.5 s through the program's connection: how long until it
// is made, how long a key waits at most, and the CPU it costs, beside the same typing without it
// and a plain copy of the file through the C API. The generated databases are kept in
// /tmp/bench-db/ and copied to a temporary folder before each program's measures.
#include "bench/measure.h"
#include "bench/program_run.h"
#include "framework/backup_store.h"
#include "bolk/bolk_form.h"
#include "mirta/mirta_form.h"
#include "sollux/sollux_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kLaterStarts = 5;
const char* const kCache = "/tmp/bench-db";
// Raised whenever the generated contents change, so that an older cached file is not used.
const char* const kVersion = "v1";

// The fill of every table of a program: one INSERT ... SELECT over n(i), i from 1 to kRows.
struct ProgramSql {
    std::vector<const char*> tables;
    std::vector<const char*> fills;
};

// Dates a few a day up to 2022/10/31, months ten thousand rows apart, accounts 1 to 5 (the
// 1000000 in them is kRows).
static_assert(kRows == 1000000);
#define DAY(per) "strftime('%Y/%m/%d', '2022-10-31', '-' || ((1000000 - i) / " #per ") || ' days')"
#define MONTH_BACK "strftime('%Y/%m', '2022-10-01', '-' || ((1000000 - i) / 10000) || ' months')"
#define MONTH_ON "strftime('%Y/%m', '2022-10-01', '+' || (i / 10000) || ' months')"

const ProgramSql kMirta = {
    {"AUYDD", "AUYMM", "AUYYS", "AUYKZL", "AUYFP", "AUYFT"},
    {
        "insert into AUYDD (CNT, KID, DT, UG, NG, HG, ZG, USG, UYR, TYO) select i, i % 5 + 1, " DAY(500) ", "
        "i % 50 - 10, case when i % 97 = 0 then 1000 end, case when i % 89 = 0 then 500 end, 10000 + i % 1000, "
        "i % 300, i % 7, 'ﾒﾓ' || i from n",
        "insert into AUYMM (CNT, KID, MM, UMG, NG, HG, ZG, UR, TYO) select i, i % 5 + 1, " MONTH_BACK ", i % 500, "
        "case when i % 7 = 0 then 1000 end, null, 10000 + i % 1000, i % 9, 'ﾒﾓ' || i from n",
        "insert into AUYYS (CNT, KID, MM, YUR, YUG, HG, ZG, TYO) select i, i % 5 + 1, " MONTH_ON ", 10, i % 700, "
        "0, 10000 + i % 1000, 'ﾒﾓ' || i from n",
        "insert into AUYKZL (KID, KNAM, BNAM, LVR, SVNAM, MTNO, MTID, PASS, NKBK, NKST, KZSY, KZNO, TYO) select i, "
        "'ｺｳｻﾞ' || i, 'WMT', '400', 'Server' || (i % 10), 'MT4', 'ID' || i, 'pw' || i, '銀行名', '支店名', '普通', "
        "printf('%07d', i), 'ﾒﾓ' from n",
        "insert into AUYFP (CNT, KID, MM, TYO) select i, i % 5 + 1, " MONTH_BACK ", 'ﾒﾓ' || i from n",
        "insert into AUYFT (CNT, KID, MM, TYO) select i, i % 5 + 1, " MONTH_BACK ", 'ﾒﾓ' || i from n",
    }};

const ProgramSql kBolk = {
    {"AKZDTY", "AKZLST", "AKZGIO", "LKSZ"},
    {
        "insert into AKZDTY (CNT, KID, DT, KB, HG, UG, ZG, TYO) select i, i % 5 + 1, " DAY(500) ", "
        "case when i % 3 = 0 then 12 else 3 end, case when i % 3 = 0 then i % 97 end, "
        "case when i % 3 <> 0 then i % 89 end, i, '摘要 ' || i from n",
        "insert into AKZLST (KID, SD, SYU, KNAM, TNO, KZNO, BKO) select i, i % 10 + 1, '普通', 'ｺｳｻﾞ' || i, "
        "printf('%03d', i % 1000), printf('%07d', i), null from n",
        "insert into AKZGIO (CNT, DT, SG, NG, ZG, TYO) select i, " DAY(200) ", case when i % 3 = 0 then i % 97 end, "
        "case when i % 3 <> 0 then i % 89 end, i, '摘要 ' || i from n",
        "insert into LKSZ (SD, KID, KNAM, TDT, ZG, TYO, SDT) select i % 10 + 1, i, 'ｺｳｻﾞ' || i, " DAY(500) ", i, "
        "'摘要 ' || i, '2022/10/31' from n",
    }};

const ProgramSql kSollux = {
    {"ATNKI", "ATNHD"},
    {
        "insert into ATNKI (CNT, DT, TNAM, ASON, ASIT, SLON, SHON, ATEN, HTEN, YTEN, TYO) select i, " DAY(400) ", "
        "'ﾄｳｷｮｳ', printf('%02d.%d', 10 + i % 20, i % 10), 40 + i % 50, i % 20 - 5, i % 30 + 5, '晴', '曇', '雨', "
        "'北東の風 ' || i from n",
        "insert into ATNHD (CNT, TNAM, IDO, KDO, DT, NDHH, NDMM, NDSS, NDZS, NIHH, NIMM, NISS, NIZS, NTHH, NTMM, "
        "NTSS, NTZS, NTZSS, NDS, NIS, NTS, TYO) select i, 'ﾄｳｷｮｳ', '35.68123', '139.76712', " DAY(400) ", 5, "
        "58, 17, 47, 17, 49, 53, -86, 11, 52, 36, -133, 0, 21497, 64253, 42756, 'ﾒﾓ' || i from n",
    }};

// What differs between the programs here: the form and data module, the fill, the first field,
// and the reads the start-up issues through the C API.
template <typename F, typename D>
struct Program {
    using Form = F;
    using Dm = D;
};
struct Mirta : Program<mirta::TMirtaF, mirta::Tdm> {
    static const ProgramSql& sql() { return kMirta; }
    static ui::Edit* firstField(Form& f) { return f.k01idE; }
    static QString marker() { return QStringLiteral("k01idE"); }
    static const char* typedRow() { return "insert into AUYDD (CNT, KID, DT, TYO) values (%1, 1, '2022/11/01', 'ﾒﾓ')"; }
    static void reads(sqlite3* db) {
        bench::firstScreen(db, "AUYKZL", "KID");
        const std::string kid = bench::rows(db, "select KID, KNAM from AUYKZL order by KID limit 1")[0][0];
        bench::lastScreen(db, "AUYDD where KID = ?1", "CNT desc", {kid});
        const bench::Rows months = bench::lastScreen(db, "AUYMM where KID = ?1", "CNT desc", {kid});
        const std::string month = months.empty() ? "2022/10" : months.back()[2];
        bench::rows(db, "select ZG from AUYMM where KID = ?1 and MM = ?2 order by CNT limit 1", {kid, month});
    }
};
struct Bolk : Program<bolk::TBolkF, bolk::Tdm> {
    static const ProgramSql& sql() { return kBolk; }
    static ui::Edit* firstField(Form& f) { return f.d12dtE; }
    static QString marker() { return QStringLiteral("d12dtE"); }
    static const char* typedRow() { return "insert into AKZGIO (CNT, DT, SG, ZG, TYO) values (%1, '2022/11/01', 1, 1, 'ﾒﾓ')"; }
    static void reads(sqlite3* db) {
        const bench::Rows accounts = bench::firstScreen(db, "AKZLST", "KID");
        bench::lastScreen(db, "AKZDTY where KID = ?1", "CNT desc", {accounts.at(0).at(0)});
        bench::lastScreen(db, "AKZGIO", "CNT desc");
    }
};
struct Sollux : Program<sollux::TSolluxF, sollux::Tdm> {
    static const ProgramSql& sql() { return kSollux; }
    static ui::Edit* firstField(Form& f) { return f.b12dtE; }
    static QString marker() { return QStringLiteral("b12dtE"); }
    static const char* typedRow() { return "insert into ATNKI (CNT, DT, TNAM) values (%1, '2022/11/01', 'ﾄｳｷｮｳ')"; }
    static void reads(sqlite3* db) {
        bench::lastScreen(db, "ATNKI", "CNT desc");
        bench::lastScreen(db, "ATNHD", "CNT desc");
    }
};

void exec(sqlite3* db, const std::string& sql) { bench::check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db); }

// Drops every index made by a statement (the program's start-up makes them again).
void dropIndexes(sqlite3* db) {
    for (const auto& r : bench::rows(db, "select name from sqlite_master where type = 'index' and sql is not null"))
        exec(db, "drop index \"" + r[0] + "\"");
}

// Child: starts the program once on a new database with the shipped catalog in a temporary
// folder (its tables and example rows), keeps that without the indexes as the empty database,
// then fills every table with kRows rows and keeps that as the full one.
template <typename P>
int generate(const std::string& full, const std::string& empty) {
    {
        bench::ProgramRun<typename P::Form, typename P::Dm> run;
        if (!run.start()) {
            std::fprintf(stderr, "the program did not start on a new database\n");
            return 1;
        }
        run.form.reset();
        run.dm.reset();
        sqlite3* db = nullptr;
        bench::check(sqlite3_open("SQDB.DB", &db), db);
        dropIndexes(db);
        sqlite3_close(db);
        QFile::remove(QString::fromStdString(empty));
        if (!QFile::copy(QStringLiteral("SQDB.DB"), QString::fromStdString(empty))) return 1;
        bench::check(sqlite3_open("SQDB.DB", &db), db);
        exec(db, "begin");
        const ProgramSql& sql = P::sql();
        for (std::size_t t = 0; t < sql.tables.size(); ++t) {
            exec(db, std::string("delete from ") + sql.tables[t]);
            exec(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                         std::to_string(kRows) + ") " + sql.fills[t]);
        }
        exec(db, "commit");
        sqlite3_close(db);
        QFile::remove(QString::fromStdString(full));
        if (!QFile::copy(QStringLiteral("SQDB.DB"), QString::fromStdString(full))) return 1;
    }
    return 0;
}

// Child: the start-up in the current folder; prints the milliseconds to the first field, those
// of the first key, and the peak resident set in kilobytes.
template <typename P>
int start() {
    bench::SilentDialogs dialogs;
    ui::setDialogs(&dialogs);
    const bool traced = bench::traceIfAsked();
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<typename P::Dm> dm;
    std::optional<typename P::Form> form;
    form.emplace();
    dm.emplace();
    form->attach(*dm);
    QWidget* window = form->window().widget()->window();
    window->show();
    window->activateWindow();
    const auto deadline = t0 + std::chrono::seconds(60);
    ui::Edit* first = P::firstField(*form);
    while (!(window->isActiveWindow() && QApplication::focusWidget() == first->widget() &&
             first->text() != P::marker()) &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    const double startMs = bench::since(t0);
    // From the moment the parent launched this process (its steady clock is the system's).
    double launchMs = 0;
    if (const char* launched = std::getenv("BENCH_LAUNCHED_NS")) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        launchMs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - std::atoll(launched)) / 1e6;
    }
    if (QApplication::focusWidget() != first->widget()) {
        std::fprintf(stderr, "the first field did not get the focus\n");
        return 1;
    }
    if (traced) std::fprintf(stderr, "the first key:\n");
    const auto t1 = std::chrono::steady_clock::now();
    QTest::keyClick(first->widget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    const double keyMs = bench::since(t1);
    // Down steps the field (an account on a one-account list stays on it): the focus stays.
    if (QApplication::focusWidget() != first->widget()) {
        std::fprintf(stderr, "the first key moved the focus\n");
        return 1;
    }
    std::printf("%.3f %.3f %ld %.3f\n", startMs, keyMs, bench::peakKb(), launchMs);
    return 0;
}

// Child: the program started in the current folder while the user stores a row every 0.5 s
// through the program's connection, with the start-up backup (taken at once) or without it. With
// it, the run lasts until the backup is made or two minutes have passed; without it, seconds
// long. A 10 ms timer measures how late the event loop handles it: how long a key typed then
// would wait. Prints the seconds run (negative when no backup was made), the longest wait in
// milliseconds, the CPU seconds of the process, the rows stored, the waits beyond 50 ms and the
// most the main thread worked between two beats (milliseconds of its CPU time).
template <typename P>
int typing(bool backup, double seconds) {
    bench::SilentDialogs dialogs;
    ui::setDialogs(&dialogs);
    framework::StartupBackup::setDelay(backup ? std::optional(std::chrono::milliseconds(0)) : std::nullopt);
    std::optional<typename P::Dm> dm;
    std::optional<typename P::Form> form;
    form.emplace();
    dm.emplace();
    form->attach(*dm);
    if (!testsupport::showActive(form->window().widget())) return 1;
    const framework::BackupStore store(QDir::current().filePath(QStringLiteral("SQDB.DB")));
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    double worst = 0;
    int late = 0;  // beats more than 50 ms late
    auto last = t0;
    // The main thread's own CPU time between two beats: the work a key waited behind, without
    // the time other processes of a busy machine took the processor.
    const auto threadMs = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double worstWork = 0;
    double lastWork = threadMs();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        const double wait = std::chrono::duration<double, std::milli>(now - last).count() - 10;
        worst = std::max(worst, wait);
        if (wait > 50) ++late;
        const double work = threadMs();
        worstWork = std::max(worstWork, work - lastWork);
        lastWork = work;
        last = now;
    });
    beat.start(10);
    int stored = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        ++stored;
        dm->csq.execute(QString::fromUtf8(P::typedRow()).arg(10000000 + stored));
    });
    typist.start(500);
    bool made = false;
    const double limit = backup ? 120 : seconds;
    while (!made && bench::since(t0) < limit * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (backup) made = !store.list().empty();
    }
    const double ran = bench::since(t0) / 1000;
    std::printf("%.3f %.3f %.3f %d %d %.3f\n", backup && !made ? -ran : ran, worst, bench::cpuSeconds() - cpu0, stored, late,
                worstWork);
    return 0;
}

// Child: one copy of SQDB.DB into a file through the C API's online backup in one step; prints
// its seconds.
int plainCopy() {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* src = nullptr;
    sqlite3* dest = nullptr;
    bench::check(sqlite3_open("SQDB.DB", &src), src);
    bench::check(sqlite3_open("copy.DB", &dest), dest);
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (b == nullptr) return 1;
    while (sqlite3_backup_step(b, -1) != SQLITE_DONE) {
    }
    bench::check(sqlite3_backup_finish(b), dest);
    sqlite3_close(dest);
    sqlite3_close(src);
    std::printf("%.3f\n", bench::since(t0) / 1000);
    return 0;
}

// Child: the same reads through the C API; prints their milliseconds and the peak resident set.
template <typename P>
int direct() {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bench::check(sqlite3_open("SQDB.DB", &db), db);
    for (const char* table : P::sql().tables) {
        bench::rows(db, "select COUNT(*) as CNT from sqlite_master where type = 'table' and name = ?1", {table});
        bench::rows(db, std::string("select * from ") + table + " limit 1");
    }
    P::reads(db);
    sqlite3_close(db);
    std::printf("%.3f 0 %ld\n", bench::since(t0), bench::peakKb());
    return 0;
}

struct Measure {
    double ms = 0;
    double keyMs = 0;
    long peakKb = 0;
    double launchMs = 0;  // from the launch of the process to the focus in the first field
};

Measure measure(const std::string& argv0, const std::string& mode, const std::string& program, const QString& dir) {
    const auto launched = std::chrono::steady_clock::now().time_since_epoch();
    qputenv("BENCH_LAUNCHED_NS",
            QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(launched).count())));
    std::istringstream in(bench::child(argv0, {mode, program, dir.toStdString()}));
    Measure m;
    in >> m.ms >> m.keyMs >> m.peakKb >> m.launchMs;
    return m;
}

// A folder of its own holding a copy of the database file at path as SQDB.DB; it stays until
// the benchmark ends.
QString freshCopy(const QString& path) {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    QFile::copy(path, dirs.back()->filePath(QStringLiteral("SQDB.DB")));
    return dirs.back()->path();
}

std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Parent: the measures of one program.
void measureProgram(const std::string& argv0, const std::string& program) {
    const std::string full = std::string(kCache) + "/" + program + "-1m-" + kVersion + ".db";
    const std::string empty = std::string(kCache) + "/" + program + "-empty-" + kVersion + ".db";
    if (!QFile::exists(QString::fromStdString(full)) || !QFile::exists(QString::fromStdString(empty))) {
        QDir().mkpath(QString::fromUtf8(kCache));
        const auto t0 = std::chrono::steady_clock::now();
        bench::child(argv0, {"gen", program, full, empty});
        std::printf("(%s: generated %s in %.0f s)\n", program.c_str(), full.c_str(), bench::since(t0) / 1000);
    }
    QTemporaryDir dir;
    QFile::copy(QString::fromStdString(full), dir.filePath(QStringLiteral("SQDB.DB")));
    const Measure firstStart = measure(argv0, "start", program, dir.path());
    std::vector<double> starts, keys, directs, launches;
    std::vector<long> peaks, directPeaks;
    for (int i = 0; i < kLaterStarts; ++i) {
        const Measure m = measure(argv0, "start", program, dir.path());
        starts.push_back(m.ms);
        keys.push_back(m.keyMs);
        peaks.push_back(m.peakKb);
        launches.push_back(m.launchMs);
    }
    for (int i = 0; i < kLaterStarts; ++i) {
        const Measure m = measure(argv0, "direct", program, dir.path());
        directs.push_back(m.ms);
        directPeaks.push_back(m.peakKb);
    }
    QTemporaryDir emptyDir;
    QFile::copy(QString::fromStdString(empty), emptyDir.filePath(QStringLiteral("SQDB.DB")));
    measure(argv0, "start", program, emptyDir.path());  // makes the start-up's indexes on it too
    std::vector<double> emptyStarts;
    std::vector<long> emptyPeaks;
    for (int i = 0; i < 3; ++i) {
        const Measure m = measure(argv0, "start", program, emptyDir.path());
        emptyStarts.push_back(m.ms);
        emptyPeaks.push_back(m.peakKb);
    }

    // The start-up backup while a row is stored every 0.5 s, on a fresh copy of the file; the same
    // typing as long without the backup; and a plain copy of the file through the C API.
    std::istringstream withBackup(bench::child(argv0, {"typing", program, freshCopy(dir.filePath(QStringLiteral("SQDB.DB"))).toStdString(), "0"}));
    double backupSeconds = 0, backupWorst = 0, backupCpu = 0;
    int backupRows = 0, backupLate = 0;
    double backupWork = 0;
    withBackup >> backupSeconds >> backupWorst >> backupCpu >> backupRows >> backupLate >> backupWork;
    std::istringstream without(bench::child(argv0, {"idle", program, freshCopy(dir.filePath(QStringLiteral("SQDB.DB"))).toStdString(),
                                                    std::to_string(std::abs(backupSeconds))}));
    double idleSeconds = 0, idleWorst = 0, idleCpu = 0;
    int idleRows = 0, idleLate = 0;
    double idleWork = 0;
    without >> idleSeconds >> idleWorst >> idleCpu >> idleRows >> idleLate >> idleWork;
    std::istringstream copied(bench::child(argv0, {"copy", program, freshCopy(dir.filePath(QStringLiteral("SQDB.DB"))).toStdString()}));
    double copySeconds = 0;
    copied >> copySeconds;

    starts = sorted(starts);
    keys = sorted(keys);
    launches = sorted(launches);
    directs = sorted(directs);
    std::sort(peaks.begin(), peaks.end());
    std::sort(emptyPeaks.begin(), emptyPeaks.end());
    std::printf("%s, %d rows in every table\n", program.c_str(), kRows);
    std::printf("  first start, building indexes                        %9.1f ms (key %.1f ms, peak %ld kB)\n",
                firstStart.ms, firstStart.keyMs, firstStart.peakKb);
    bench::report("later starts, form created to focus in the first field", starts);
    bench::report("later starts, process launched to focus there", launches);
    bench::report("the first key there (Down)", keys);
    bench::report("the same reads through the C API (open to last row)", directs);
    std::printf("  ratio of medians %.2f; launch to the first keystroke target <= 300 ms%s\n",
                bench::median(starts) / bench::median(directs), bench::median(launches) <= 300 ? "" : "  MISSED");
    const double ratio = double(peaks[peaks.size() / 2]) / double(emptyPeaks[emptyPeaks.size() / 2]);
    std::printf("  peak memory: %ld kB at %d rows, %ld kB on the empty database (start %.1f ms), ratio %.2f "
                "(target <= 2)%s; the C API reads: %ld kB\n",
                peaks[peaks.size() / 2], kRows, emptyPeaks[emptyPeaks.size() / 2], sorted(emptyStarts)[1], ratio,
                ratio <= 2 ? "" : "  MISSED", directPeaks[directPeaks.size() / 2]);
    if (backupSeconds < 0)
        std::printf("  typing (a row every 0.5 s) during the start-up backup: NO BACKUP within %.0f s  MISSED\n", -backupSeconds);
    else
        std::printf("  typing (a row every 0.5 s) during the start-up backup: made in %.1f s (%d rows stored meanwhile), "
                    "a plain C API copy %.1f s\n",
                    backupSeconds, backupRows, copySeconds);
    std::printf("    a key waits behind at most %.1f ms of the program's work (target <= 50 ms%s), %.1f ms without "
                "the backup\n",
                backupWork, backupWork <= 50 ? "" : ", MISSED", idleWork);
    std::printf("    longest wait on the clock %.1f ms (%d waits beyond 50 ms), %.1f ms without the backup (%d beyond); "
                "CPU %.2f s, %.2f s without it\n",
                backupWorst, backupLate, idleWorst, idleLate, backupCpu, idleCpu);
    std::fflush(stdout);
}

template <typename P>
int runChild(const std::string& mode, char** argv) {
    if (mode == "gen") return generate<P>(argv[3], argv[4]);
    QDir::setCurrent(QString::fromUtf8(argv[3]));
    if (mode == "typing" || mode == "idle") return typing<P>(mode == "typing", std::atof(argv[4]));
    if (mode == "copy") return plainCopy();
    return mode == "start" ? start<P>() : direct<P>();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "gen" && argc == 5) || ((mode == "start" || mode == "direct" || mode == "copy") && argc == 4) ||
        ((mode == "typing" || mode == "idle") && argc == 5)) {
        const std::string program = argv[2];
        if (program == "mirta") return runChild<Mirta>(mode, argv);
        if (program == "bolk") return runChild<Bolk>(mode, argv);
        if (program == "sollux") return runChild<Sollux>(mode, argv);
        return 2;
    }
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) programs.emplace_back(argv[i]);
    if (programs.empty()) programs = {"mirta", "bolk", "sollux"};
    for (const std::string& p : programs) measureProgram(argv[0], p);
    return 0;
}
