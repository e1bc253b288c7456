// The catalog operations of the form: looking a table up in AAATBN, reading its columns from
// AAATST (once per batch), the checks that keep a catalogued name or kind from changing a
// statement, and the rebuild of both catalog tables from their definition files.
#include "framework/record_form.h"

#include "framework/backup_store.h"
#include "platform/sys/errors.h"
#include "platform/sys/textfile.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace framework {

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
                // Listed like the lines refused before the rebuild; SQLite's own words only as the detail.
                rebuildProblems_ << QStringLiteral("%1 の %2 行目: %3 (詳細: %4)")
                                        .arg(def.file)
                                        .arg(def.lineNumbers[static_cast<size_t>(i)])
                                        .arg(e.reason(), e.message());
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

}  // namespace framework
