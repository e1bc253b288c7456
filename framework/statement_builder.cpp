// The statement builder of the form: each statement (SELECT, INSERT, UPDATE, their parameter
// forms, CREATE TABLE) generated from the catalogued columns of the current table into sqw, with
// the values of the slots converted by their column's kind.
#include "framework/record_form.h"

#include "platform/sys/errors.h"

#include <exception>

namespace framework {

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

}  // namespace framework
