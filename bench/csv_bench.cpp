// csv_bench [ROWS]: writes a weather table of ROWS rows (100,000 by default) through the CSV
// transfer, and in the same run has the sqlite3 shell do the same work on the same database: a CSV
// .output of the table and an .import of the same file (best of three runs each); then the read
// over a table whose every row differs, with its undo step recorded as a program window records
// it and without, five runs of each in turn (best of each).
#include "bench/best_time.h"
#include "framework/csv_transfer.h"
#include "framework/headless_form.h"
#include "framework/undo_store.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Runs the sqlite3 shell on the database with the given dot-commands and statements.
void shell(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("SQDB.DB")} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    ui::TerminalDialogs quiet;
    ui::setDialogs(&quiet);
    QTemporaryDir tmp;
    QDir::setCurrent(tmp.path());

    framework::DataModule dm;
    framework::HeadlessForm form{framework::ProgramTraits{}};
    form.attachDataModule(dm);
    dm.csq.setDatabase(QStringLiteral("SQDB.DB"));
    form.setDefinitionFolder(QStringLiteral(CATALOG_DIR));
    std::freopen("/dev/null", "w", stdout);
    form.uqTst(3);
    form.stdb = QStringLiteral("csq");
    form.stnm = QStringLiteral("ATNKI");
    form.ucSql(6);
    form.uexSql();
    dm.csq.execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into ATNKI select i, printf('%04d/%02d/%02d', 2000 + i / 365 % 100, i % 12 + 1, i % 28 + 1), "
        "'ﾄｳｷｮｳ', printf('%02d.%d', i % 35, i % 10), 40 + i % 50, i % 20 - 5, i % 30 + 5, '晴', '曇', '雨', "
        "'北東の風 やや強く ' || i from n").arg(rows));
    form.sqw = QStringLiteral("create table ATNKI_IMPORT as select * from ATNKI where 0");
    form.uexSql();

    framework::CsvTransfer transfer(form, framework::solluxCsv());
    const double ourWrite = bench::best([&] {
        transfer.writeTable(QStringLiteral("ATNKI"), QStringLiteral(" order by CNT "), QStringLiteral("weather.csv"));
    });
    dm.csq.close();
    const double shellWrite = bench::best([] {
        shell({QStringLiteral("-cmd"), QStringLiteral(".mode csv"), QStringLiteral("-cmd"),
               QStringLiteral(".output shell.csv"), QStringLiteral("select * from ATNKI order by CNT")});
    });
    const double shellRead = bench::best([] {
        shell({QStringLiteral("-cmd"), QStringLiteral("delete from ATNKI_IMPORT"), QStringLiteral("-cmd"),
               QStringLiteral(".import --csv weather.csv ATNKI_IMPORT"), QStringLiteral("select 1")});
    });
    dm.csq.open();
    int stored = 0;
    const double ourRead = bench::best([&] {
        stored = transfer.readTable(QStringLiteral("ATNKI"), QStringLiteral("weather.csv")).stored;
    });
    // A read that replaces every row with different values: each run first changes the table's
    // memos (not timed), so the read has 100% of the rows to record. Without and with the undo
    // step, in turn, five times each, so that both meet the same load of the machine.
    auto changedRead = [&](bool recorded) {
        if (recorded) dm.undo = std::make_unique<framework::UndoStore>(dm.csq, QStringLiteral("bench"));
        dm.csq.execute(QStringLiteral("update ATNKI set TYO = 'x' || CNT"));
        const double t = bench::best(1, [&] {
            stored = transfer.readTable(QStringLiteral("ATNKI"), QStringLiteral("weather.csv")).stored;
        });
        dm.undo.reset();
        return t;
    };
    double plainRead = 1e300, recordedRead = 1e300;
    for (int run = 0; run < 5; ++run) {
        plainRead = std::min(plainRead, changedRead(false));
        recordedRead = std::min(recordedRead, changedRead(true));
    }
    qint64 stepBytes = 0;
    {
        db::Statement size = dm.csq.prepare(QStringLiteral("select max(SIZE) from SQDB_UNDO"));
        if (size.next()) stepBytes = size.integer(0);
        size.next();
    }
    std::fclose(stdout);

    std::fprintf(stderr,
                 "rows: %d (stored on read: %d)\n"
                 "write: ours %.0f ms, sqlite3 .output %.0f ms, ratio %.2f (target <= 0.6)\n"
                 "read:  ours %.0f ms, sqlite3 .import %.0f ms, ratio %.2f (target <= 1.0)\n"
                 "read over changed rows: %.0f ms; with its undo step (%lld bytes) %.0f ms, ratio %.2f (target <= 1.2)\n",
                 rows, stored, ourWrite, shellWrite, ourWrite / shellWrite, ourRead, shellRead, ourRead / shellRead,
                 plainRead, static_cast<long long>(stepBytes), recordedRead, recordedRead / plainRead);
    return 0;
}
