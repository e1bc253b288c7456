// Sollux started on a ready database in a temporary directory.
#include "tests/sollux/sollux_fixture.h"

#include "framework/headless_form.h"

#include <QApplication>
#include "tests/support/rows.h"

#include <QDir>

namespace testsupport {

void SolluxTest::SetUp() {
    dir = std::make_unique<TempDir>();
    buildShippedCatalog();
    dialogs.messages.clear();
    start();
}

void SolluxTest::TearDown() {
    form.reset();
    dm.reset();
    QApplication::processEvents();
}

void buildShippedCatalog() {
    framework::DataModule d;
    framework::HeadlessForm f{framework::ProgramTraits{}};
    f.attachDataModule(d);
    d.csq.setDatabase(QStringLiteral("SQDB.DB"));
    f.setDefinitionFolder(QStringLiteral(CATALOG_DIR));
    f.uqTst(3);
}

void SolluxTest::start() {
    form = std::make_unique<sollux::TSolluxF>();
    dm.emplace();
    form->attach(*dm);
    ASSERT_TRUE(showActive(form->window().widget()));
}

QStringList SolluxTest::rows(const QString& sql) { return tableRows(dm->csq, sql); }

}  // namespace testsupport
