// bolk_reg_bench [ROWS]: times Bolk's registrations through its window (offscreen): Alt+R pressed
// on the 現金出納 tab's filled panel until the cash book's grid is reloaded, over an AKZGIO of ROWS
// entries, and on the 口座明細 tab's until the account's grid is reloaded, over an AKZDTY of ROWS
// entries of which a tenth belong to the account; the program started on the filled tables. In
// the same run, the same statements issued directly through the SQLite C API (next number and
// insert in one transaction, the count and the last screen of the grid's rows read back). Prints
// the median and the best of the runs of each. Without ROWS, runs 100,000 and 1,000,000 rows,
// each in a process of its own.
#include "bolk/bolk_form.h"
#include "bench/measure.h"
#include "bench/program_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One cash registration's statements through the C API.
void directCash(sqlite3* db, int n) {
    using bench::rows;
    rows(db, "begin immediate");
    const auto top = rows(db, "select Max(CNT) as CNT from AKZGIO");
    const std::string cnt = std::to_string(std::stol(top[0][0]) + 1);
    rows(db, " insert into AKZGIO ( CNT, DT, SG, NG, ZG, TYO ) values ( ?1, '2022/10/31', NULL, ?2, ?3, ?4 ) ",
         {cnt, std::to_string(100 + n), std::to_string(5000 + n), "ﾒﾓ" + std::to_string(n)});
    rows(db, "commit");
    bench::lastScreen(db, "AKZGIO", "CNT desc");
}

// One account entry's statements through the C API.
void directEntry(sqlite3* db, int n) {
    using bench::rows;
    rows(db, "begin immediate");
    const auto top = rows(db, "select Max(CNT) as CNT from AKZDTY");
    const std::string cnt = std::to_string(std::stol(top[0][0]) + 1);
    rows(db,
         " insert into AKZDTY ( CNT, KID, DT, KB, HG, UG, ZG, TYO ) values ( ?1, 1, '2022/10/31', 3, NULL, ?2, ?3, ?4 ) ",
         {cnt, std::to_string(100 + n), std::to_string(5000 + n), "ﾒﾓ" + std::to_string(n)});
    rows(db, "commit");
    bench::lastScreen(db, "AKZDTY where KID = ?1", "CNT desc", {"1"});
}

// Presses a key in the focused widget and handles what it caused.
void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    using Run = bench::ProgramRun<bolk::TBolkF, bolk::Tdm>;
    return bench::registrationMain<Run>(argc, argv, "Bolk", [](Run& run, const int kRows, const int kRuns) {
        // ROWS entries in each book with the examples, a few a day up to 2022/10/31; every tenth
        // account entry belongs to account 1, the others to accounts 2 to 10.
        run.dm->csq.execute(QStringLiteral(
            "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
            "insert into AKZDTY select i, case when i % 10 = 0 then 1 else 1 + i % 10 end, "
            "strftime('%Y/%m/%d', '2022-10-31', '-' || ((%1 - i) / 200) || ' days'), case when i % 3 = 0 then 12 else 3 end, "
            "case when i % 3 = 0 then i % 97 end, case when i % 3 <> 0 then i % 89 end, i, '摘要 ' || i from n")
                                .arg(kRows));
        run.dm->csq.execute(QStringLiteral(
            "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
            "insert into AKZGIO select i, strftime('%Y/%m/%d', '2022-10-31', '-' || ((%1 - i) / 200) || ' days'), "
            "case when i % 3 = 0 then i % 97 end, case when i % 3 <> 0 then i % 89 end, i, '摘要 ' || i from n")
                                .arg(kRows));
        bench::traceIfAsked();
        const bool started = run.restart();
        bolk::TBolkF& form = *run.form;
        bolk::Tdm& dm = *run.dm;
        if (!started || dm.qgg.recordCount() != kRows || QApplication::focusWidget() != form.d12dtE->widget()) {
            std::fprintf(stderr, "Bolk did not start on the filled tables\n");
            return 1;
        }
        const int accountRows = dm.qkm.recordCount();
        std::printf("Bolk registrations: AKZGIO of %d rows; AKZDTY of %d rows, %d of account 1; %d runs\n", kRows, kRows,
                    accountRows, kRuns);

        // The cash book: the window opens on it, the date field proposing the last entry's date.
        const std::vector<double> cash = bench::times(kRuns, [&](int i) {
            form.d14ngE->setText(QString::number(100 + i));
            form.d15zgE->setText(QString::number(5000 + i));
            form.d16tyE->setText(QStringLiteral("ﾒﾓ%1").arg(i));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        });
        if (dm.qgg.recordCount() != kRows + kRuns || dm.qgg.recNo() != dm.qgg.recordCount() - 1 ||
            dm.qgg.asString(QStringLiteral("TYO")) != QStringLiteral("ﾒﾓ%1").arg(kRuns - 1)) {
            std::fprintf(stderr, "the cash registrations did not all reach the grid\n");
            return 1;
        }

        // The account entries: the tab strip, one tab to the right, its account field, its date field.
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        if (QApplication::focusWidget() != form.a13dtE->widget() || form.a01idE->text() != QStringLiteral("1")) {
            std::fprintf(stderr, "the account entries could not be reached\n");
            return 1;
        }
        const std::vector<double> entries = bench::times(kRuns, [&](int i) {
            form.a14kbE->setText(QStringLiteral("3"));
            form.a16ugE->setText(QString::number(100 + i));
            form.a17zgE->setText(QString::number(5000 + i));
            form.a18tyoE->setText(QStringLiteral("ﾒﾓ%1").arg(i));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        });
        if (dm.qkm.recordCount() != accountRows + kRuns || dm.qkm.recNo() != dm.qkm.recordCount() - 1 ||
            dm.qkm.asString(QStringLiteral("TYO")) != QStringLiteral("ﾒﾓ%1").arg(kRuns - 1)) {
            std::fprintf(stderr, "the account registrations did not all reach the grid\n");
            return 1;
        }
        std::vector<double> cashDirect;
        std::vector<double> entriesDirect;
        bench::directly(run, [&](sqlite3* db) {
            cashDirect = bench::times(kRuns, [&](int i) { directCash(db, i); });
            entriesDirect = bench::times(kRuns, [&](int i) { directEntry(db, i); });
        });

        std::printf(" cash book (AKZGIO, %d rows)\n", kRows);
        bench::compare("registration through the window (Alt+R)", cash, "the same statements through the C API",
                       cashDirect, kRows <= 100000 ? 50 : 0);
        std::printf(" account entries (AKZDTY, %d rows, %d of the account)\n", kRows, accountRows);
        bench::compare("registration through the window (Alt+R)", entries, "the same statements through the C API",
                       entriesDirect, kRows <= 100000 ? 50 : 0);
        return 0;
    });
}
