// The catalog rebuild, the table bootstrap at start-up and the start-up retry rule.
#include "tests/support/framework_fixture.h"

#include "platform/sys/textfile.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <sys/stat.h>

using testsupport::FrameworkTest;
using testsupport::seededTraits;

namespace {

// The ASSERT returns from this helper only, so a failed open marks the test as failed while the
// calling test still runs on. WriteOnly empties a file that is already there, and the QFile
// destructor closes it, so the bytes are on disk when the caller continues.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_F(FrameworkTest, RebuildGivesTheTwelveTablesAndIsRepeatable) {
    shippedCatalog();
    // CNT gives the order of the definition rows. Without it the database could return the names
    // in some other order and the list comparison would be unreliable.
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
    // Taken before the second rebuild and compared row by row in full, so a renumbered, repeated
    // or lost column row would show up.
    const QStringList first = rows(QStringLiteral("select * from AAATST order by CNT"));
    shippedCatalog();
    EXPECT_EQ(rows(QStringLiteral("select * from AAATST order by CNT")), first);
    // Still 12 and not 24, because a rebuild replaces the rows instead of adding to them.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AAATBN")), QStringList{QStringLiteral("12")});
}

TEST_F(FrameworkTest, RebuildStoresFieldsAsTheirKinds) {
    QDir().mkdir(QStringLiteral("def"));
    writeFile(QStringLiteral("def/tbl.csv"), QByteArray("1,1,1,,AB,\r\n2,x,2,S,CD,memo\r\n3,1,3,S\r\n"));
    // The seventh field, LN, is empty, and the last one holds an apostrophe, which would end a
    // quoted SQL literal early if it were not escaped on the way in.
    writeFile(QStringLiteral("def/tblstrc.csv"), QByteArray("1,1,1,1,CNT,Integer,,5,it's\r\n"));
    form->setDefinitionFolder(QStringLiteral("def"));
    form->uqTst(3);
    // The two empty fields end up differently: the empty SKB is stored as null, while the empty
    // TYO stays an empty text.
    EXPECT_EQ(rows(QStringLiteral("select CNT, SKB, TNAM, TYO from AAATBN")), QStringList{"1|<null>|AB|"});
    EXPECT_EQ(rows(QStringLiteral("select CNAM, KT, LN, DPW, TYO from AAATST")),
              QStringList{"CNT|Integer|<null>|5|it's"});
    // The size is asserted because the next lines index the list. A rejected line costs only
    // itself, so the rebuild runs to its end and collects both problems.
    ASSERT_EQ(form->rebuildProblems().size(), 2);
    EXPECT_EQ(form->rebuildProblems()[0], QStringLiteral("tbl.csv の 2 行目: 2 番目の項目 x は整数ではありません"));
    EXPECT_EQ(form->rebuildProblems()[1], QStringLiteral("tbl.csv の 3 行目: 項目が 4 個しかありません (6 個必要です)"));
    // The closing message still reports the end of loading and carries the rejected lines with it,
    // so the user learns of them in the same box.
    EXPECT_TRUE(dialogs.messages.last().startsWith(QStringLiteral("読込終了")));
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("tbl.csv の 2 行目")));
}

TEST_F(FrameworkTest, RebuildWithAMissingFileKeepsTheOldCatalog) {
    shippedCatalog();
    QDir().mkdir(QStringLiteral("half"));
    // Only one file of the pair exists. Its single row would leave a count of 1 if it were stored
    // before the second file was found to be missing.
    writeFile(QStringLiteral("half/tbl.csv"), QByteArray("1,1,1,,ONLY,\r\n"));
    form->setDefinitionFolder(QStringLiteral("half"));
    try {
        form->uqTst(3);
        FAIL() << "no error";
    } catch (const sys::FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("tblstrc.csv")));
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AAATBN")), QStringList{QStringLiteral("12")});
    // A transaction left open by the failed rebuild would still be in force for the statements
    // that follow on this connection.
    EXPECT_FALSE(dm->csq.inTransaction());
}

TEST_F(FrameworkTest, BootstrapCreatesSeedsOnceAndLeavesFilledTablesAlone) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    form->uqCdb();
    EXPECT_EQ(form->stdb, QStringLiteral("csq"));
    // ATNHD and ATNKI were both empty and got their example row, and each seeding ran a refresh
    // step.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI")),
              QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱"});
    EXPECT_EQ(rows(QStringLiteral("select NDS, NIS, NTS, NTZS, TYO from ATNHD")), QStringList{"21497|64253|42756|-133|入力例"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP")), QStringList{"0"});

    // ATNKI now holds two rows and ATNHD none, so the second bootstrap has one table to leave
    // alone and one to seed again.
    exec(QStringLiteral("insert into ATNKI (CNT, DT) values (2, '2022/10/06')"));
    exec(QStringLiteral("delete from ATNHD"));
    form->uqCdb();
    EXPECT_EQ(rows(QStringLiteral("select CNT from ATNKI order by CNT")), (QStringList{"1", "2"}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"1"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP")), QStringList{"0"});
    // Two from the first run plus one for ATNHD. ATNKI adds nothing because it was not empty.
    EXPECT_EQ(refreshes, 3);
}

TEST_F(FrameworkTest, BootstrapTellsOfATableMissingFromTheCatalogAndGoesOn) {
    int refreshes = 0;
    framework::ProgramTraits t = seededTraits(&refreshes);
    // Placed first, so the real tables come after the failing one and the ATNKI count below proves
    // that the loop went on.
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
    // Asserted, because the next lines read the first error.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("AAATBN")));
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("sqdb-catalog")));
    EXPECT_EQ(form->startups, 0);
    // The marker keeps its value when the start fails, which is what leaves the start-up still
    // due.
    EXPECT_EQ(form->marker, QStringLiteral("marker"));

    form->FormActivate();  // the activation that follows closing the error box
    EXPECT_EQ(dialogs.errors.size(), 1);

    shippedCatalog();
    // The deactivation is what permits another try. Without it, the second activation above stayed
    // silent although the start-up was still due.
    form->FormDeactivate();  // the user goes elsewhere and comes back
    form->FormActivate();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(form->startups, 1);
    form->FormDeactivate();
    form->FormActivate();
    // Leaving and returning does not repeat a start that has succeeded.
    EXPECT_EQ(form->startups, 1);
}

// The TBID of a shipped table, for statements that change its catalog rows.
QString tbidOf(const char* table) {
    // Gives a bracketed subquery and not the number itself. It is looked up when the surrounding
    // statement runs, so the case list below can be filled before the catalog it refers to has
    // been built.
    return QStringLiteral("(select TBID from AAATBN where TNAM = '%1')").arg(QString::fromUtf8(table));
}

TEST_F(FrameworkTest, BootstrapTellsOfATableItCannotMakeOrSeedAndGoesOn) {
    struct Case {
        const char* name;
        QString change;  // applied to the shipped catalog before the start
        QString told;    // the start of the one error shown
        QString atnhd;   // what sqlite_master then says of ATNHD
    };
    // The first two cases fail in CREATE, so ATNHD is absent afterwards. In the third, DT becomes
    // an Integer column and cannot take the example's date text. In the fourth, a table with CNT
    // alone is already there, the create statement leaves it as it is, and the example row then
    // finds columns missing.
    const std::vector<Case> cases = {
        {"CREATE with a column twice",
         "update AAATST set CNAM = 'CNT' where CNAM = 'TNAM' and TBID = " + tbidOf("ATNHD"),
         "テーブル ATNHD を作成できませんでした。\n", "0"},
        {"CREATE with a kind the database rejects",
         "update AAATST set KT = 'select' where CNAM = 'NDHH' and TBID = " + tbidOf("ATNHD"),
         "テーブル ATNHD を作成できませんでした。\n", "0"},
        {"example value the column's kind refuses",
         "update AAATST set KT = 'Integer', LN = NULL where CNAM = 'DT' and TBID = " + tbidOf("ATNHD"),
         "テーブル ATNHD に例の行を登録できませんでした。\n", "1"},
        {"example row the table refuses", "create table ATNHD (CNT Integer)",
         "テーブル ATNHD に例の行を登録できませんでした。\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.errors.clear();
        // The cases share one database. A leftover ATNHD would make the last case's own create
        // statement fail, and a filled ATNKI would not be seeded again, so its refresh would not
        // be counted.
        for (const char* t : {"ATNHD", "ATNKI", "AUYFP"}) exec(QStringLiteral("drop table if exists %1").arg(t));
        int refreshes = 0;
        openWith(seededTraits(&refreshes));
        shippedCatalog();
        // Must follow shippedCatalog(), which writes the catalog rows that this statement alters.
        exec(c.change);

        form->FormActivate();
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].startsWith(c.told)) << dialogs.errors[0].toStdString();
        EXPECT_GT(dialogs.errors[0].size(), c.told.size());  // the cause follows
        // Trouble with a single table is reported, but the start-up still counts as done.
        EXPECT_EQ(form->startups, 1);
        EXPECT_EQ(refreshes, 1);  // ATNKI's only
        EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'ATNHD'")),
                  QStringList{c.atnhd});
        // The table was made but its example row was refused, so it must be there and empty.
        if (c.atnhd == QLatin1String("1")) {
            EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNHD")), QStringList{"0"});
        }
        // ATNKI comes after ATNHD in the table list, so its row shows that the work went on past
        // the failure.
        EXPECT_EQ(rows(QStringLiteral("select * from ATNKI")),
                  QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱"});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP")), QStringList{"0"});
    }
}

TEST_F(FrameworkTest, RefreshStepsRunOnceEveryTableIsThere) {
    QStringList log;
    framework::ProgramTraits t = seededTraits(nullptr);
    // ATNHD is the first table in the list, yet its refresh already finds the later ones. A
    // refresh run straight after its own table's creation would log an empty list here.
    t.tables[0].refresh = [&] {
        log << QStringLiteral("ATNHD refresh sees ") +
                   rows(QStringLiteral("select name from sqlite_master where type = 'table' and name in "
                                       "('ATNKI', 'AUYFP') order by name"))
                       .join(QLatin1Char(','));
    };
    t.tables[1].refresh = [&] { log << QStringLiteral("ATNKI refresh"); };
    openWith(t);
    form->onStartup = [&] { log << QStringLiteral("set-up steps"); };
    shippedCatalog();
    form->FormActivate();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(log, (QStringList{"ATNHD refresh sees ATNKI,AUYFP", "ATNKI refresh", "set-up steps"}));

    // A table that holds rows is not seeded again, and its refresh step does not run.
    log.clear();
    // Only ATNKI is emptied. ATNHD keeps its example row, so its refresh must be absent from the
    // second log.
    exec(QStringLiteral("delete from ATNKI"));
    // Putting the marker back makes the start-up due again. Leaving and returning alone would not
    // repeat it.
    form->marker = QStringLiteral("marker");
    form->FormDeactivate();
    form->FormActivate();
    EXPECT_EQ(log, (QStringList{"ATNKI refresh", "set-up steps"}));
}

TEST_F(FrameworkTest, StartupFailureNamesWhatFailed) {
    const QString opening = QStringLiteral("データベースを開けませんでした。\n");
    const QString table = QStringLiteral("テーブル ATNHD を用意できませんでした。\n");
    const QString display = QStringLiteral("起動時の表示を用意できませんでした。\n");
    struct Case {
        const char* name;
        std::function<void()> arrange;  // after a form with the seeded traits is made
        QString told;
        QString cause;  // a part of the text below it
        bool hint;      // how to build the catalog
    };
    // The opening sentence tells the stage that failed: opening the file, preparing a table, or
    // preparing the display. The cause follows below it.
    const std::vector<Case> cases = {
        {"a file that is not a database",
         [] { writeFile(QStringLiteral("SQDB.DB"), QByteArray(4096, 'x')); }, opening,
         QStringLiteral("not a database"), false},
        {"no catalog", [] {}, table, QStringLiteral("AAATBN"), true},
        {"a catalog table without its TBID column",
         [this] {
             makeCatalog({QStringLiteral("12:ATNHD")}, {QStringLiteral("12:CNT:Integer::5")});
             // AAATBN itself still exists, so this is a damaged catalog and not a missing one, and
             // the hint on building a catalog must not appear.
             exec(QStringLiteral("alter table AAATBN drop column TBID"));
         },
         table, QStringLiteral("TBID"), false},
        {"a refresh step",
         [this] {
             framework::ProgramTraits t = seededTraits(nullptr);
             t.tables[1].refresh = [] { throw sys::Error(QStringLiteral("refresh failed")); };
             // Replaces the form that the loop has just made, because the refresh steps come in
             // with the traits.
             openWith(t);
             shippedCatalog();
         },
         display, QStringLiteral("refresh failed"), false},
        {"a set-up step",
         [this] {
             shippedCatalog();
             form->onStartup = [] { throw sys::ConversionError(QStringLiteral("'2022/13/45' is not a date")); };
         },
         display, QStringLiteral("2022/13/45"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.errors.clear();
        // Each case needs a fresh file, so the connection is closed before the file is removed and
        // a new form is made after that.
        dm->csq.close();
        ASSERT_TRUE(QFile::remove(QStringLiteral("SQDB.DB")));
        openWith(seededTraits(nullptr));
        c.arrange();
        form->FormActivate();
        ASSERT_EQ(dialogs.errors.size(), 1);
        const QString& told = dialogs.errors[0];
        EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
        EXPECT_TRUE(told.contains(c.cause)) << told.toStdString();
        // Compared in both directions: the hint must be there for the missing catalog and absent
        // in the other cases.
        EXPECT_EQ(told.contains(QStringLiteral("sqdb-catalog")), c.hint) << told.toStdString();
        EXPECT_EQ(form->marker, QStringLiteral("marker"));
    }
}

TEST_F(FrameworkTest, ShippedDisplayWidthsHoldTheGridTitles) {
    shippedCatalog();
    struct Case {
        const char* table;
        const char* column;
        QString title;
    };
    const std::vector<Case> cases = {
        {"AUYDD", "UYR", QStringLiteral("運用率")},
        {"AUYMM", "UR", QStringLiteral("運用率")},
        {"AUYKZL", "LVR", QStringLiteral("ﾚﾊﾞﾚｯｼﾞ")},
        {"AKZDTY", "KB", QStringLiteral("区分")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const QString table = QString::fromUtf8(c.table);
        const QString column = QString::fromUtf8(c.column);
        form->stnm = table;
        // Mode 6 builds the create statement and uexSql() runs it, so the query below has a real
        // column to show.
        form->ucSql(6);
        form->uexSql();
        const QStringList dpw = rows(QStringLiteral("select t.DPW from AAATST t join AAATBN b on b.TBID = t.TBID "
                                                    "where b.TNAM = '%1' and t.CNAM = '%2'")
                                         .arg(table, column));
        ASSERT_EQ(dpw.size(), 1);
        db::Query q(dm->csq);
        q.setSql(QStringLiteral("select %1 from %2").arg(column, table));
        q.open();
        q.setDisplayWidth(0, dpw[0].toInt());

        ui::Form window(QStringLiteral("F"), QStringLiteral("F"));
        window.client()->setFont(ui::programFont(23));
        ui::DbGrid grid(window, window.client(), QStringLiteral("g"), q);
        grid.setColumns({{column, c.title}});
        auto* view = qobject_cast<QTableView*>(grid.widget());
        // The grid's widget may be the table view itself or a container holding it, so both are
        // tried.
        if (!view) view = grid.widget()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        QHeaderView* header = view->horizontalHeader();
        const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // The header draws a margin on each side of the title, hence twice the margin. A narrower
        // column could not show the title in full.
        EXPECT_GE(view->columnWidth(0), header->fontMetrics().horizontalAdvance(c.title) + 2 * margin)
            << "DPW " << dpw[0].toStdString();
    }
}

TEST_F(FrameworkTest, DatabaseFileIsPrivate) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    form->uqCdb();
    // The word struct is needed, since the function stat hides the type of the same name.
    struct stat st {};
    ASSERT_EQ(stat("SQDB.DB", &st), 0);
    // The mask drops the file type bits. 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FrameworkTest, DropModeRemovesTheTable) {
    int refreshes = 0;
    openWith(seededTraits(&refreshes));
    shippedCatalog();
    // The bootstrap makes AUYFP first. Without it, the count of 0 at the end would prove nothing
    // about the drop.
    form->uqCdb();
    form->stnm = QStringLiteral("AUYFP");
    form->uqCtbl(4);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'AUYFP'")), QStringList{"0"});
}

}  // namespace
