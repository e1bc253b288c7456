// The table bootstrap of the form: opening SQDB.DB, making sure of each table of the program
// (created from the catalog when missing, its example row when empty), and its indexes.
#include "framework/record_form.h"

#include "platform/sys/errors.h"
#include "platform/sys/textfile.h"
#include "platform/ui/dialogs.h"

#include <QDir>

#include <algorithm>

namespace framework {

void RecordForm::uqCdb() {
    db::Connection& c = dm().csq;
    startStage_ = StartStage::Opening;
    startTable_.clear();
    c.close();
    const QString path = traits_.fullDatabasePath
                             ? QDir(sys::fromPath(sys::currentFolder())).filePath(QStringLiteral("SQDB.DB"))
                             : QStringLiteral("SQDB.DB");
    stdb = path;
    c.setDatabase(path);
    c.open();
    // The engine reads the file only at the first statement: a file that is not a database is
    // found here, while opening, rather than at the first table.
    c.prepare(QStringLiteral("select count(*) from sqlite_master")).next();
    startStage_ = StartStage::Tables;
    uqCtbl(1);
}

bool RecordForm::tableIsEmpty() {
    // One step of the statement tells; the rows are never loaded.
    db::Statement rows = dm().csq.prepare(sqw);
    return !rows.next();
}

bool RecordForm::tableStep(const QString& failure, const std::function<void()>& step) {
    bool catalogRead = false;
    try {
        uqTst(1);
        catalogRead = true;
        step();
        return true;
    } catch (const sys::Reported&) {
        throw;
    } catch (const db::DatabaseError& e) {
        if (!catalogRead) throw;
        ui::dialogs().error(failure + QStringLiteral("\n") + e.text());
    } catch (const sys::Error& e) {
        ui::dialogs().error(failure + QStringLiteral("\n") + e.text());
    }
    return false;
}

void RecordForm::uqCtbl(int id) {
    switch (id) {
    case 1: {  // make sure of every table of the program, in its order, then run the refresh steps
        stdb = QStringLiteral("csq");
        pendingRefresh_.clear();
        indexFailures_.clear();
        bootstrapping_ = true;
        try {
            for (const TableSeed& t : traits_.tables) {
                startTable_ = t.table;
                stnm = t.table;
                try {
                    uqCtbl(3);
                } catch (const TableNotFound&) {
                    // already told; the other tables are still made sure of
                }
            }
        } catch (...) {
            bootstrapping_ = false;
            pendingRefresh_.clear();
            indexFailures_.clear();  // the start failed; the next one tries the indexes again
            throw;
        }
        bootstrapping_ = false;
        // Without an index a table still works, only slower: the start goes on after telling.
        const QStringList failures = std::move(indexFailures_);
        indexFailures_.clear();
        tellIndexFailures(failures);
        // The refresh steps read other tables of the list: they run once every table is there.
        if (startStage_ == StartStage::Tables) startStage_ = StartStage::FirstDisplay;
        const std::vector<std::function<void()>> steps = std::move(pendingRefresh_);
        pendingRefresh_.clear();
        for (const std::function<void()>& step : steps) step();
        return;
    }
    case 2:  // execute sqw
        uexSql();
        return;
    case 3: {  // make sure of the table stnm: create it when missing, seed it when empty
        const QString table = stnm;
        db::Query& qw = dm().qw;
        sqw = QStringLiteral("select COUNT(*) as CNT from sqlite_master  where type = 'table' and name = ") +
              quoteLiteral(table) + QStringLiteral(" ");
        qw.close();
        qw.setSql(sqw);
        qw.open();
        const bool missing = qw.asInteger(QStringLiteral("CNT")) <= 0;
        qw.close();
        if (missing && !tableStep(QStringLiteral("テーブル %1 を作成できませんでした。").arg(table), [this] {
                ucSql(6);
                uqCtbl(2);
            }))
            return;
        noteIndexFailures(makeIndexes(table));
        sqw = traits_.selectAllPrefix + table;
        if (!tableIsEmpty()) return;
        for (const TableSeed& t : traits_.tables) {
            if (t.table != table || t.exampleMode < 5) continue;
            stnm = table;
            if (!tableStep(QStringLiteral("テーブル %1 に例の行を登録できませんでした。").arg(table),
                           [this, &t] { seedTable(t); }))
                return;
            if (t.refresh) {
                if (bootstrapping_)
                    pendingRefresh_.push_back(t.refresh);
                else
                    t.refresh();
            }
            return;
        }
        return;
    }
    case 4:  // drop the table stnm
        sqw = traits_.dropPrefix + stnm + traits_.dropSuffix;
        uexSql();
        return;
    default:  // 5 and up: the example row of one table, then its refresh step
        for (const TableSeed& t : traits_.tables) {
            if (t.exampleMode != id || id < 5) continue;
            seedTable(t);
            if (t.refresh) t.refresh();
            return;
        }
        return;
    }
}

void RecordForm::seedTable(const TableSeed& t) {
    sa.clear(11, 60);
    for (qsizetype i = 0; i < t.exampleValues.size(); ++i) sa(11 + static_cast<int>(i)) = t.exampleValues[i];
    stnm = t.table;
    ucSql(2);
    uqCtbl(2);
}

namespace {

// The name of the index at of a table's list (AUYDD_KID for AUYDD (KID, CNT); AKZDTY_KID_DT for
// AKZDTY (KID, DT, CNT) listed after AKZDTY (KID, CNT)): see TableSeed::indexes.
QString indexName(const QString& table, const std::vector<QStringList>& all, std::size_t at) {
    const QStringList& columns = all[at];
    qsizetype k = 1;
    auto sharesLead = [&](const QStringList& other) { return other.mid(0, k) == columns.mid(0, k); };
    while (k < columns.size() && std::any_of(all.begin(), all.begin() + qsizetype(at), sharesLead)) ++k;
    return table + QLatin1Char('_') + columns.mid(0, k).join(QLatin1Char('_'));
}

}  // namespace

QStringList RecordForm::makeIndexes(const QString& table) {
    QStringList failures;
    QStringList made;
    for (const TableSeed& t : traits_.tables) {
        if (t.table != table) continue;
        for (std::size_t at = 0; at < t.indexes.size(); ++at) {
            const QStringList& columns = t.indexes[at];
            const QString name = indexName(table, t.indexes, at);
            try {
                // The names come from the program's own list, yet they become statement text.
                if (!isColumnName(table))
                    throw sys::Error(QStringLiteral("'%1' はテーブルの名前になりません").arg(table));
                if (columns.isEmpty()) throw sys::Error(QStringLiteral("索引の列がありません"));
                for (const QString& c : columns)
                    if (!isColumnName(c))
                        throw sys::Error(QStringLiteral("'%1' は列の名前になりません").arg(c));
                if (made.contains(name))
                    throw sys::Error(QStringLiteral("同じ名前 %1 の索引がもう一つあります").arg(name));
                made << name;
                sqw = QStringLiteral(" create index if not exists ") + name + QStringLiteral(" on ") + table +
                      QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") ");
                uexSql();
            } catch (const db::TransactionLost&) {
                throw;  // the action around this is undone: it cannot go on
            } catch (const sys::Reported&) {
                throw;
            } catch (const sys::Error& e) {
                failures << QStringLiteral("テーブル %1 の索引 %2 (%3) を作成できませんでした。\n%4")
                                .arg(table, name, columns.join(QStringLiteral(", ")), e.text());
            }
        }
    }
    return failures;
}

void RecordForm::noteIndexFailures(const QStringList& failures) {
    if (bootstrapping_)
        indexFailures_ << failures;
    else
        tellIndexFailures(failures);
}

void RecordForm::tellIndexFailures(const QStringList& failures) {
    if (failures.isEmpty()) return;
    ui::dialogs().error(failures.join(QLatin1Char('\n')) +
                        QStringLiteral("\n\n索引がなくても使えますが、行の多いテーブルでは表示と登録に時間がかかります。"));
}

}  // namespace framework
