// sollux_bench [ROWS]: times a weather registration through Sollux's window (offscreen): Alt+R
// pressed on the 天気 tab's filled panel until the weather grid is reloaded, on an ATNKI of ROWS
// rows, the program started on the filled table; and, in the same run, the same statements issued
// directly through the SQLite C API (next number and insert in one transaction, the count and the
// last screen of the table read back); then the same registrations with no undo step recorded.
// Prints the median and the best of the runs of each.
// Without ROWS, runs 100,000 and 1,000,000 rows, each in a process of its own.
#include "sollux/sollux_form.h"
#include "bench/measure.h"
#include "bench/program_run.h"
#include "framework/undo_store.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One registration's statements through the C API: the next number and the insert of the panel
// in one write transaction, then what the reloaded grid shows.
void direct(sqlite3* db, int n) {
    using bench::rows;
    rows(db, "begin immediate");
    const auto top = rows(db, " select Max(CNT) as CNT from ATNKI ");
    const std::string cnt = std::to_string(std::stol(top[0][0]) + 1);
    rows(db, " insert into ATNKI ( CNT, DT, TNAM, ASON, ASIT, SLON, SHON, ATEN, HTEN, YTEN, TYO ) values "
             "( ?1, ?2, 'ﾄｳｷｮｳ', '21.5', 60, 15, 25, '晴', '曇', '雨', ?3 ) ",
         {cnt, "2030/01/01", "ﾒﾓ" + std::to_string(n)});
    rows(db, "commit");
    bench::lastScreen(db, "ATNKI", "CNT desc");
}

}  // namespace

int main(int argc, char** argv) {
    using Run = bench::ProgramRun<sollux::TSolluxF, sollux::Tdm>;
    return bench::registrationMain<Run>(argc, argv, "Sollux", [](Run& run, const int kRows, const int kRuns) {
        // ROWS weather rows with the example, a few a day, the last on 2022/10/05.
        run.dm->csq.execute(QStringLiteral(
            "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
            "insert into ATNKI select i, strftime('%Y/%m/%d', '2022-10-05', '-' || ((%1 - i) / 400) || ' days'), "
            "'ﾄｳｷｮｳ', printf('%02d.%d', 10 + i % 20, i % 10), 40 + i % 50, i % 20 - 5, i % 30 + 5, '晴', '曇', '雨', "
            "'北東の風 ' || i from n")
                                .arg(kRows));
        bench::traceIfAsked();
        const bool started = run.restart();
        sollux::TSolluxF& form = *run.form;
        if (!started || form.tdm().q1.recordCount() != kRows ||
            QApplication::focusWidget() != form.b12dtE->widget()) {
            std::fprintf(stderr, "Sollux did not start on the filled table\n");
            return 1;
        }
        std::printf("Sollux weather registration: ATNKI of %d rows, %d runs\n", kRows, kRuns);

        // The date field proposes the day after the last record; the rest of the panel is typed.
        auto registration = [&](int i) {
            form.b14onE->setText(QStringLiteral("21.5"));
            form.b15siE->setText(QStringLiteral("60"));
            form.b16LonE->setText(QStringLiteral("15"));
            form.b17HonE->setText(QStringLiteral("25"));
            form.b18atenE->setText(QStringLiteral("晴"));
            form.b19htenE->setText(QStringLiteral("曇"));
            form.b20ytenE->setText(QStringLiteral("雨"));
            form.b21tyoE->setText(QStringLiteral("ﾒﾓ%1").arg(i));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        };
        // The window records each registration's undo step, as started.
        const std::vector<double> ours = bench::times(kRuns, registration);
        db::Query& q = form.tdm().q1;
        if (q.recordCount() != kRows + kRuns || q.recNo() != q.recordCount() - 1 ||
            q.asString(QStringLiteral("TYO")) != QStringLiteral("ﾒﾓ%1").arg(kRuns - 1) ||
            q.asString(QStringLiteral("DT")) != QStringLiteral("2022/10/%1").arg(5 + kRuns, 2, 10, QLatin1Char('0'))) {
            std::fprintf(stderr, "the registrations did not all reach the grid\n");
            return 1;
        }
        // The same registrations with no undo step recorded.
        run.dm->undo.reset();
        const std::vector<double> unrecorded = bench::times(kRuns, registration);
        if (q.recordCount() != kRows + 2 * kRuns) {
            std::fprintf(stderr, "the registrations without undo steps did not all reach the grid\n");
            return 1;
        }
        std::vector<double> theirs;
        bench::directly(run, [&](sqlite3* db) { theirs = bench::times(kRuns, [&](int i) { direct(db, i); }); });

        bench::compare("registration through the window (Alt+R)", ours, "the same statements through the C API", theirs,
                       kRows <= 100000 ? 50 : 0);
        bench::report("the same registration without its undo step", unrecorded);
        const double stepRatio = bench::median(ours) / bench::median(unrecorded);
        std::printf("  ratio of medians with and without the undo step %.2f (target <= 1.10)%s\n", stepRatio,
                    stepRatio <= 1.10 ? "" : "  MISSED");
        return 0;
    });
}
