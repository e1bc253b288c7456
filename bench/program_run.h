// What the program benchmarks share: a program's window started offscreen on a new database in a
// temporary folder, with every question answered yes, and the check of a C API return code.
#pragma once

#include "framework/startup_backup.h"
#include "platform/ui/dialogs.h"
#include "tests/support/shipped_catalog.h"
#include "tests/support/ui_helpers.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace bench {

// Every question answered yes, nothing shown; an error ends the benchmark.
class SilentDialogs : public ui::Dialogs {
public:
    void message(const QString&) override {}
    bool question(const QString&, ui::Answer) override { return true; }
    void error(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
        std::exit(1);
    }
};

// Ends the benchmark with SQLite's message when rc is a failure.
inline void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The main form and its data module (which outlives the form) on SQDB.DB in a temporary folder
// that holds the shipped catalog.
template <typename Form, typename DataModule>
struct ProgramRun {
    SilentDialogs dialogs;
    QTemporaryDir tmp;
    std::optional<DataModule> dm;
    std::optional<Form> form;

    // Builds the catalog, creates the form, then the data module, and shows the window; false
    // when it did not become the active window.
    bool start() {
        ui::setDialogs(&dialogs);
        // What is measured is the program's own work, without the start-up backup beside it.
        framework::StartupBackup::setDelay(std::nullopt);
        QDir::setCurrent(tmp.path());
        testsupport::buildShippedCatalog();
        form.emplace();
        dm.emplace();
        form->attach(*dm);
        return testsupport::showActive(form->window().widget());
    }

    // Closes the window and starts the program again on the same database, as a new start
    // would: the form goes first, then the data module. False when the window did not become
    // active.
    bool restart() {
        form.reset();
        dm.reset();
        form.emplace();
        dm.emplace();
        form->attach(*dm);
        return testsupport::showActive(form->window().widget());
    }
};

}  // namespace bench
