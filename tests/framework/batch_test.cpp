// The builder inside one action: a build that takes the catalog from the action's cache leaves
// the same state as one that reads it, a batch inside another undoes only its own part, and a
// build that fails leaves no statement behind.
#include "tests/support/framework_fixture.h"

#include "platform/sys/errors.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

using testsupport::FrameworkTest;

namespace {

// Starts from a catalog of two tables whose columns differ in number, type and length, so that a
// build using the columns of the wrong table gives a different result.
class BatchTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The number before the first colon ties a column to its table: 1 is T with three columns,
        // 2 is U with two.
        makeCatalog({QStringLiteral("1:T"), QStringLiteral("2:U")},
                    {QStringLiteral("1:CNT:Integer::5"), QStringLiteral("1:DT:nchar:10:10"),
                     QStringLiteral("1:TYO:varchar:4:8"), QStringLiteral("2:KID:Integer::3"),
                     QStringLiteral("2:NAM:nchar:6:12")});
        // Creates the real tables from the catalog. ucSql puts the statement for the table in stnm
        // into sqw, and uexSql runs what is in sqw.
        for (const char* table : {"T", "U"}) {
            form->stnm = QString::fromUtf8(table);
            form->ucSql(6);
            form->uexSql();
        }
    }

    // What a build leaves behind that callers read: the statement, stid, and qst's rows and place.
    QStringList buildState() {
        db::Query& q = dm->qst;
        QStringList s{form->sqw, form->stid, QString::number(q.active()), QString::number(q.recNo()),
                      QString::number(q.bof()), QString::number(q.eof())};
        // The column name is read only when the query is open and has rows. It tells T from U
        // where the row number and the end flags would be the same.
        if (q.active() && q.recordCount() > 0) s << q.asString(QStringLiteral("CNAM"));
        return s;
    }

    // Fills the slots for a row of T or U and builds with mode, returning the state it leaves.
    QStringList build(const QString& table, int mode) {
        // The slots from 11 on belong to the columns in their order: CNT, DT and TYO for T. U has
        // two columns, so the third value plays no part for it.
        form->stnm = table;
        // Emptied for the other modes, so a condition from an earlier build cannot remain in the
        // form.
        form->swh = mode == 3 ? QStringLiteral(" where CNT = 1") : QString();
        form->sa(11) = QStringLiteral("1");
        form->sa(12) = QStringLiteral("2022/10/05");
        form->sa(13) = QStringLiteral("memo");
        form->ucSql(mode);
        return buildState();
    }
};

TEST_F(BatchTest, CachedBuildLeavesTheStateOfAReadOne) {
    for (int mode = 1; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        // Built before the batch exists, so this one reads the catalog and serves as the standard
        // for the cached builds.
        const QStringList read = build(QStringLiteral("T"), mode);
        // Lives for one round of the loop. Its cache ends with it, and the next mode starts with a
        // real reading again.
        framework::RecordForm::Batch batch(*form);
        build(QStringLiteral("T"), mode);  // read once, now cached
        build(QStringLiteral("U"), mode);  // another table in stid and qst
        // After the build for U both stid and qst must return to T, although the columns now come
        // from the cache.
        EXPECT_EQ(build(QStringLiteral("T"), mode), read);
        EXPECT_EQ(build(QStringLiteral("T"), mode), read);  // qst already on T
        dm->qst.last();                                      // a caller walked the columns
        EXPECT_EQ(build(QStringLiteral("T"), mode), read);
    }
}

TEST_F(BatchTest, ModeSevenAfterACachedBuildConvertsForTheRightTable) {
    framework::RecordForm::Batch batch(*form);
    build(QStringLiteral("T"), 1);
    build(QStringLiteral("U"), 1);
    // Switches back from U, so the columns in qst come from the cache.
    build(QStringLiteral("T"), 1);
    dm->qst.next();  // DT, a text of 10
    // Mode 7 converts slot 9 for the column qst stands on. DT holds 10 characters, so the text is
    // cut to 2022/10/05 and quoted. Had the columns of U remained in qst, its second one would be
    // NAM with a length of 6.
    form->sa(9) = QStringLiteral("2022/10/05 and more");
    form->ucSql(7);
    EXPECT_EQ(form->sa(9), QStringLiteral("'2022/10/05'"));
}

TEST_F(BatchTest, NestedBatchUndoesOnlyItsOwnPart) {
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommits;
        QStringList stored;
    };
    // Rows 1 and 3 are stored by the outer batch and 2 by the inner one. Losing the inner commit
    // costs row 2 alone, and row 3, stored afterwards, remains. Losing the outer commit costs all
    // three, even when the inner batch had committed.
    const std::vector<Case> cases = {
        {"both commit", true, true, {"1", "2", "3"}},
        {"inner left without commit", false, true, {"1", "3"}},
        {"outer left without commit", true, false, {}},
        {"neither commits", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from T"));
        auto insert = [this](int cnt) {
            form->sqw = QStringLiteral(" insert into T (CNT) values (%1) ").arg(cnt);
            form->uexSql();
        };
        {
            framework::RecordForm::Batch outer(*form);
            insert(1);
            {
                // Ends at the closing brace below; without a commit, that is the moment row 2 is
                // undone.
                framework::RecordForm::Batch inner(*form);
                insert(2);
                if (c.innerCommits) inner.commit();
            }
            // The end of the inner batch, committed or not, must not end the transaction of the
            // outer one, or row 3 would be stored on its own.
            EXPECT_TRUE(dm->csq.inTransaction());
            insert(3);
            if (c.outerCommits) outer.commit();
        }
        EXPECT_FALSE(dm->csq.inTransaction());
        EXPECT_EQ(rows(QStringLiteral("select CNT from T order by CNT")), c.stored);
    }
}

TEST_F(BatchTest, AbandonedBuildLeavesNoStatement) {
    // 51 columns, one more than a build accepts.
    QStringList wide;
    for (int i = 1; i <= 51; ++i) wide << QStringLiteral("3:C%1:Integer::3").arg(i);
    struct Case {
        const char* name;
        // Opens a batch and builds T once before the failing build, so that this one works from
        // the cache.
        bool inBatch;
        std::function<void()> build;
    };
    const std::vector<Case> cases = {
        {"insert with a number that is not one", false,
         [this] {
             form->stnm = QStringLiteral("T");
             form->sa(11) = QStringLiteral("x1");
             form->ucSql(2);
         }},
        {"update with a number that is not one", false,
         [this] {
             form->stnm = QStringLiteral("U");
             form->sa(11) = QStringLiteral("10%");
             form->swh = QStringLiteral(" where KID = 1");
             form->ucSql(3);
         }},
        {"the same from the cache", true,
         [this] {
             form->stnm = QStringLiteral("T");
             form->sa(11) = QStringLiteral("x1");
             form->ucSql(2);
         }},
        {"mode 7 with a number that is not one", false,
         [this] {
             form->stnm = QStringLiteral("T");
             // Mode 7 needs qst on a column. This opens the columns of T, where the first is the
             // number CNT.
             form->uqTst(1);
             form->sa(9) = QStringLiteral("1.5.2");
             // Set again after uqTst, so that the check at the end shows what ucSql(7) did to it.
             form->sqw = QStringLiteral("previous");
             form->ucSql(7);
         }},
        {"a table the catalog does not list", false,
         [this] {
             form->stnm = QStringLiteral("NOPE");
             form->ucSql(1);
         }},
        {"more than 50 columns", false,
         [this] {
             form->stnm = QStringLiteral("WIDE");
             form->ucSql(2);
         }},
    };
    exec(QStringLiteral("begin"));
    // Adds WIDE to the catalog. No such table is created, because the build has to stop before any
    // statement would run.
    makeCatalog({QStringLiteral("1:T"), QStringLiteral("2:U"), QStringLiteral("3:WIDE")},
                QStringList{QStringLiteral("1:CNT:Integer::5"), QStringLiteral("1:DT:nchar:10:10"),
                            QStringLiteral("1:TYO:varchar:4:8"), QStringLiteral("2:KID:Integer::3"),
                            QStringLiteral("2:NAM:nchar:6:12")} +
                    wide);
    exec(QStringLiteral("commit"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values left in the slots by the previous case could make this one fail for another
        // reason.
        form->sa.clear(1, 60);
        std::optional<framework::RecordForm::Batch> batch;
        if (c.inBatch) {
            batch.emplace(*form);
            form->stnm = QStringLiteral("T");
            form->ucSql(1);  // puts T into the cache
        }
        // A text that must disappear. If it stayed after the exception, a later uexSql would run
        // the statement of some earlier build.
        form->sqw = QStringLiteral("previous");
        EXPECT_THROW(c.build(), sys::Error);
        EXPECT_TRUE(form->sqw.isEmpty()) << form->sqw.toStdString();
    }
}

}  // namespace

// A correction stores only the one row its number names: a number no row has, or one that a file
// brought twice, is refused and every row stays as it was, inside an action or on its own.
TEST_F(BatchTest, ACorrectionChangesExactlyTheOneRowOfItsNumber) {
    struct Case {
        const char* name;
        QStringList numbers;  // the CNT of each row of T before
        const char* corrected;
        const char* refusal;  // the start of the message; nullptr when stored
    };
    const Case cases[] = {
        {"one row", {"1", "2"}, "2", nullptr},
        {"no row", {"1", "3"}, "2", "番号 2 の行が見つからないため"},
        {"twins", {"1", "2", "2"}, "2", "番号 2 の行が 2 行あり"},
    };
    // Outside an action storeCorrection has to undo its own change on a refusal; inside one, the
    // batch that is left without a commit does.
    for (const bool inAction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inAction ? " in an action" : ""));
            exec(QStringLiteral("delete from T"));
            // Row i gets its own date and text, so twins can be told apart: the numbers 1, 2, 2
            // give 2|2022/10/02|r2 and 2|2022/10/03|r3.
            for (int i = 0; i < c.numbers.size(); ++i)
                exec(QStringLiteral("insert into T values (%1, '2022/10/0%2', 'r%2')").arg(c.numbers[i]).arg(i + 1));
            const QStringList before = rows(QStringLiteral("select rowid, * from T order by rowid"));
            form->stnm = QStringLiteral("T");
            form->swh = QStringLiteral(" where CNT = ") + QString::fromUtf8(c.corrected);
            form->sa(11) = QString::fromUtf8(c.corrected);
            form->sa(12) = QStringLiteral("2022/12/31");
            form->sa(13) = QStringLiteral("new");
            // Leaves the update in sqw. Its condition matches no row, one or two, depending on the
            // case, and storeCorrection decides by the count.
            form->ucSql(3);
            std::optional<framework::RecordForm::Batch> action;
            if (inAction) action.emplace(*form);
            QString refused;
            try {
                form->storeCorrection(QString::fromUtf8(c.corrected));
                // Reached only when the correction was stored; a refusal jumps past it and leaves
                // the batch without a commit.
                if (action) action->commit();
            } catch (const sys::Error& e) {
                refused = e.text();
            }
            // Ends the action before the table is read, so that the comparison sees the final
            // state and not one that is still to be undone.
            action.reset();
            QStringList expected = before;
            if (!c.refusal) {
                EXPECT_EQ(refused, QString());
                // Replaces what follows the number 2 and keeps the rowid in front, so
                // 2|2|2022/10/02|r2 becomes 2|2|2022/12/31|new. The row must be changed in place,
                // not deleted and inserted again.
                expected.replaceInStrings(QRegularExpression(QStringLiteral("^(\\d+)\\|2\\|.*$")),
                                          QStringLiteral("\\1|2|2022/12/31|new"));
            } else {
                EXPECT_TRUE(refused.startsWith(QString::fromUtf8(c.refusal))) << refused.toStdString();
            }
            EXPECT_EQ(rows(QStringLiteral("select rowid, * from T order by rowid")), expected);
            EXPECT_FALSE(dm->csq.inTransaction());
        }
    }
}
