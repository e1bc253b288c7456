// Undo steps over tables without a declared key: each action taken back whole (the whole table
// compared), redo, refusal after another connection's change, the limits, and across a restart.
#include "framework/undo_store.h"
#include "tests/support/framework_fixture.h"

#include <QDir>
#include <unistd.h>

namespace testsupport {
namespace {

// The fixture writes through dm->csq, the connection the store records from: act makes one step,
// state and schema give snapshots to compare before and after, and exec is for set-up and for
// changes that are to be no step.
class UndoTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // No key is declared, and UG and RT each hold a NULL, so rows can be told apart for
        // certain only by rowid and NULLs must come back as NULLs. The rowids start equal to CNT,
        // 1 to 3 in T1 and 1 to 2 in T2.
        exec(QStringLiteral("create table T1 ( CNT Integer, DT nchar(10), UG Integer, RT Real );"
                            "create table T2 ( CNT Integer, NM nchar(10) );"
                            "insert into T1 values (1, '2026/12/01', 100, 1.5), (2, '2026/12/02', NULL, 2.25), "
                            "(3, '2026/12/03', 300, NULL);"
                            "insert into T2 values (1, 'ｱ'), (2, 'ｲ');"));
        store = std::make_unique<framework::UndoStore>(dm->csq, QStringLiteral("Test"));
    }
    void TearDown() override { store.reset(); }
    // Every row of both tables with its rowid, in rowid order.
    QStringList state() {
        // The rowid is compared as well, so a row brought back with the right values but under
        // another rowid counts as a difference. The first row reads T1|1|1|2026/12/01|100|1.5.
        return rows(QStringLiteral("select 'T1', rowid, * from T1 order by rowid")) +
               rows(QStringLiteral("select 'T2', rowid, * from T2 order by rowid"));
    }
    // Runs sql as one action (one transaction), described as text.
    void act(const QString& sql, const QString& text = QString()) {
        // The text is given before the transaction opens, and the step is written at the commit,
        // in the same transaction as the change.
        store->describe(text);
        dm->csq.beginTransaction();
        dm->csq.execute(sql);
        dm->csq.commit();
    }
    int steps() { return rows(QStringLiteral("select count(*) from SQDB_UNDO")).value(0).toInt(); }
    // The definitions of the records' tables and indexes, without the steps' own tables.
    QStringList schema() {
        // An underscore stands for any one character in LIKE, so it is escaped to match itself.
        return rows(QStringLiteral("select type, name, tbl_name, sql from sqlite_master "
                                   "where name not like 'SQDB\\_UNDO%' escape '\\' order by name"));
    }
    // The tables that keep rows set aside whole.
    QStringList keptTables() {
        return rows(QStringLiteral("select name from sqlite_master where type = 'table' "
                                   "and name like 'SQDB\\_UNDO\\_%' escape '\\' order by name"));
    }
    // One action that replaces T1's rows whole, as a CSV read does, and changes a row of T2.
    void replaceT1(const QString& values, const QString& text) {
        store->describe(text);
        dm->csq.beginTransaction();
        // Has to run inside the transaction and before T1 is changed, or it returns false. It
        // leaves T1 empty, and the insert then fills it.
        EXPECT_TRUE(store->setAside(QStringLiteral("T1")));
        dm->csq.execute(QStringLiteral("insert into T1 values %1; update T2 set NM = 'ｻ' where CNT = 1").arg(values));
        dm->csq.commit();
    }

    std::unique_ptr<framework::UndoStore> store;
};

TEST_F(UndoTest, EachKindOfChangeIsTakenBackWholeAndDoneAgain) {
    struct Case {
        const char* name;
        const char* sql;
    };
    // The cases build on one another, because each ends redone: the row with CNT 9 changed twice
    // comes from the case that deletes every row. In the last one the rollback to s brings T2 and
    // UG back, so the step may hold the insert of row 6 and nothing else.
    const Case cases[] = {
        {"insert", "insert into T1 values (4, '2026/12/11', 5, 0.1)"},
        {"update of several columns", "update T1 set UG = 7, DT = '2026/12/31', RT = NULL where CNT = 2"},
        {"delete", "delete from T1 where CNT = 1"},
        {"delete of every row then a new read", "delete from T1; insert into T1 values (9, 'x', 1, 1), (8, 'y', 2, 2)"},
        {"two tables", "update T2 set NM = 'ｳ' where CNT = 2; insert into T1 values (5, NULL, NULL, NULL)"},
        {"a row changed twice", "update T1 set UG = 1 where CNT = 9; update T1 set UG = 2 where CNT = 9"},
        {"a savepoint rolled back inside", "insert into T1 values (6, 'a', 1, 1); savepoint s; delete from T2; "
                                           "update T1 set UG = 0; rollback to s; release s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = state();
        act(QString::fromUtf8(c.sql), QString::fromUtf8(c.name));
        const QStringList after = state();
        const auto step = store->nextUndo();
        ASSERT_TRUE(step);
        EXPECT_EQ(step->text, QString::fromUtf8(c.name));
        store->undo(*step);
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(store->nextRedo() == std::nullopt);
        store->redo(*store->nextRedo());
        EXPECT_EQ(state(), after);
    }
}

TEST_F(UndoTest, ATableReplacedWholeIsKeptAsideAndSwappedBackWithItsIndexes) {
    // The index has to follow T1 through the swaps, by name and definition, which the schema
    // comparisons check.
    exec(QStringLiteral("create index T1_DT on T1 (DT, CNT)"));
    const QStringList before = state();
    const QStringList definitions = schema();
    replaceT1(QStringLiteral("(7, '2026/12/07', 70, 0.5), (8, x'', NULL, 8)"), QStringLiteral("T1.CSV の読込 (2 行)"));
    const QStringList after = state();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(schema(), definitions);
    EXPECT_EQ(keptTables(), QStringList{"SQDB_UNDO_1_1"});
    const auto step = store->nextUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text, QStringLiteral("T1.CSV の読込 (2 行)"));
    EXPECT_EQ(step->tables, (QStringList{"T2", "T1"}));

    store->undo(*step);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(schema(), definitions);
    store->redo(*store->nextRedo());
    EXPECT_EQ(state(), after);
    EXPECT_EQ(schema(), definitions);

    // Across a restart, and a step written before tables were kept aside still reads.
    act(QStringLiteral("update T1 set UG = 1 where CNT = 7"), QStringLiteral("修正"));
    // Rewrites the step in the older form: CHG1 replaces the first four bytes and the last four
    // are left out. substr starts at byte 5 and takes length - 8, so 100 bytes become 4 + 92 = 96.
    exec(QStringLiteral("update SQDB_UNDO set DATA = cast('CHG1' as blob) || substr(DATA, 5, length(DATA) - 8) "
                        "where TXT = '修正'"));
    // Store first, then the connection it works on; the new store takes the same program name and
    // must find both steps in the file.
    store.reset();
    dm->csq.close();
    dm->csq.open();
    store = std::make_unique<framework::UndoStore>(dm->csq, QStringLiteral("Test"));
    store->undo(*store->nextUndo());
    EXPECT_EQ(state(), after);
    store->undo(*store->nextUndo());
    EXPECT_EQ(state(), before);
    // Still there after the undo, since a redo needs the other set of rows.
    EXPECT_EQ(keptTables(), QStringList{"SQDB_UNDO_1_1"});

    // A new action ends the redo, and the kept rows go with the steps dropped.
    act(QStringLiteral("update T2 set NM = 'ｼ' where CNT = 2"), QStringLiteral("新"));
    EXPECT_EQ(keptTables(), QStringList());
    EXPECT_EQ(schema(), definitions);
}

TEST_F(UndoTest, ARowChangedInATableReplacedWholeRefusesTheUndo) {
    replaceT1(QStringLiteral("(7, 'a', 1, 1), (8, 'b', 2, 2), (9, 'c', 3, 3)"), QStringLiteral("読込"));
    db::Connection other;
    other.setDatabase(dm->csq.database());
    other.open();
    // Row 7 is deleted, 8 changed, 10 added and 9 left alone, so the conflict must list 7, 8 and
    // 10 by their CNT. T2 was not touched from outside and gets no entry.
    other.execute(QStringLiteral("delete from T1 where CNT = 7; update T1 set RT = 2.5 where CNT = 8; "
                                 "insert into T1 values (10, 'd', 4, 4)"));
    const QStringList changed = state();
    const QStringList stepsBefore = rows(QStringLiteral("select SEQ, UNDONE, SIZE, DATA from SQDB_UNDO"));
    try {
        store->undo(*store->nextUndo());
        FAIL() << "undo went through";
    } catch (const db::ChangesetConflict& e) {
        ASSERT_EQ(e.rows().size(), 1u);
        EXPECT_EQ(e.rows()[0].table, QStringLiteral("T1"));
        EXPECT_EQ(e.rows()[0].numbers, (std::vector<std::int64_t>{7, 8, 10}));
    }
    EXPECT_EQ(state(), changed);
    EXPECT_EQ(rows(QStringLiteral("select SEQ, UNDONE, SIZE, DATA from SQDB_UNDO")), stepsBefore);
    // A refused undo must not use up the kept rows, or a later try would have nothing to swap in.
    EXPECT_EQ(keptTables(), QStringList{"SQDB_UNDO_1_1"});
}

// False is an answer here and no failure: the caller goes on with an ordinary delete. So the
// refusal must leave neither a kept table nor a changed definition behind.
TEST_F(UndoTest, RowsThatCannotBeSetAsideWholeAreLeftForTheCallerToDelete) {
    struct Case {
        const char* name;
        const char* first;  // what the action or the database holds before the rows are set aside
        bool inAction;
    };
    const Case cases[] = {
        {"no action under way", "select 1", false},
        {"a row of the table already changed", "update T1 set UG = 0 where CNT = 1", true},
        {"a view names a table", "create view V1 as select * from T1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = state();
        const QStringList definitions = schema();
        // Opened before first runs, so the row change or the view belongs to the action, and the
        // rollback takes it away again for the next case.
        if (c.inAction) dm->csq.beginTransaction();
        dm->csq.execute(QString::fromUtf8(c.first));
        EXPECT_FALSE(store->setAside(QStringLiteral("T1")));
        EXPECT_EQ(keptTables(), QStringList());
        if (c.inAction) dm->csq.rollback();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(schema(), definitions);
    }
}

TEST_F(UndoTest, StepsAreTakenBackNewestFirstAndRedoneInTurnUntilANewAction) {
    const QStringList s0 = state();
    act(QStringLiteral("update T1 set UG = 1 where CNT = 1"), QStringLiteral("一"));
    const QStringList s1 = state();
    act(QStringLiteral("update T1 set UG = 2 where CNT = 1"), QStringLiteral("二"));
    const QStringList s2 = state();
    EXPECT_EQ(store->nextUndo()->text, QStringLiteral("二"));
    store->undo(*store->nextUndo());
    EXPECT_EQ(state(), s1);
    EXPECT_EQ(store->nextUndo()->text, QStringLiteral("一"));
    store->undo(*store->nextUndo());
    EXPECT_EQ(state(), s0);
    EXPECT_FALSE(store->nextUndo());
    // Redo offers the oldest step taken back: 一 was undone last and has to come back before 二 can.
    EXPECT_EQ(store->nextRedo()->text, QStringLiteral("一"));
    store->redo(*store->nextRedo());
    EXPECT_EQ(state(), s1);
    // A new action: "二" can no longer be redone.
    act(QStringLiteral("delete from T2 where CNT = 1"), QStringLiteral("三"));
    EXPECT_FALSE(store->nextRedo());
    EXPECT_EQ(store->nextUndo()->text, QStringLiteral("三"));
    EXPECT_NE(state(), s2);
}

TEST_F(UndoTest, AChangedRowRefusesTheUndoAndNothingChanges) {
    // One action over three rows in two tables, of which the other connection changes two; row 1
    // of T1 could be undone alone but must not be.
    act(QStringLiteral("update T1 set UG = 9 where CNT in (1, 3); delete from T2 where CNT = 2"), QStringLiteral("修正"));
    db::Connection other;
    other.setDatabase(dm->csq.database());
    other.open();
    // The new T2 row gets rowid 2, one above the highest left, which is the place the deleted row
    // would have to return to.
    other.execute(QStringLiteral("update T1 set UG = 10 where CNT = 3; insert into T2 values (2, 'ｴ')"));
    const QStringList changed = state();
    const QStringList stepsBefore = rows(QStringLiteral("select SEQ, UNDONE from SQDB_UNDO"));
    try {
        store->undo(*store->nextUndo());
        FAIL() << "undo went through";
    } catch (const db::ChangesetConflict& e) {
        ASSERT_EQ(e.rows().size(), 2u);
        EXPECT_EQ(e.rows()[0].table, QStringLiteral("T1"));
        EXPECT_EQ(e.rows()[0].numbers, std::vector<std::int64_t>{3});
        EXPECT_EQ(e.rows()[1].table, QStringLiteral("T2"));
        EXPECT_EQ(e.rows()[1].numbers, std::vector<std::int64_t>{2});
    }
    EXPECT_EQ(state(), changed);
    EXPECT_EQ(rows(QStringLiteral("select SEQ, UNDONE from SQDB_UNDO")), stepsBefore);
}

TEST_F(UndoTest, AFailedActionLeavesNoStepAndAnActionWithoutChangeNone) {
    dm->csq.beginTransaction();
    dm->csq.execute(QStringLiteral("insert into T1 values (7, 'z', 1, 1)"));
    dm->csq.rollback();
    // Sets UG to the value it has, so a row is written but nothing differs, and no step is kept.
    act(QStringLiteral("update T1 set UG = UG where CNT = 1"));
    EXPECT_FALSE(store->nextUndo());
    // A commit that fails in the steps table takes the action with it.
    exec(QStringLiteral("create table SQDB_UNDO (SEQ INTEGER PRIMARY KEY)"));
    const QStringList before = state();
    // The steps table just made has a SEQ column alone, so the step cannot be written at the
    // commit. The insert into T1 must then go with it, and the transaction must not stay open.
    EXPECT_THROW(act(QStringLiteral("insert into T1 values (7, 'z', 1, 1)")), db::DatabaseError);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(dm->csq.inTransaction());
}

TEST_F(UndoTest, TheOldestStepsGoBeyondTheStepAndSizeLimits) {
    for (int i = 1; i <= 101; ++i) act(QStringLiteral("update T1 set UG = %1 where CNT = 1").arg(i), QString::number(i));
    EXPECT_EQ(steps(), 100);
    // TXT + 0 compares as numbers; as text the smallest would be 10 and the largest 99.
    EXPECT_EQ(rows(QStringLiteral("select min(TXT + 0), max(TXT + 0) from SQDB_UNDO")), QStringList{"2|101"});

    // Each of these steps holds two rows of over 600 bytes before and after, about 2.5 KiB: only
    // the newest three fit in 8 KiB.
    store->setLimits(100, 8192);
    const QString big = QString(600, QLatin1Char('x'));
    // The number at the end makes each text new, as an update to the same value would give no
    // step.
    for (int i = 1; i <= 5; ++i)
        act(QStringLiteral("update T2 set NM = '%1%2'").arg(big).arg(i), QStringLiteral("big%1").arg(i));
    // Three steps come to about 7.5 KiB and a fourth would make 10. The small steps from above are
    // older, so they went first.
    EXPECT_EQ(rows(QStringLiteral("select TXT from SQDB_UNDO order by SEQ")),
              (QStringList{"big3", "big4", "big5"}));
    EXPECT_LE(rows(QStringLiteral("select sum(SIZE) from SQDB_UNDO")).value(0).toInt(), 8192);

    // Rows kept aside whole count in the size, and go with their step. An action beyond the size
    // alone leaves its step without its changes, and the steps before it go: undo says why.
    store->setLimits(100, 4096);
    // One new value of 5000 characters is above the limit of 4096 by itself. It goes into CNT
    // although that is declared Integer, since SQLite's column types are affinities and do not
    // refuse text.
    replaceT1(QStringLiteral("('%1', 'x', 1, 1)").arg(QString(5000, QLatin1Char('y'))), QStringLiteral("big"));
    // The step stays in the list with its text and a size of 0, so that undo can name it and say
    // why.
    EXPECT_EQ(rows(QStringLiteral("select TXT, SIZE, length(DATA) from SQDB_UNDO")), QStringList{"big|0|0"});
    EXPECT_EQ(keptTables(), QStringList());
    const QStringList after = state();
    try {
        store->undo(*store->nextUndo());
        FAIL() << "undo went through";
    } catch (const sys::Error& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("「big」は元に戻せません: 変更が大きすぎて (4 KiB を超えて) 記録を残せませんでした"));
    }
    EXPECT_EQ(state(), after);
    EXPECT_EQ(store->nextUndo()->text, QStringLiteral("big"));
}

TEST_F(UndoTest, StepsLastAcrossARestartAndEachProgramKeepsItsOwn) {
    const QStringList before = state();
    act(QStringLiteral("delete from T1 where CNT = 2"), QStringLiteral("口座 2 の削除"));
    store.reset();
    dm->csq.close();
    dm->csq.open();
    framework::UndoStore otherProgram(dm->csq, QStringLiteral("Other"));
    EXPECT_FALSE(otherProgram.nextUndo());
    // The catalog's tables and the steps table are nobody's step.
    dm->csq.beginTransaction();
    dm->csq.execute(QStringLiteral("create table AAATBN (CNT Integer); insert into AAATBN values (1)"));
    dm->csq.commit();
    EXPECT_FALSE(otherProgram.nextUndo());
    // otherProgram lives to the end of the test, so the observer is taken off the connection
    // before the store of Test is made on it.
    dm->csq.setObserver(nullptr);

    store = std::make_unique<framework::UndoStore>(dm->csq, QStringLiteral("Test"));
    const auto step = store->nextUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text, QStringLiteral("口座 2 の削除"));
    EXPECT_EQ(step->tables, QStringList{"T1"});
    store->undo(*step);
    EXPECT_EQ(state(), before);
}

TEST_F(UndoTest, TwoOpenWindowsOfOneProgramKeepTheirOwnStepsAndTakeThoseOfAClosedOne) {
    // Window B: another process of the program, still running (the parent stands for it), on a
    // connection of its own; window C ended (its process started at another time).
    auto window = [&](db::Connection& c, const QString& owner) {
        c.setDatabase(dm->csq.database());
        c.open();
        return std::make_unique<framework::UndoStore>(c, QStringLiteral("Test"), owner);
    };
    auto actOn = [](db::Connection& c, framework::UndoStore& s, const QString& sql, const QString& text) {
        s.describe(text);
        c.beginTransaction();
        c.execute(sql);
        c.commit();
    };
    // Declared before the stores b and closed, so they are destroyed after the stores that work on
    // them.
    db::Connection cb, cc;
    const auto b = window(cb, sys::processIdentity(static_cast<int>(getppid())));
    // Changing the fourth word of this process's identity makes one that matches no running
    // process.
    QStringList ended = sys::thisProcess().split(QLatin1Char(' '));
    ended[3] = QStringLiteral("1");
    const auto closed = window(cc, ended.join(QLatin1Char(' ')));

    act(QStringLiteral("update T1 set UG = 1 where CNT = 1"), QStringLiteral("A1"));
    actOn(cc, *closed, QStringLiteral("update T1 set UG = 3 where CNT = 3"), QStringLiteral("C1"));
    actOn(cb, *b, QStringLiteral("update T2 set NM = 'ｳ' where CNT = 2"), QStringLiteral("B1"));
    // Each open window takes the newest step it may: never the other open window's, and a closed
    // window's as the program's own.
    EXPECT_EQ(store->nextUndo()->text, QStringLiteral("C1"));
    EXPECT_EQ(b->nextUndo()->text, QStringLiteral("B1"));
    b->undo(*b->nextUndo());
    EXPECT_EQ(store->nextRedo(), std::nullopt);
    // A's new action leaves B's redo alone.
    act(QStringLiteral("update T1 set UG = 2 where CNT = 2"), QStringLiteral("A2"));
    EXPECT_EQ(b->nextRedo()->text, QStringLiteral("B1"));
    QStringList taken;
    // Ends when nothing is left that this window may undo. B1 is older than A2 and is passed over:
    // it belongs to B and is already undone.
    while (const auto step = store->nextUndo()) {
        taken << step->text;
        store->undo(*step);
    }
    EXPECT_EQ(taken, (QStringList{"A2", "C1", "A1"}));
    EXPECT_EQ(rows(QStringLiteral("select TXT, UNDONE from SQDB_UNDO order by SEQ")),
              (QStringList{"A1|1", "C1|1", "B1|1", "A2|1"}));
}

TEST_F(UndoTest, TheWindowAsksWithNoPresetAndNamesTheChangedRows) {
    // The catalog row gives T1 the caption 日別記録, which the questions and refusals then use in
    // place of the table name.
    exec(QStringLiteral("create table AAATBN ( CNT Integer, BID Integer, TBID Integer, SKB nchar(4), TNAM nchar(14), TYO nchar(40) );"
                        "insert into AAATBN values (1, 1, 1, NULL, 'T1', '日別記録')"));
    // The window does its own recording, so the fixture's store has to let go of the connection
    // first.
    store.reset();
    form->FormActivate();  // the window starts recording its actions
    form->describeStep(QStringLiteral("天気 2026/12/11 の登録"));
    form->sqw = QStringLiteral("insert into T1 values (4, '2026/12/11', 5, 0.1)");
    form->uexSql();
    // No describeStep before this one, so its text is made from the caption, the row's number and
    // the kind of change: 日別記録 1 の修正. The text given above went with the first statement alone.
    form->sqw = QStringLiteral("update T1 set UG = 0 where CNT = 1");
    form->uexSql();
    const QStringList afterBoth = state();

    dialogs.answers = {std::nullopt};  // Enter: the preset いいえ
    form->undoLast(false);
    EXPECT_EQ(dialogs.questions.value(0), QStringLiteral("「日別記録 1 の修正」を元に戻しますか?"));
    EXPECT_EQ(dialogs.presets.value(0), ui::Answer::No);
    EXPECT_EQ(state(), afterBoth);

    // Row 1 no longer holds the 0 the step left, so the undo is refused even though the user
    // agrees.
    exec(QStringLiteral("update T1 set UG = 1 where CNT = 1"));
    dialogs.answers = {true};
    try {
        form->undoLast(false);
        FAIL() << "undo went through";
    } catch (const sys::Error& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("「日別記録 1 の修正」を元に戻せません: 日別記録 の 番号 1 の行が、そのあとで変更されています"));
    }
    // With the value the step left back in place the undo goes through: what counts is what the
    // row holds, not whether it was written since.
    exec(QStringLiteral("update T1 set UG = 0 where CNT = 1"));
    dialogs.answers = {true, true};
    form->undoLast(false);
    form->undoLast(false);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「天気 2026/12/11 の登録」を元に戻しますか?"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T1 where CNT = 4")), QStringList{"0"});
    form->undoLast(false);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("元に戻せる操作はありません"));
    dialogs.answers = {true};
    form->undoLast(true);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("「天気 2026/12/11 の登録」をやり直しますか?"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from T1 where CNT = 4")), QStringList{"1"});

    // Many rows changed since: the first ten are named, and how many more.
    form->sqw = QStringLiteral("insert into T1 (CNT) with recursive n(i) as (select 100 union all select i + 1 from n "
                               "where i < 111) select i from n");
    // The recursion starts at 100 and adds one while i < 111, which gives 100 to 111, 12 rows in
    // one step. The refusal names 100 to 109 and counts 110 and 111 as the 2 others.
    form->uexSql();
    exec(QStringLiteral("update T1 set UG = 1 where CNT >= 100"));
    dialogs.answers = {true};
    try {
        form->undoLast(false);
        FAIL() << "undo went through";
    } catch (const sys::Error& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("「日別記録 の変更 (12 行)」を元に戻せません: 日別記録 の 番号 100, 101, 102, 103, 104, "
                                             "105, 106, 107, 108, 109, ほか 2 行 の行が、そのあとで変更されています"));
    }
}

}  // namespace
}  // namespace testsupport
