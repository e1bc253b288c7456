// Shared setup of the data layer tests: a connection to a new database file in a temporary
// directory, a helper that reads one column of a query, and readable QString output for gtest.
#pragma once

#include "platform/db/database.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>


namespace dbtest {

// A temporary directory holding test.db, and an open connection to it.
struct OpenDatabase {
    OpenDatabase() {
        conn.setDatabase(QStringLiteral("test.db"));
        conn.open();
    }

    // The texts of the first column of every row of sql.
    QStringList column(const QString& sql) {
        db::Query q(conn);
        q.setSql(sql);
        q.open();
        QStringList texts;
        for (q.first(); !q.eof(); q.next()) texts << q.asString(0);
        return texts;
    }

    testsupport::TempDir dir;
    db::Connection conn;
};

// The gtest fixture over OpenDatabase.
class DbTest : public ::testing::Test, protected OpenDatabase {};

}  // namespace dbtest
