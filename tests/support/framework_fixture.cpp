// A framework form without a window over a database in a temporary directory.
#include "tests/support/framework_fixture.h"

#include "tests/support/rows.h"

#include <QDir>

namespace testsupport {

void FrameworkTest::SetUp() {
    dir = std::make_unique<TempDir>();
    framework::ProgramTraits t;
    t.name = QStringLiteral("Test");
    t.rebuildClosing = QStringLiteral("読込終了");
    openWith(t);
}

void FrameworkTest::openWith(framework::ProgramTraits t) {
    form.reset();
    dm.reset();
    dm = std::make_unique<framework::DataModule>(t.hasLookupQuery);
    form = std::make_unique<BareForm>(std::move(t));
    form->attachDataModule(*dm);
    dm->csq.setDatabase(QDir::current().filePath(QStringLiteral("SQDB.DB")));
    dm->csq.open();
    form->stdb = QStringLiteral("csq");
}

void FrameworkTest::makeCatalog(const QStringList& tables, const QStringList& columns) {
    exec(QStringLiteral("drop table if exists AAATBN; drop table if exists AAATST;"
                        "create table AAATBN ( CNT Integer, BID Integer, TBID Integer, SKB nchar(4), TNAM nchar(14), TYO nchar(40) );"
                        "create table AAATST ( CNT Integer, BID Integer, TBID Integer, CID Integer, CNAM nchar(14), KT nchar(10), LN Integer, DPW Integer, TYO nchar(40) );"));
    int n = 0;
    for (const QString& t : tables) {
        const QStringList p = t.split(QLatin1Char(':'));
        exec(QStringLiteral("insert into AAATBN values (%1, 1, %2, NULL, '%3', NULL)").arg(++n).arg(p[0], p[1]));
    }
    n = 0;
    for (const QString& c : columns) {
        const QStringList p = c.split(QLatin1Char(':'));
        exec(QStringLiteral("insert into AAATST values (%1, 1, %2, %1, '%3', '%4', %5, %6, NULL)")
                 .arg(++n)
                 .arg(p[0], p[1], p[2], p[3].isEmpty() ? QStringLiteral("NULL") : p[3], p[4]));
    }
}

void FrameworkTest::shippedCatalog() {
    form->setDefinitionFolder(QStringLiteral(CATALOG_DIR));
    form->uqTst(3);
    dialogs.messages.clear();
}

void FrameworkTest::shippedWeatherTable() {
    shippedCatalog();
    form->stnm = QStringLiteral("ATNKI");
    form->ucSql(6);
    form->uexSql();
}

QStringList FrameworkTest::rows(const QString& sql) { return tableRows(dm->csq, sql); }

void FrameworkTest::exec(const QString& sql) { dm->csq.execute(sql); }

framework::ProgramTraits seededTraits(int* refreshes) {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Test");
    t.fullDatabasePath = false;
    t.rebuildClosing = QStringLiteral("読込終了");
    const auto count = [refreshes] {
        if (refreshes) ++*refreshes;
    };
    t.tables = {
        {QStringLiteral("ATNHD"), 5,
         {"1", "仮地名", "35.68123", "139.76712", "2022/10/05", "05", "58", "17", "47", "17", "49", "53",
          "-86", "11", "52", "36", "-133", "0", "21497", "64253", "42756", "入力例"},
         count},
        {QStringLiteral("ATNKI"), 6,
         {"1", "2022/10/05", "仮地名", "21.0", "80", "15", "25", "晴", "晴", "晴", "北東風弱"},
         count},
        {QStringLiteral("AUYFP"), 0, {}, {}},
    };
    return t;
}

}  // namespace testsupport
