// The catalog rebuild, the table bootstrap at start-up and the start-up retry rule.
#include "tests/support/framework_fixture.h"

#include "platform/sys/textfile.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using testsupport::FrameworkTest;

namespace {

// Traits of a program with two seeded tables and one without an example row.
framework::ProgramTraits seededTraits(int* refreshes) {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Test");
    t.fullDatabasePath = false;
    t.rebuildClosing = QStringLiteral("読込終了");
    t.tables = {
        {QStringLiteral("ATNHD"), 5,
         {"1", "仮地名", "35.68123", "139.76712", "2022/10/05", "05", "58", "17", "47", "17", "49", "53",
          "-86", "11", "52", "36", "-133", "0", "21497", "64253", "42756", "入力例"},
         [refreshes] { ++*refreshes; }},
        {QStringLiteral("ATNKI"), 6,
         {"1", "2022/10/05", "仮地名", "21.0", "80", "15", "25", "晴", "晴", "晴", "北東風弱"},
         [refreshes] { ++*refreshes; }},
        {QStringLiteral("AUYFP"), 0, {}, {}},
    };
    return t;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_F(FrameworkTest, RebuildGivesTheTwelveTablesAndIsRepeatable) {
    shippedCatalog();
    const QStringList tables = rows(QStringLiteral("select TNAM from AAATBN order by CNT"));
    EXPECT_EQ(tables, (QStringList{"AUYDD", "AUYMM", "AUYYS", "AUYKZL", "AUYFP", "AUYFT", "AKZDTY",
                                   "AKZLST", "AKZGIO", "LKSZ", "ATNKI", "ATNHD"}));
    EXPECT_EQ(rows(QStringLiteral("select CNAM from AAATST t join AAATBN b on b.TBID = t.TBID "
                                  "where b.TNAM = 'ATNKI' order by t.CNT")),
              (QStringList{"CNT", "DT", "TNAM", "ASON", "ASIT", "SLON", "SHON", "ATEN", "HTEN", "YTEN", "TYO"}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AAATST t join AAATBN b on b.TBID = t.TBID "
                                  "where b.TNAM = 'ATNHD'")),
              QStringList{QStringLiteral("22")});
    EXPECT_TRUE(form->rebuildProblems().isEmpty());
    const QStringList first = rows(QStringLiteral("select * from AAATST order by CNT"));
    shippedCatalog();
    EXPECT_EQ(rows(QStringLiteral("select * from AAATST order by CNT")), first);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AAATBN")), QStringList{QStringLiteral("12")});
}

TEST_F(FrameworkTest, RebuildStoresFieldsAsTheirKinds) {
    QDir().mkdir(QStringLiteral("def"));
    writeFile(QStringLiteral("def/tbl.csv"), QByteArray("1,1,1,,AB,\r\n2,x,2,S,CD,memo\r\n3,1,3,S\r\n"));
    writeFile(QStringLiteral("def/tblstrc.csv"), QByteArray("1,1,1,1,CNT,Integer,,5,it's\r\n"));
    form->setDefinitionFolder(QStringLiteral("def"));
    form->uqTst(3);
    EXPECT_EQ(rows(QStringLiteral("select CNT, SKB, TNAM, TYO from AAATBN")), QStringList{"1|<null>|AB|"});
    EXPECT_EQ(rows(QStringLiteral("select CNAM, KT, LN, DPW, TYO from AAATST")),
              QStringList{"CNT|Integer|<null>|5|it's"});
    ASSERT_EQ(form->rebuildProblems().size(), 2);
    EXPECT_TRUE(form->rebuildProblems()[0].contains(QStringLiteral("line 2")));
    EXPECT_TRUE(form->rebuildProblems()[1].contains(QStringLiteral("line 3")));
    EXPECT_TRUE(dialogs.messages.last().startsWith(QStringLiteral("読込終了")));
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("line 2")));
}

TEST_F(FrameworkTest, RebuildWithAMissingFileKeepsTheOldCatalog) {
    shippedCatalog();
    QDir().mkdir(QStringLiteral("half"));
    writeFile(QStringLiteral("half/tbl.csv"), QByteArray("1,1,1,,ONLY,\r\n"));
    form->setDefinitionFolder(QStringLiteral("half"));
    try {
        form->uqTst(3);
        FAIL() << "no error";
    } catch (const sys::FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("tblstrc.csv")));
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AAATBN")), QStringList{QStringLiteral("12")});
    EXPECT_FALSE(dm->csq.inTransaction());
}

TEST_F(FrameworkTest, BootstrapCreatesSeedsOnceAndLeavesFilledTablesAlone) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    form->uqCdb();
    EXPECT_EQ(form->stdb, QStringLiteral("csq"));
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI")),
              QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱"});
    EXPECT_EQ(rows(QStringLiteral("select NDS, NIS, NTS, NTZS, TYO from ATNHD")), QStringList{"21497|64253|42756|-133|入力例"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP")), QStringList{"0"});

    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (2, '2022/10/06')"));
    exec(QStringLiteral("delete from ATNHD"));
    form->uqCdb();
    EXPECT_EQ(rows(QStringLiteral("select CNT from ATNKI order by CNT")), (QStringList{"1", "2"}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"1"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP")), QStringList{"0"});
    EXPECT_EQ(refreshes, 3);
}

TEST_F(FrameworkTest, BootstrapTellsOfATableMissingFromTheCatalogAndGoesOn) {
    int refreshes = 0;
    framework::ProgramTraits t = seededTraits(&refreshes);
    t.tables.insert(t.tables.begin(), {QStringLiteral("NOTLISTED"), 0, {}, {}});
    openWith(t);
    shippedCatalog();
    form->uqCdb();
    EXPECT_TRUE(dialogs.messages.contains(QStringLiteral("NOTLISTED ﾃｰﾌﾞﾙ名が見つかりません")));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'NOTLISTED'")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"1"});
}

TEST_F(FrameworkTest, StartupWithoutCatalogFailsOnceAndRetriesOnlyAfterTheUserReturns) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    form->FormActivate();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("AAATBN")));
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("sqdb-catalog")));
    EXPECT_EQ(form->startups, 0);
    EXPECT_EQ(form->marker, QStringLiteral("marker"));

    form->FormActivate();  // the activation that follows closing the error box
    EXPECT_EQ(dialogs.errors.size(), 1);

    shippedCatalog();
    form->FormDeactivate();  // the user goes elsewhere and comes back
    form->FormActivate();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(form->startups, 1);
    form->FormDeactivate();
    form->FormActivate();
    EXPECT_EQ(form->startups, 1);
}

TEST_F(FrameworkTest, DatabaseFileIsPrivate) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    form->uqCdb();
    struct stat st {};
    ASSERT_EQ(stat("SQDB.DB", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FrameworkTest, DropModeRemovesTheTable) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    form->uqCdb();
    form->stnm = QStringLiteral("AUYFP");
    form->uqCtbl(4);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'AUYFP'")), QStringList{"0"});
}

}  // namespace
