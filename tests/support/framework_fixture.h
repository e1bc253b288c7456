// A framework form without a window over a database in a temporary directory, with scripted
// dialogs and helpers to make catalogs and read rows back.
#pragma once

#include "framework/record_form.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A form of the framework alone; its traits are given by the test.
class BareForm : public framework::RecordForm {
public:
    explicit BareForm(framework::ProgramTraits t) : RecordForm(std::move(t)) {}
    using RecordForm::FormActivate;
    using RecordForm::FormDeactivate;
    QString marker = QStringLiteral("marker");
    int startups = 0;
    std::function<void()> onStartup;

protected:
    QString startupMarkerText() const override { return marker; }
    QString startupMarkerDesign() const override { return QStringLiteral("marker"); }
    void startupSteps() override {
        ++startups;
        if (onStartup) onStartup();
        marker.clear();
    }
};

// A temporary current directory with SQDB.DB open through a bare form.
class FrameworkTest : public ::testing::Test {
protected:
    // Opens the connection on SQDB.DB of the temporary directory, with the given traits.
    void SetUp() override;
    void openWith(framework::ProgramTraits t);
    // Creates the catalog tables and fills them: tables as "TBID:NAME", columns as
    // "TBID:CNAM:KT:LN:DPW" (LN empty for NULL).
    void makeCatalog(const QStringList& tables, const QStringList& columns);
    // Rebuilds the shipped catalog of the twelve tables.
    void shippedCatalog();
    // The shipped catalog, and the weather table ATNKI created empty from it.
    void shippedWeatherTable();
    // The rows of a statement, each as its values joined by "|" (NULL shown as "<null>").
    QStringList rows(const QString& sql);
    // Executes plain SQL.
    void exec(const QString& sql);

    std::unique_ptr<TempDir> dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<framework::DataModule> dm;
    std::unique_ptr<BareForm> form;
};

// Traits of a program with two seeded tables (ATNHD, ATNKI, each counting its refresh step in
// refreshes when given) and one without an example row (AUYFP).
framework::ProgramTraits seededTraits(int* refreshes);

}  // namespace testsupport
