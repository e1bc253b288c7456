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

}  // namespace testsupport
