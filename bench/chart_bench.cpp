// chart_bench [ROWS]: opens every chart of the three programs on tables of ROWS rows (1,000,000
// without an argument): F9 pressed in the tab's first field until the chart window is active and
// drawn (the window grabbed to a picture), through each program's real window (offscreen); and, in
// the same run, the statements the chart ran (captured as SQLite expanded them, values bound) read
// to their end through the SQLite C API. Prints the median and the best of the runs of each.
#include "bolk/bolk_form.h"
#include "mirta/mirta_form.h"
#include "sollux/sollux_form.h"
#include "bench/measure.h"
#include "bench/program_run.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kRuns = 11;
constexpr double kTargetMs = 300;

// The statements the program's connection ran that read chart points, values bound: the extent
// of the dates, one statement a series, the summary's rows.
std::vector<std::string> chartSql;

int captureChartSql(unsigned, void*, void* stmt, void*) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && (std::strncmp(sql, "select 0, ", 10) == 0 || std::strncmp(sql, "select (select min(", 19) == 0 ||
                std::strncmp(sql, "with n(c)", 9) == 0))
        chartSql.push_back(sql);
    sqlite3_free(sql);
    return 0;
}

// F9 in first, then waits for the chart window to be active and drawn; closes it after.
bool openChart(ui::Control* first, double* ms) {
    first->setFocus();
    QApplication::processEvents();
    const auto t0 = std::chrono::steady_clock::now();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    const bool open = QTest::qWaitFor([] {
        ui::ChartWindow* w = ui::ChartWindow::current();
        return w && QApplication::activeWindow() == w->widget();
    }, 5000);
    if (!open) return false;
    ui::ChartWindow* w = ui::ChartWindow::current();
    const QPixmap drawn = w->widget()->grab();
    if (ms) *ms = bench::since(t0);
    if (drawn.isNull()) return false;
    w->widget()->close();
    return QTest::qWaitFor([] { return ui::ChartWindow::current() == nullptr; }, 5000);
}

// Measures one chart: ours from F9 to the drawn window, and the captured statement directly.
bool measureChart(const char* what, sqlite3* direct, ui::PageControl* pc, int tab, ui::Control* first) {
    pc->setActiveIndex(tab);
    chartSql.clear();
    if (!openChart(first, nullptr) || chartSql.empty()) {
        std::fprintf(stderr, "%s: the chart did not open\n", what);
        return false;
    }
    const std::vector<std::string> sql = chartSql;
    std::size_t points = 0;
    std::vector<double> ours;
    for (int i = 0; i < kRuns; ++i) {
        double ms = 0;
        if (!openChart(first, &ms)) return false;
        ours.push_back(ms);
    }
    std::sort(ours.begin(), ours.end());
    const std::vector<double> theirs = bench::times(kRuns, [&](int) {
        points = 0;
        for (const std::string& s : sql) points += bench::rows(direct, s).size();
    });
    std::printf("%s (%zu statements, %zu rows read)\n", what, sql.size(), points);
    bench::report("ours: F9 to the drawn window", ours);
    bench::report("the same statements through the C API", theirs);
    std::printf("  target: median <= %.0f ms%s\n", kTargetMs, bench::median(ours) <= kTargetMs ? "" : "  MISSED");
    return true;
}

template <typename Run>
sqlite3* prepare(Run& run, const QString& fill) {
    run.dm->csq.execute(fill);
    if (!run.restart()) {
        std::fprintf(stderr, "the program did not start on the filled tables\n");
        std::exit(1);
    }
    sqlite3_trace_v2(run.dm->csq.handle(), SQLITE_TRACE_STMT, captureChartSql, nullptr);
    sqlite3* db = nullptr;
    bench::check(sqlite3_open("SQDB.DB", &db), db);
    return db;
}

// ROWS numbers 1.. as a recursive common table n(i).
QString numbers(int rows) {
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(rows);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("Charts on tables of %d rows, %d runs each\n", rows, kRuns);
    bool ok = true;
    {
        // A thousand accounts with a month-end balance, a daily record and a forecast month a
        // month each; account 1 too.
        bench::ProgramRun<mirta::TMirtaF, mirta::Tdm> run;
        if (!run.start()) return 1;
        sqlite3* db = prepare(run, QStringLiteral(
            "delete from AUYMM; delete from AUYYS; delete from AUYDD; %1"
            "insert into AUYDD (CNT, KID, DT, UG, NG, HG, ZG) select i, 1 + i % 1000, "
            "strftime('%Y/%m/%d', '1900-01-15', '+' || (i / 1000) || ' months'), i % 700, 0, 0, 100000 + i % 9000 from n; %1"
            "insert into AUYMM (CNT, KID, MM, UMG, ZG) select i, 1 + i % 1000, "
            "strftime('%Y/%m', '1900-01-01', '+' || (i / 1000) || ' months'), i % 700, 100000 + i % 9000 from n; %1"
            "insert into AUYYS (CNT, KID, MM, YUR, YUG, ZG) select i, 1 + i % 1000, "
            "strftime('%Y/%m', '1900-01-01', '+' || (i / 1000) || ' months'), 5, i % 700, 100000 + i % 9000 from n")
                                             .arg(numbers(rows)));
        mirta::TMirtaF& f = *run.form;
        f.k01idE->setText(QStringLiteral("1"));
        f.k03ymE->setText(QStringLiteral("1950/01"));
        f.y01idE->setText(QStringLiteral("1"));
        f.y03ymE->setText(QStringLiteral("1950/01"));
        ok &= measureChart("Mirta 運用記録 (AUYDD, AUYMM and AUYYS)", db, f.pc, 0, f.k01idE);
        ok &= measureChart("Mirta 運用予測 (AUYYS)", db, f.pc, 1, f.y01idE);
        sqlite3_close(db);
    }
    {
        // Ten accounts' entries and the cash book, a hundred a day; a summary of as many accounts.
        bench::ProgramRun<bolk::TBolkF, bolk::Tdm> run;
        if (!run.start()) return 1;
        sqlite3* db = prepare(run, QStringLiteral(
            "delete from AKZDTY; delete from AKZGIO; delete from LKSZ; %1"
            "insert into AKZDTY (CNT, KID, DT, KB, HG, UG, ZG) select i, 1 + i % 10, "
            "strftime('%Y/%m/%d', '1990-01-01', '+' || (i / 100) || ' days'), 1, 0, 10, i from n; %1"
            "insert into AKZGIO (CNT, DT, SG, NG, ZG) select i, "
            "strftime('%Y/%m/%d', '1990-01-01', '+' || (i / 100) || ' days'), 0, 10, i from n; %1"
            "insert into LKSZ (SD, KID, KNAM, TDT, ZG, SDT) select i % 50, case when i % 10000 = 0 then 99 else i end, "
            "case when i % 10000 = 0 then 'SD計' else '口座' || i end, '2022/10/20', i, '2022/10/20' from n")
                                             .arg(numbers(rows)));
        bolk::TBolkF& f = *run.form;
        f.a01idE->setText(QStringLiteral("1"));
        // The summary grid shows the summary, as after a summary run.
        run.dm->qzs.setSql(QStringLiteral("select * from LKSZ"));
        run.dm->qzs.open();
        ok &= measureChart("Bolk 現金出納 (AKZGIO)", db, f.pc, 0, f.d12dtE);
        ok &= measureChart("Bolk 口座明細 (AKZDTY, one account of ten)", db, f.pc, 1, f.a01idE);
        ok &= measureChart("Bolk 残高集計 (LKSZ)", db, f.pc, 2, f.b01dtE);
        sqlite3_close(db);
    }
    {
        // A hundred readings and day lengths a day.
        bench::ProgramRun<sollux::TSolluxF, sollux::Tdm> run;
        if (!run.start()) return 1;
        sqlite3* db = prepare(run, QStringLiteral(
            "delete from ATNKI; delete from ATNHD; %1"
            "insert into ATNKI (CNT, DT, TNAM, ASON, ASIT, SLON, SHON) select i, "
            "strftime('%Y/%m/%d', '1990-01-01', '+' || (i / 100) || ' days'), 'ﾄｳｷｮｳ', "
            "printf('%d.%d', 10 + i % 20, i % 10), 50, i % 20 - 5, i % 30 + 5 from n; %1"
            "insert into ATNHD (CNT, TNAM, IDO, KDO, DT, NTS) select i, 'ﾄｳｷｮｳ', '35.68123', '139.76712', "
            "strftime('%Y/%m/%d', '1990-01-01', '+' || (i / 100) || ' days'), 40000 + i % 10000 from n")
                                             .arg(numbers(rows)));
        sollux::TSolluxF& f = *run.form;
        ok &= measureChart("Sollux 天気 (ATNKI)", db, f.pc, 0, f.b12dtE);
        ok &= measureChart("Sollux 日の出 (ATNHD)", db, f.pc, 1, f.c12tkE);
        sqlite3_close(db);
    }
    return ok ? 0 : 1;
}
