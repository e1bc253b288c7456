// The indexes the bootstrap makes from the program's table list: their names and columns, a
// second start, failures told once while the start goes on, a table created again, a CSV read.
#include "tests/support/framework_fixture.h"

#include "framework/csv_transfer.h"

#include <QDir>
#include <QFile>
#include <functional>

using testsupport::FrameworkTest;

namespace {

// Two seeded tables and one without an example row, each with indexes; the refresh steps count.
framework::ProgramTraits indexedTraits(int* refreshes) {
    framework::ProgramTraits t = testsupport::seededTraits(refreshes);
    t.tables[0].indexes = {{"CNT"}};
    t.tables[1].indexes = {{"CNT"}, {"DT", "CNT"}};
    t.tables[2] = framework::TableSeed(QStringLiteral("AUYDD"), 0, {}, {}, {{"CNT"}, {"KID", "CNT"}});
    return t;
}

// The same tables without any index, as an older program would have left the file.
framework::ProgramTraits withoutIndexes(framework::ProgramTraits t) {
    for (framework::TableSeed& s : t.tables) s.indexes.clear();
    return t;
}

// Every index in the file as "NAME on TABLE (COLUMNS)", by name.
const QString kIndexes = QStringLiteral(
    "select m.name || ' on ' || m.tbl_name || ' (' || "
    "(select group_concat(name, ', ') from (select name from pragma_index_info(m.name) order by seqno)) || ')' "
    "from sqlite_master m where m.type = 'index' order by m.name");

const QStringList kAllIndexes = {"ATNHD_CNT on ATNHD (CNT)", "ATNKI_CNT on ATNKI (CNT)", "ATNKI_DT on ATNKI (DT, CNT)",
                                 "AUYDD_CNT on AUYDD (CNT)", "AUYDD_KID on AUYDD (KID, CNT)"};

// What must not change when indexes are added: the catalog, the tables' definitions and rows.
const QString kCatalogAndTables = QStringLiteral(
    "select 'TBN', CNT, BID, TBID, SKB, TNAM, TYO, NULL, NULL, NULL from AAATBN union all "
    "select 'TST', CNT, BID, TBID, CID, CNAM, KT, LN, DPW, TYO from AAATST union all "
    "select 'SQL', name, sql, NULL, NULL, NULL, NULL, NULL, NULL, NULL from sqlite_master where type = 'table' "
    "order by 1, 2, 3, 4, 5, 6");

TEST_F(FrameworkTest, BootstrapMakesTheDeclaredIndexesOnceAndLeavesTablesAsTheCatalogMakesThem) {
    // A file an older program made: the tables and their rows, no index.
    openWith(withoutIndexes(indexedTraits(nullptr)));
    shippedCatalog();
    form->uqCdb();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(rows(kIndexes), QStringList{});
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (2, '2022/10/06')"));
    const QStringList before = rows(kCatalogAndTables);
    const QStringList weather = rows(QStringLiteral("select * from ATNKI order by rowid"));

    openWith(indexedTraits(nullptr));
    form->FormActivate();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->startups, 1);
    EXPECT_EQ(rows(kIndexes), kAllIndexes);
    EXPECT_EQ(rows(kCatalogAndTables), before);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by rowid")), weather);
    // A second start finds them there: no failure, no second copy.
    form->uqCdb();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(kIndexes), kAllIndexes);
    EXPECT_EQ(rows(kCatalogAndTables), before);
}

TEST_F(FrameworkTest, IndexesOnANewFileAreThereBeforeTheRefreshSteps) {
    QStringList seenByRefresh;
    framework::ProgramTraits t = indexedTraits(nullptr);
    t.tables[0].refresh = [&] { seenByRefresh = rows(kIndexes); };
    openWith(t);
    shippedCatalog();
    form->FormActivate();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seenByRefresh, kAllIndexes);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI")),
              QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱"});
}

// The TBID of a shipped table, for statements that change its catalog rows.
QString tbidOf(const char* table) {
    return QStringLiteral("(select TBID from AAATBN where TNAM = '%1')").arg(QString::fromUtf8(table));
}

TEST_F(FrameworkTest, IndexThatCannotBeMadeIsToldOnceAndTheStartGoesOn) {
    struct Case {
        const char* name;
        std::function<void(framework::ProgramTraits&)> traits;  // changes to the declared indexes
        QString change;          // SQL applied after the catalog is built
        QStringList failed;      // the names the one message tells of
        QStringList made;        // every index in the file afterwards
    };
    const std::vector<Case> cases = {
        {"a catalog that lacks the column",
         {},
         "update AAATST set CNAM = 'DAY' where CNAM = 'DT' and TBID = " + tbidOf("ATNKI"),
         {"ATNKI_DT"},
         {"ATNHD_CNT on ATNHD (CNT)", "ATNKI_CNT on ATNKI (CNT)", "AUYDD_CNT on AUYDD (CNT)",
          "AUYDD_KID on AUYDD (KID, CNT)"}},
        {"names taken by other tables in two tables",
         {},
         "create table ATNHD_CNT (x); create table AUYDD_KID (x)",
         {"ATNHD_CNT", "AUYDD_KID"},
         {"ATNKI_CNT on ATNKI (CNT)", "ATNKI_DT on ATNKI (DT, CNT)", "AUYDD_CNT on AUYDD (CNT)"}},
        {"a column name that is statement text",
         [](framework::ProgramTraits& t) {
             t.tables[1].indexes = {{"CNT) ; drop table ATNHD ; --"}, {"DT", "CNT DESC"}};
         },
         {},
         {"ATNKI_CNT) ; drop table ATNHD ; --", "ATNKI_DT"},
         {"ATNHD_CNT on ATNHD (CNT)", "AUYDD_CNT on AUYDD (CNT)", "AUYDD_KID on AUYDD (KID, CNT)"}},
        {"an index without columns",
         [](framework::ProgramTraits& t) { t.tables[2].indexes = {{}, {"CNT"}}; },
         {},
         {"AUYDD_"},
         {"ATNHD_CNT on ATNHD (CNT)", "ATNKI_CNT on ATNKI (CNT)", "ATNKI_DT on ATNKI (DT, CNT)",
          "AUYDD_CNT on AUYDD (CNT)"}},
        {"a shorter index after a longer one with the same lead, so with the same name",
         [](framework::ProgramTraits& t) { t.tables[2].indexes = {{"KID", "CNT"}, {"KID"}}; },
         {},
         {"AUYDD_KID"},
         {"ATNHD_CNT on ATNHD (CNT)", "ATNKI_CNT on ATNKI (CNT)", "ATNKI_DT on ATNKI (DT, CNT)",
          "AUYDD_KID on AUYDD (KID, CNT)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.errors.clear();
        dm->csq.close();
        ASSERT_TRUE(QFile::remove(QStringLiteral("SQDB.DB")));
        int refreshes = 0;
        framework::ProgramTraits t = indexedTraits(&refreshes);
        if (c.traits) c.traits(t);
        openWith(t);
        shippedCatalog();
        if (!c.change.isEmpty()) exec(c.change);

        form->FormActivate();
        EXPECT_EQ(dialogs.errors.size(), 1);
        if (dialogs.errors.size() != 1) continue;
        const QString& told = dialogs.errors[0];
        for (const QString& name : c.failed) {
            EXPECT_TRUE(told.contains(QStringLiteral("索引 %1 ").arg(name))) << told.toStdString();
        }
        EXPECT_EQ(told.count(QStringLiteral("を作成できませんでした。")), c.failed.size()) << told.toStdString();
        EXPECT_EQ(form->startups, 1);
        EXPECT_EQ(refreshes, 2);
        EXPECT_EQ(rows(kIndexes), c.made);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"1"});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"1"});
    }
}

TEST_F(FrameworkTest, TableCreatedAgainGetsItsIndexesBack) {
    framework::ProgramTraits t = indexedTraits(nullptr);
    t.hasCreateMode = true;
    openWith(t);
    shippedCatalog();
    form->uqCdb();
    form->stnm = QStringLiteral("AUYDD");
    form->uqCtbl(4);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where tbl_name = 'AUYDD'")), QStringList{"0"});
    form->stnm = QStringLiteral("AUYDD");
    form->uqTst(4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(kIndexes), kAllIndexes);

    // One that cannot be made is told there and then; the table is made all the same.
    form->uqCtbl(4);
    exec(QStringLiteral("create table AUYDD_KID (x)"));
    form->stnm = QStringLiteral("AUYDD");
    form->uqTst(4);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("索引 AUYDD_KID "))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'AUYDD'")),
              QStringList{"1"});
    EXPECT_TRUE(rows(kIndexes).contains(QStringLiteral("AUYDD_CNT on AUYDD (CNT)")));
}

TEST_F(FrameworkTest, CsvReadKeepsTheIndexes) {
    openWith(indexedTraits(nullptr));
    shippedCatalog();
    form->uqCdb();
    QFile f(QStringLiteral("in.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("7,2022/11/01,,,,,,,,,a\r\n8,2022/11/02,,,,,,,,,b\r\n");
    f.close();
    framework::CsvTransfer csv(*form, framework::solluxCsv());
    const framework::CsvReadResult r = csv.readTable(QStringLiteral("ATNKI"), QDir::current().filePath("in.csv"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(rows(QStringLiteral("select CNT, DT from ATNKI order by CNT")),
              (QStringList{"7|2022/11/01", "8|2022/11/02"}));
    EXPECT_EQ(rows(kIndexes), kAllIndexes);
}

}  // namespace
