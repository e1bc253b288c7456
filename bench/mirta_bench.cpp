// mirta_bench [ROWS]: times a daily registration through Mirta's window (offscreen): Alt+W pressed
// on a filled daily panel until the account's daily grid is reloaded, on an AUYDD of ROWS rows of
// which a tenth belong to the account, the program started on the filled table; and, in the same
// run, the same statements issued directly through the SQLite C API (next number, insert, the
// month's rows, one update each, the count and the last screen of the account's rows read back).
// Prints the median and the best of the runs of each. Without ROWS, runs 100,000 and 1,000,000
// rows, each in a process of its own.
#include "mirta/mirta_form.h"
#include "bench/measure.h"
#include "bench/program_run.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// One registration's statements through the C API: the next number and the insert, the month's
// rows and their updates in one transaction, then the count and the last screen of the account's
// rows read back for the grid.
void direct(sqlite3* db, int n) {
    using bench::rows;
    rows(db, "begin immediate");
    const auto top = rows(db, " select MAX(CNT) as CNT from AUYDD ");
    const long cnt = std::stol(top[0][0]) + 1;
    rows(db, " insert into AUYDD ( CNT, KID, DT, UG, NG, HG, ZG, USG, UYR, TYO ) values ( " + std::to_string(cnt) +
                ", 1, '2022/10/20', " + std::to_string(100 + n) + ", NULL, NULL, 0, 0, 0, '運用益' ) ");
    const auto month = rows(db, " select CNT, KID, DT, UG, NG, HG, ZG, USG, UYR, TYO from AUYDD where KID = 1 and "
                               "DT like '2022/10%' order by CNT ");
    long r = 10000, t = 0;
    for (const auto& row : month) {
        const long ug = row[3].empty() ? 0 : std::stol(row[3]);
        r += ug + (row[4].empty() ? 0 : std::stol(row[4])) - (row[5].empty() ? 0 : std::stol(row[5]));
        t += ug;
        rows(db, " update AUYDD set ZG = " + std::to_string(r) + " , USG = " + std::to_string(t) +
                    " , UYR = " + std::to_string(t * 100 / 10000) + " where CNT = " + row[0] + "  ");
    }
    rows(db, "commit");
    bench::lastScreen(db, "AUYDD where KID = 1", "CNT desc");
}

}  // namespace

int main(int argc, char** argv) {
    using Run = bench::ProgramRun<mirta::TMirtaF, mirta::Tdm>;
    return bench::registrationMain<Run>(argc, argv, "Mirta", [](Run& run, const int kRows, const int kRuns) {
        // ROWS daily rows with the example, every tenth of account 1; its last 30 in the month after
        // the header month (2022/10), whose balance is 10,000.
        run.dm->csq.execute(QStringLiteral(
            "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
            "insert into AUYDD select i, case when i % 10 = 0 then 1 else 2 + i % 9 end, "
            "printf('2021/%02d/%02d', i % 12 + 1, i % 28 + 1), i % 50 - 10, null, null, 0, 0, 0, 'ﾒﾓ' || i from n")
                            .arg(kRows));
        run.dm->csq.execute(QStringLiteral("update AUYDD set DT = '2022/10/' || printf('%02d', CNT % 28 + 1) where KID = 1 "
                                           "and CNT > %1").arg(kRows - 300));
        run.dm->csq.execute(QStringLiteral("update AUYMM set ZG = 10000"));
        bench::traceIfAsked();
        const bool started = run.restart();
        mirta::TMirtaF& form = *run.form;
        if (!started || form.k01idE->text() != QStringLiteral("1")) {
            std::fprintf(stderr, "Mirta did not start on the filled table\n");
            return 1;
        }
        const int accountRows = form.tdm().q1D.recordCount();
        std::printf("Mirta daily registration: AUYDD of %d rows, %d of account 1, %d runs\n", kRows, accountRows, kRuns);

        const std::vector<double> ours = bench::times(kRuns, [&](int i) {
            form.k13dtE->setText(QStringLiteral("2022/10/20"));
            form.k14ugE->setText(QString::number(100 + i));
            form.k14ugE->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
        });
        if (form.tdm().q1D.recordCount() != accountRows + kRuns ||
            form.tdm().q1D.asString(QStringLiteral("UG")) != QString::number(100 + kRuns - 1)) {
            std::fprintf(stderr, "the registrations did not all reach the grid\n");
            return 1;
        }
        std::vector<double> theirs;
        bench::directly(run, [&](sqlite3* db) { theirs = bench::times(kRuns, [&](int i) { direct(db, i); }); });

        bench::compare("registration through the window (Alt+W)", ours, "the same statements through the C API", theirs,
                       kRows <= 100000 ? 50 : 0);
        return 0;
    });
}
