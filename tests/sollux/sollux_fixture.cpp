// Sollux started on a ready database in a temporary directory.
#include "tests/sollux/sollux_fixture.h"

#include "tests/support/framework_fixture.h"

#include <QApplication>
#include <QDir>

namespace testsupport {

void SolluxTest::SetUp() {
    dir = std::make_unique<TempDir>();
    makeCatalog();
    dialogs.messages.clear();
    start();
}

void SolluxTest::TearDown() {
    form.reset();
    dm.reset();
    QApplication::processEvents();
}

void SolluxTest::makeCatalog() {
    framework::DataModule d;
    BareForm f{framework::ProgramTraits{}};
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

QStringList SolluxTest::rows(const QString& sql) {
    db::Query q(dm->csq);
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
