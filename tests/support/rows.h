// Reading rows back in tests: each row as its values joined by "|", NULL shown as "<null>".
#pragma once

#include "platform/db/database.h"

#include <QStringList>

namespace testsupport {

// The rows of sql on the connection, each as its values joined by "|".
QStringList tableRows(db::Connection& c, const QString& sql);
// The rows an open query holds (what its grid shows), in the same form; empty when closed.
QStringList queryRows(const db::Query& q);

}  // namespace testsupport
