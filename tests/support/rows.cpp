// Reading rows back in tests.
#include "tests/support/rows.h"

namespace testsupport {

QStringList tableRows(db::Connection& c, const QString& sql) {
    db::Query q(c);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList vals;
        for (int i = 0; i < q.fieldCount(); ++i) vals << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i));
        out << vals.join(QLatin1Char('|'));
    }
    return out;
}

QStringList queryRows(const db::Query& q) {
    QStringList out;
    if (!q.active()) return out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList vals;
        for (int i = 0; i < q.fieldCount(); ++i)
            vals << (q.isNullAt(r, i) ? QStringLiteral("<null>") : q.valueAt(r, i));
        out << vals.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace testsupport
