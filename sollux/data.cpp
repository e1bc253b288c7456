// Sollux's data module: the shared connection and queries plus the two grid queries.
#include "sollux/data.h"

namespace sollux {

Tdm::Tdm() : q1(csq), q2(csq) {
    q1.setSql(QStringLiteral("select * from ATNKI"));
    q2.setSql(QStringLiteral("select * from ATNHD"));
    q1.setUpdateTable(QStringLiteral("ATNKI"));
    q2.setUpdateTable(QStringLiteral("ATNHD"));
}

}  // namespace sollux
