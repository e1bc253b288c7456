// The base of the three programs' main forms: the statement builder, the executor, the catalog
// operations, the table bootstrap, start-up and the shared entry helpers.
#include "framework/record_form.h"

#include "framework/backup_store.h"
#include "framework/startup_backup.h"
#include "platform/sys/messages.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"
#include "platform/sys/textfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace framework {

// ---------------------------------------------------------------- value slots

QString& Slots::operator()(int n) {
    if (n < 1 || n > static_cast<int>(v_.size()))
        throw sys::RangeError(QStringLiteral("値の枠 %1 は範囲外です (1 から 60)").arg(n));
    return v_[static_cast<size_t>(n - 1)];
}

const QString& Slots::operator()(int n) const { return const_cast<Slots&>(*this)(n); }

void Slots::clear(int from, int to) {
    for (int n = from; n <= to; ++n) (*this)(n).clear();
}

// ---------------------------------------------------------------- form

RecordForm::RecordForm(ProgramTraits traits) : traits_(std::move(traits)) {}

RecordForm::~RecordForm() = default;

DataModule& RecordForm::dm() const {
    if (!dm_) throw sys::Error(QStringLiteral("データモジュールがまだ作られていません"));
    return *dm_;
}

// ---------------------------------------------------------------- catalog

void RecordForm::lookupTable() {
    db::Query& q = dm().lookupQuery();
    sqw = QStringLiteral(" select * from AAATBN ") + QStringLiteral(" where TNAM = ") +
          quoteLiteral(stnm) + QStringLiteral(" ");
    q.close();
    q.setSql(sqw);
    q.open();
    if (q.recordCount() > 0) {
        stid = q.asString(QStringLiteral("TBID"));
        q.close();
        return;
    }
    const QString text = stnm + QStringLiteral(" ﾃｰﾌﾞﾙ名が見つかりません");
    ui::dialogs().message(text);
    throw TableNotFound(text);
}

void RecordForm::loadColumns() {
    lookupTable();
    if (!isWholeNumber(stid))
        throw sys::ConversionError(QString(),
                                   QStringLiteral("テーブル一覧でテーブル %1 の番号 %2 が数値ではありません").arg(stnm, stid),
                                   QStringLiteral("sqdb-catalog でテーブル一覧を作り直してください"));
    sqw = QStringLiteral(" select * from AAATST ") + QStringLiteral(" where TBID = ") + stid +
          QStringLiteral(" order by CNT ");
    dm().qst.close();
    dm().qst.setSql(sqw);
    dm().qst.open();
}

std::vector<ColumnDef> RecordForm::catalogColumns() {
    if (batchDepth_ > 0) {
        auto it = batchCatalog_.find(stnm);
        if (it != batchCatalog_.end()) {
            // Leave stid and qst as a load from the catalog would: qst on the table's column
            // rows at the first. qst is read again only when another table's rows are in it.
            stid = it->second.tbid;
            sqw = QStringLiteral(" select * from AAATST ") + QStringLiteral(" where TBID = ") + stid +
                  QStringLiteral(" order by CNT ");
            db::Query& q = dm().qst;
            if (!q.active() || q.sql() != sqw) {
                q.close();
                q.setSql(sqw);
                q.open();
            }
            q.first();
            return it->second.columns;
        }
    }
    loadColumns();
    std::vector<ColumnDef> cols = loadedColumns();
    if (batchDepth_ > 0) batchCatalog_[stnm] = CachedTable{stid, cols};
    return cols;
}

bool isColumnName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{M}\\p{N}_]*$"));
    return pattern.match(name).hasMatch();
}

bool isTypeName(const QString& kind) {
    static const QRegularExpression pattern(QStringLiteral(
        "^ *(?:[A-Za-z_][A-Za-z0-9_]*(?: +[A-Za-z_][A-Za-z0-9_]*)*"
        "(?: *\\( *[0-9]+ *(?:, *[0-9]+ *)?\\))? *)?$"));
    return pattern.match(kind).hasMatch();
}

std::vector<ColumnDef> RecordForm::loadedColumns() {
    db::Query& q = dm().qst;
    std::vector<ColumnDef> cols;
    cols.reserve(static_cast<size_t>(q.recordCount()));
    const int iName = q.fieldIndex(QStringLiteral("CNAM"));
    const int iKind = q.fieldIndex(QStringLiteral("KT"));
    const int iLen = q.fieldIndex(QStringLiteral("LN"));
    const int iWidth = q.fieldIndex(QStringLiteral("DPW"));
    for (q.first(); !q.eof(); q.next()) {
        ColumnDef c;
        c.name = q.asString(iName);
        c.kt = q.asString(iKind);
        // The catalog is data: a name or kind that would change a statement's meaning stops here.
        if (!isColumnName(c.name))
            throw sys::Error(QStringLiteral("テーブル %1 の列名 '%2' は列の名前になりません"
                                            "(文字・数字・_ で、数字で始まらないもの)。"
                                            "テーブル一覧 (AAATST) を確認してください。")
                                 .arg(stnm, c.name));
        if (!isTypeName(c.kt))
            throw sys::Error(QStringLiteral("テーブル %1 の列 %2 の型 '%3' は型名ではありません。"
                                            "テーブル一覧 (AAATST) を確認してください。")
                                 .arg(stnm, c.name, c.kt));
        if (!q.isNull(iLen)) c.ln = q.asInteger(iLen);
        c.dpw = q.isNull(iWidth) ? 0 : q.asInteger(iWidth);
        cols.push_back(std::move(c));
    }
    q.first();
    return cols;
}

void RecordForm::uqTst(int id) {
    switch (id) {
    case 1:  // load the current table's column rows into qst
        loadColumns();
        return;
    case 2:  // look up the current table's TBID into stid
        lookupTable();
        return;
    case 3:  // rebuild the whole catalog from the definition files
        rebuildCatalog();
        return;
    case 4:  // create the current table from the catalog, with its indexes
        if (!traits_.hasCreateMode) return;
        ucSql(6);
        uexSql();
        tellIndexFailures(makeIndexes(stnm));
        return;
    default:
        return;
    }
}

namespace {

const QString kCreateTbn = QStringLiteral(
    " create table AAATBN ( CNT Integer, BID Integer,  TBID Integer, SKB nchar(4), TNAM nchar(14), TYO nchar(40) ); ");
const QString kCreateTst = QStringLiteral(
    " create table AAATST ( CNT Integer,  BID Integer, TBID Integer, CID Integer, CNAM nchar(14),  KT nchar(10), LN Integer , DPW Integer, TYO nchar(40) ); ");

// One definition file's lines turned into INSERT statements; problems carry their line numbers.
struct DefinitionFile {
    QString file;  // the file's name
    QStringList statements;
    std::vector<int> lineNumbers;
    QStringList problems;
};

// A field of a definition line that must pass a check besides its kind: its number from 1, the
// check, and what the field must be.
struct FieldCheck {
    int field;
    bool (*check)(const QString&);
    const char* what;
};

// Reads a definition file: each line's fields go into the statement's value list, integers
// checked, texts quoted, an empty field that is not the last one NULL, the last one always text.
// A line whose checked field fails its check is refused as a whole.
DefinitionFile readDefinitions(const QString& path, const QString& insertHead, int fieldCount,
                               const std::vector<int>& integerFields,
                               const std::vector<FieldCheck>& checks = {}) {
    DefinitionFile out;
    const QString file = QFileInfo(path).fileName();
    out.file = file;
    sys::TextReader reader(sys::toPath(path));
    for (const sys::Line& line : reader.lines()) {
        if (!line.valid) {
            out.problems << QStringLiteral("%1 の %2 行目: 文字コードが正しくありません").arg(file).arg(line.number);
            continue;
        }
        const QStringList fields = line.text.split(QLatin1Char(','));
        if (fields.size() < fieldCount) {
            out.problems << QStringLiteral("%1 の %2 行目: 項目が %3 個しかありません (%4 個必要です)")
                                .arg(file).arg(line.number).arg(fields.size()).arg(fieldCount);
            continue;
        }
        QStringList values;
        QString bad;
        for (const FieldCheck& check : checks) {
            const QString& f = fields[check.field - 1];
            if (!check.check(f)) {
                bad = QStringLiteral("%1 番目の項目 %2 は%3").arg(check.field).arg(f, QString::fromUtf8(check.what));
                break;
            }
        }
        for (int k = 1; k <= fieldCount && bad.isEmpty(); ++k) {
            const QString& f = fields[k - 1];
            const bool last = k == fields.size();
            if (f.isEmpty() && !last) {
                values << QStringLiteral("NULL");
            } else if (!last && std::find(integerFields.begin(), integerFields.end(), k) != integerFields.end()) {
                if (!isWholeNumber(f) || f.contains(QLatin1Char(' '))) {
                    bad = QStringLiteral("%1 番目の項目 %2 は整数ではありません").arg(k).arg(f);
                    break;
                }
                values << f;
            } else {
                values << quoteLiteral(f);
            }
        }
        if (!bad.isEmpty()) {
            out.problems << QStringLiteral("%1 の %2 行目: %3").arg(file).arg(line.number).arg(bad);
            continue;
        }
        out.statements << insertHead + values.join(QLatin1Char(',')) + QStringLiteral(")");
        out.lineNumbers.push_back(line.number);
    }
    return out;
}

}  // namespace

void RecordForm::rebuildCatalog() {
    rebuildProblems_.clear();
    ui::dialogs().message(QStringLiteral("AAATBN, AAATSTテーブルを作成し、テーブルデータを読み込みます"));
    db::Connection& c = dm().csq;
    if (!c.isOpen()) c.open();

    // Both files are read and checked before the catalog is touched.
    const QDir folder(definitionFolder_);
    DefinitionFile tbn = readDefinitions(
        folder.filePath(QStringLiteral("tbl.csv")),
        QStringLiteral(" Insert into AAATBN (CNT, BID, TBID, SKB, TNAM, TYO) Values  ("), 6, {1, 2, 3});
    // Column names and kinds become statement text when tables are built: only names and type
    // names are stored.
    DefinitionFile tst = readDefinitions(
        folder.filePath(QStringLiteral("tblstrc.csv")),
        QStringLiteral(" Insert into AAATST (CNT, BID, TBID, CID, CNAM, KT, LN, DPW, TYO)  Values  ("), 9,
        {1, 2, 3, 4, 7, 8},
        {{5, isColumnName, "列名になりません (文字、数字と _ で、数字で始まらない名前にしてください)"},
         {6, isTypeName, "型名になりません (Integer、nchar(10) のような名前にしてください)"}});
    rebuildProblems_ << tbn.problems << tst.problems;

    // A file with nothing to store is the wrong file: the catalog stays as it is.
    for (const auto& [name, def] : {std::pair{QStringLiteral("tbl.csv"), &tbn},
                                    std::pair{QStringLiteral("tblstrc.csv"), &tst}}) {
        if (!def->statements.isEmpty()) continue;
        QString text = QStringLiteral("%1 に読み込める行がありません。テーブル一覧は元のままです。")
                           .arg(folder.filePath(name));
        if (!def->problems.isEmpty()) text += QLatin1Char('\n') + def->problems.join(QLatin1Char('\n'));
        throw sys::Error(text);
    }

    // The catalog is touched only after a verified backup of the file.
    if (!backedUpBefore(c, QStringLiteral("テーブル一覧は元のままです。")))
        throw sys::Reported(QStringLiteral("バックアップを作れないため、テーブル一覧を作り直しませんでした"));

    Batch batch(*this);
    auto load = [&](const QString& drop, const QString& create, const DefinitionFile& def) {
        sqw = drop;
        c.execute(sqw);
        sqw = create;
        c.execute(sqw);
        for (qsizetype i = 0; i < def.statements.size(); ++i) {
            sqw = def.statements[i];
            try {
                uexSql();
            } catch (const db::TransactionLost&) {
                throw;  // nothing of the rebuild is left: the catalog is as it was
            } catch (const db::DatabaseError& e) {
                rebuildProblems_ << QStringLiteral("%1 line %2: %3")
                                        .arg(def.file)
                                        .arg(def.lineNumbers[static_cast<size_t>(i)])
                                        .arg(e.message());
            }
        }
    };
    load(QStringLiteral(" drop table if exists AAATBN  "), kCreateTbn, tbn);
    load(QStringLiteral(" drop table if exists AAATST "), kCreateTst, tst);
    batch.commit();

    QString closing = traits_.rebuildClosing;
    if (!rebuildProblems_.isEmpty())
        closing += QStringLiteral("\n") + QStringLiteral("次の行は読み込めませんでした:\n") +
                   rebuildProblems_.join(QLatin1Char('\n'));
    ui::dialogs().message(closing);
}

// ---------------------------------------------------------------- statement builder

void RecordForm::ucNul(QString& st, int id, int il, const QString& column) {
    if (id < 1 || id > 3) return;  // any other kind leaves the value unchanged
    try {
        st = convertValue(st, id, il, column).literal;
    } catch (sys::Error& e) {
        if (!column.isEmpty()) e.setSubject(columnCaption(stnm, column));
        throw;
    }
}

QString RecordForm::columnCaption(const QString& table, const QString& column) const {
    return columnCaptions_.value((table + QLatin1Char('.') + column).toUpper(), column);
}

void RecordForm::setColumnCaption(const QString& table, const QString& column, const QString& caption) {
    columnCaptions_.insert((table + QLatin1Char('.') + column).toUpper(), caption);
}

void RecordForm::ucSql(int id) {
    // A build abandoned by a failure leaves no statement behind to be executed.
    struct ClearOnFailure {
        QString& text;
        const int failures = std::uncaught_exceptions();
        ~ClearOnFailure() {
            if (std::uncaught_exceptions() > failures) text.clear();
        }
    } abandoned{sqw};
    if (id == 7) {  // convert slot 9 for the column on which qst stands
        db::Query& q = dm().qst;
        sa(7) = q.asString(QStringLiteral("KT"));
        ColumnDef c;
        c.name = q.asString(QStringLiteral("CNAM"));
        c.kt = sa(7);
        const int iLen = q.fieldIndex(QStringLiteral("LN"));
        if (!q.isNull(iLen)) c.ln = q.asInteger(iLen);
        ucNul(sa(9), c.conversionKind(), c.cutLength(), c.name);
        return;
    }
    if (id < 1 || id > 6) return;

    const std::vector<ColumnDef> cols = catalogColumns();
    if (cols.empty())
        throw sys::Error(QString(), QStringLiteral("テーブル一覧にテーブル %1 の列がありません").arg(stnm),
                         QStringLiteral("sqdb-catalog でテーブル一覧を作り直してください"));
    auto convert = [&](int slot, const ColumnDef& c) {
        sa(9) = sa(slot);
        sa(7) = c.kt;
        ucNul(sa(9), c.conversionKind(), c.cutLength(), c.name);
        return sa(9);
    };
    QString s;
    switch (id) {
    case 1:  // SELECT of every catalogued column, then the tail
        s = QStringLiteral(" select ") + cols[0].name;
        for (size_t i = 1; i < cols.size(); ++i) s += QStringLiteral(", ") + cols[i].name;
        s += QStringLiteral(" from ") + stnm + swh;
        break;
    case 2: {  // INSERT with the converted values of slots 11 and on
        s = QStringLiteral(" insert into ") + stnm + QStringLiteral(" ( ") + cols[0].name;
        sa(1) = convert(11, cols[0]);
        for (size_t i = 1; i < cols.size(); ++i) {
            const int slot = 11 + static_cast<int>(i);
            sa(slot) = convert(slot, cols[i]);
            s += QStringLiteral(", ") + cols[i].name;
            sa(1) = sa(1) + QStringLiteral(", ") + sa(slot);
        }
        s += QStringLiteral(" ) values ( ") + sa(1) + QStringLiteral(" ) ");
        break;
    }
    case 3: {  // UPDATE of every column with the converted slots, then the key tail
        s = QStringLiteral(" update ") + stnm + QStringLiteral(" set ");
        for (size_t i = 0; i < cols.size(); ++i) {
            const int slot = 11 + static_cast<int>(i);
            sa(slot) = convert(slot, cols[i]);
            if (i > 0) s += QStringLiteral(", ");
            s += cols[i].name + QStringLiteral(" = ") + sa(slot);
        }
        s += swh;
        break;
    }
    case 4: {  // INSERT with the parameters :p0, :p1, ... in catalog order
        s = QStringLiteral(" insert into ") + stnm + QStringLiteral(" ( ") + cols[0].name;
        sa(2) = QStringLiteral(" :p0 ");
        for (size_t n = 1; n < cols.size(); ++n) {
            s += QStringLiteral(", ") + cols[n].name;
            sa(2) = sa(2) + QStringLiteral(", ") + QStringLiteral(" :p") + QString::number(n);
        }
        s += QStringLiteral(" ) values ( ") + sa(2) + QStringLiteral(" ) ");
        break;
    }
    case 5: {  // UPDATE with parameters; the key's value is the parameter after the last column
        s = QStringLiteral(" update ") + stnm + QStringLiteral(" set ") + cols[0].name + QStringLiteral(" = :p0 ");
        for (size_t n = 1; n < cols.size(); ++n)
            s += QStringLiteral(", ") + cols[n].name + QStringLiteral(" = :p") + QString::number(n);
        s += swh + QStringLiteral(" :p") + QString::number(cols.size());
        break;
    }
    case 6: {  // CREATE TABLE from the catalog
        const bool tagged = stdb == QLatin1String("csq");
        s = tagged ? QStringLiteral(" create table if not exists ") + stnm + QStringLiteral("(")
                   : QStringLiteral(" create table ") + stnm + QStringLiteral("( ");
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i > 0) s += QStringLiteral(", ");
            sa(3) = cols[i].name + QStringLiteral(" ");
            sa(4) = cols[i].kt;
            if (cols[i].isText() && (tagged || stdb == QLatin1String("csm"))) sa(4) = QStringLiteral("nchar ");
            sa(5) = cols[i].ln ? QString::number(*cols[i].ln) : QString();
            s += QStringLiteral(" ") + sa(3) + sa(4);
            if (!sa(5).isEmpty()) s += QStringLiteral("(") + sa(5) + QStringLiteral(") ");
        }
        s += QStringLiteral(") ");
        break;
    }
    default:
        break;
    }
    sqw = s;
}

void RecordForm::uexSql() {
    db::Connection& c = dm().csq;
    const bool batched = batchDepth_ > 0;
    static const QString point = QStringLiteral("uexsql");
    ui::BusyCursor busy;
    try {
        if (batched) c.savepoint(point);
        {
            // Exactly one statement: text after it is refused, never run.
            db::Statement statement = c.prepare(sqw);
            statement.execute();
        }
        if (batched)
            c.release(point);
        else
            c.commit();
    } catch (...) {
        if (batched)
            c.rollbackTo(point);
        else
            c.rollback();
        throw;
    }
}

void RecordForm::inWriteTransaction(const std::function<void()>& work) {
    Batch batch(*this);
    work();
    batch.commit();
}

namespace {

// The savepoint that holds the part of a batch nested at depth (2 and on).
QString batchPoint(int depth) { return QStringLiteral("batch%1").arg(depth); }

}  // namespace

RecordForm::Batch::Batch(RecordForm& f) : f_(f) {
    db::Connection& c = f_.dm().csq;
    if (f_.batchDepth_ == 0) {
        c.beginTransaction();
        f_.batchCatalog_.clear();
    } else {
        c.savepoint(batchPoint(f_.batchDepth_ + 1));
    }
    depth_ = ++f_.batchDepth_;
}

RecordForm::Batch::~Batch() {
    if (!done_) {
        --f_.batchDepth_;
        if (depth_ == 1) {
            f_.dm().csq.rollback();
            f_.batchCatalog_.clear();
        } else {
            f_.dm().csq.rollbackTo(batchPoint(depth_));
        }
    }
}

void RecordForm::Batch::commit() {
    if (done_) return;
    if (depth_ == 1)
        f_.dm().csq.commit();
    else
        f_.dm().csq.release(batchPoint(depth_));
    done_ = true;
    --f_.batchDepth_;
    if (f_.batchDepth_ == 0) f_.batchCatalog_.clear();
}

// ---------------------------------------------------------------- bootstrap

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

// ---------------------------------------------------------------- start-up

bool RecordForm::catalogTablesMissing() const {
    try {
        db::Statement q = dm().csq.prepare(QStringLiteral(
            "select count(*) from sqlite_master where type = 'table' and name in ('AAATBN', 'AAATST')"));
        return q.next() && q.text(0) != "2";
    } catch (const std::exception&) {
        return false;  // an unreadable file: building a catalog would not help
    }
}

QString RecordForm::startupFailureText(const QString& error) const {
    QString text;
    switch (startStage_) {
    case StartStage::Opening:
        text = QStringLiteral("データベースを開けませんでした。");
        break;
    case StartStage::Tables:
        text = QStringLiteral("テーブル %1 を用意できませんでした。").arg(startTable_);
        break;
    case StartStage::FirstDisplay:
        text = QStringLiteral("起動時の表示を用意できませんでした。");
        break;
    }
    text += QStringLiteral("\n") + error;
    if (startStage_ != StartStage::Opening && catalogTablesMissing())
        text += QStringLiteral("\n\nSQDB.DB にテーブル一覧 (AAATBN, AAATST) がありません。"
                               "このフォルダで sqdb-catalog を実行して作成してから、もう一度開いてください。");
    return text;
}

void RecordForm::backUpLater() {
    if (startupBackup_ || !dm().csq.isOpen()) return;
    startupBackup_ = std::make_unique<StartupBackup>(QFileInfo(dm().csq.database()).absoluteFilePath(),
                                                     [](const QString& failure) { ui::dialogs().message(failure); });
}

void RecordForm::FormActivate() {
    if (startupMarkerText() != startupMarkerDesign()) return;
    if (startFailed_ && !retryArmed_) return;
    inStartup_ = true;
    try {
        uqCdb();
        startStage_ = StartStage::FirstDisplay;
        startupSteps();
        startFailed_ = false;
        backUpLater();
    } catch (const sys::Reported&) {
        startFailed_ = true;
    } catch (const std::exception& e) {
        startFailed_ = true;
        const auto* err = dynamic_cast<const sys::Error*>(&e);
        ui::dialogs().error(startupFailureText(err ? err->text() : QString::fromUtf8(e.what())));
    }
    retryArmed_ = false;
    inStartup_ = false;
}

void RecordForm::FormDeactivate() {
    if (!inStartup_) retryArmed_ = true;
}

// ---------------------------------------------------------------- entry helpers

bool RecordForm::IsNum(const QString& st) const {
    for (QChar c : st)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))) return false;
    return true;
}

void RecordForm::ucDt(QString& sdt, int key, int shift) {
    if (sdt.isEmpty()) sdt = sys::formatDate(sys::today());
    const std::optional<sys::Date> d = sys::parseDate(sdt);
    if (!d) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        return;
    }
    const bool months = shift == ui::ssShift;
    sys::Date r = *d;
    if (key == ui::vk::Up) r = months ? sys::addMonths(r, -1) : sys::addDays(r, -1);
    if (key == ui::vk::Down) r = months ? sys::addMonths(r, 1) : sys::addDays(r, 1);
    if (!r.ok() || int(r.year()) < 1 || int(r.year()) > 9999) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        return;
    }
    sdt = sys::formatDate(r);
}

void RecordForm::ucDtMM(QString& sdt, int key) {
    if (sdt.isEmpty()) {
        const sys::Date t = sys::today();
        sdt = sys::formatMonth(t.year() / t.month());
    }
    const std::optional<sys::Date> d = sys::parseDate(sdt + QStringLiteral("/01"));
    if (!d) throw sys::msg::notMonth(sdt);
    sys::Date r = *d;
    if (key == ui::vk::Up) r = sys::addMonths(r, -1);
    if (key == ui::vk::Down) r = sys::addMonths(r, 1);
    sdt = sys::formatMonth(r.year() / r.month());
}

}  // namespace framework
