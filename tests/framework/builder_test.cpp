// The statement builder: the exact text of every mode, the value conversion, and the failures.
#include "tests/support/framework_fixture.h"

#include "platform/sys/errors.h"

#include <optional>

using testsupport::FrameworkTest;

namespace {

class BuilderTest : public FrameworkTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because makeCatalog() needs the database that the fixture
        // provides.
        FrameworkTest::SetUp();
        // A table entry is id:name and a column entry is id:name:kind:length:display width. T
        // mixes a number with two texts of limited length, ONE has a single column, where no comma
        // may appear, and W has texts whose length is empty or 0.
        makeCatalog({QStringLiteral("1:T"), QStringLiteral("2:ONE"), QStringLiteral("3:W")},
                    {QStringLiteral("1:CNT:Integer::5"), QStringLiteral("1:DT:nchar:10:10"),
                     QStringLiteral("1:TYO:varchar:4:8"), QStringLiteral("2:A:Integer:5:3"),
                     QStringLiteral("3:X:Real::4"), QStringLiteral("3:S:nchar::8"), QStringLiteral("3:Z:nchar:0:8")});
    }
};

TEST_F(BuilderTest, EveryModeGivesItsExactText) {
    struct Case {
        const char* table;
        int mode;
        QString tail;
        QString expected;
    };
    // Spaces count, as the texts are compared whole. In mode 5 the columns take :p0 to :p2, and
    // the next parameter, :p3, is put behind the tail, so the tail must end where the key value
    // belongs. Mode 6 writes the varchar column TYO as nchar here.
    const std::vector<Case> cases = {
        {"T", 1, "", " select CNT, DT, TYO from T"},
        {"T", 1, " order by CNT ", " select CNT, DT, TYO from T order by CNT "},
        {"T", 4, "", " insert into T ( CNT, DT, TYO ) values (  :p0 ,  :p1,  :p2 ) "},
        {"T", 5, " where CNT = ", " update T set CNT = :p0 , DT = :p1, TYO = :p2 where CNT =  :p3"},
        {"T", 6, "", " create table if not exists T( CNT Integer,  DT nchar (10) ,  TYO nchar (4) ) "},
        {"ONE", 1, "", " select A from ONE"},
        {"ONE", 6, "", " create table if not exists ONE( A Integer(5) ) "},
        {"ONE", 4, "", " insert into ONE ( A ) values (  :p0  ) "},
    };
    for (const Case& c : cases) {
        form->stnm = QString::fromUtf8(c.table);
        form->swh = c.tail;
        form->ucSql(c.mode);
        EXPECT_EQ(form->sqw, c.expected) << c.table << " mode " << c.mode;
    }
}

TEST_F(BuilderTest, CreateWithoutTheTagKeepsTheCatalogKind) {
    // With this value in stdb, the create text has no "if not exists" and TYO stays varchar(4).
    form->stdb = QStringLiteral("SQDB.DB");
    form->stnm = QStringLiteral("T");
    form->ucSql(6);
    EXPECT_EQ(form->sqw, QStringLiteral(" create table T(  CNT Integer,  DT nchar(10) ,  TYO varchar(4) ) "));
}

TEST_F(BuilderTest, InsertAndUpdateConvertTheSlots) {
    form->stnm = QStringLiteral("T");
    // The columns take their values from slot 11 upwards in catalog order, so CNT, DT and TYO of
    // table T use 11, 12 and 13.
    form->sa(11) = QStringLiteral("7");
    form->sa(12) = QStringLiteral("2022/10/05");
    form->sa(13) = QStringLiteral("it's long");
    form->ucSql(2);
    // TYO has length 4, so "it's long" is first cut to "it's" and then quoted. Cutting after the
    // doubling of the apostrophe would count the added character and could split the pair.
    EXPECT_EQ(form->sqw, QStringLiteral(" insert into T ( CNT, DT, TYO ) values ( 7, '2022/10/05', 'it''s' ) "));
    EXPECT_EQ(form->sa(11), QStringLiteral("7"));
    // The build writes the finished literal back into the slot. The slots must therefore be filled
    // again before the next build, or the quotes would be quoted a second time.
    EXPECT_EQ(form->sa(13), QStringLiteral("'it''s'"));

    form->sa(11) = QStringLiteral("7");
    form->sa(12) = QString();
    form->sa(13) = QStringLiteral("ab");
    // Mode 3 appends the tail as it stands, so unlike in mode 5 it has to carry the key value
    // itself.
    form->swh = QStringLiteral(" where CNT = 7");
    form->ucSql(3);
    EXPECT_EQ(form->sqw, QStringLiteral(" update T set CNT = 7, DT = NULL, TYO = 'ab' where CNT = 7"));

    form->stnm = QStringLiteral("ONE");
    form->sa(11) = QStringLiteral("-3");
    // The insert takes only as many slots as the table has columns. What is left in slots 12 and
    // 13 and the where tail of the update do not reach it.
    form->ucSql(2);
    EXPECT_EQ(form->sqw, QStringLiteral(" insert into ONE ( A ) values ( -3 ) "));
}

TEST_F(BuilderTest, StoredValuesRoundTrip) {
    form->stnm = QStringLiteral("T");
    form->ucSql(6);
    form->uexSql();
    form->sa(11) = QStringLiteral("1");
    // Half-width kana, an apostrophe and a wave dash, five characters in all and so within DT's
    // length of 10, must come back unchanged.
    form->sa(12) = QStringLiteral("ｱｲｳ'～");
    form->sa(13) = QString();
    form->ucSql(2);
    form->uexSql();
    // typeof shows that CNT was stored as a number and not as the text "1". The empty slot 13
    // comes back as null.
    EXPECT_EQ(rows(QStringLiteral("select CNT, DT, TYO, typeof(CNT) from T")),
              QStringList{QStringLiteral("1|ｱｲｳ'～|<null>|integer")});
}

TEST(ValueConversion, TableOfCases) {
    struct Case {
        QString in;
        int kind;
        int len;
        QString out;  // empty: a conversion error is expected
    };
    // Kind 1 takes a number and returns it as typed, blanks included. Kind 2 cuts a text to len,
    // where 0 means no cut, and then quotes it: four apostrophes cut to two become four by
    // doubling, six with the outer quotes. Kind 3 takes whole numbers of 32 bits, so 2147483647
    // passes and 99999999999 does not. The character after "a" fills two UTF-16 units, and a cut
    // at 2 would split it, so it is dropped whole. Kind 9 passes the text through.
    const std::vector<Case> cases = {
        {"", 1, 0, "NULL"},
        {"", 2, 5, "NULL"},
        {"", 3, 0, "NULL"},
        {"12", 1, 0, "12"},
        {"-1.5", 1, 0, "-1.5"},
        {" +3 ", 1, 0, " +3 "},
        {"1.5", 3, 0, ""},
        {"99999999999", 3, 0, ""},
        {"2147483647", 3, 0, "2147483647"},
        {"abc", 1, 0, ""},
        {"1.", 1, 0, ""},
        {"1; drop table T", 1, 0, ""},
        {"abcdef", 2, 3, "'abc'"},
        {"a'b", 2, 10, "'a''b'"},
        {"''''", 2, 2, "''''''"},
        {"long text", 2, 0, "'long text'"},
        {QString::fromUtf8("a\xF0\x9F\x98\x80"), 2, 2, "'a'"},
        {QString::fromUtf8("表示"), 2, 1, "'表'"},
        {"x", 9, 0, "x"},
        // A column of sums takes every whole number of 64 bits, and nothing else.
        {"", framework::kWholeSum, 0, "NULL"},
        {"2499999900", framework::kWholeSum, 0, "2499999900"},
        {" -9223372036854775808 ", framework::kWholeSum, 0, "-9223372036854775808"},
        {"+9223372036854775807", framework::kWholeSum, 0, "9223372036854775807"},
        {"9223372036854775808", framework::kWholeSum, 0, ""},
        {"1.5", framework::kWholeSum, 0, ""},
        {"-", framework::kWholeSum, 0, ""},
        {QString::fromUtf8("１２"), framework::kWholeSum, 0, ""},
        {"1; drop table T", framework::kWholeSum, 0, ""},
    };
    for (const Case& c : cases) {
        if (c.out.isEmpty()) {
            try {
                framework::convertValue(c.in, c.kind, c.len, QStringLiteral("COL"));
                // ADD_FAILURE does not return, so the remaining cases still run.
                ADD_FAILURE() << "no error for " << c.in.toStdString();
            } catch (const sys::ConversionError& e) {
                // The column name handed in must come back as the subject, since that is how the
                // user learns which field to correct.
                EXPECT_EQ(e.subject(), QStringLiteral("COL")) << e.what();
                // A text is named; digits beyond the range are told as too large.
                EXPECT_TRUE(e.text().contains(c.in) || e.reason().startsWith(QStringLiteral("値が大きすぎます")))
                    << e.what();
            }
        } else {
            EXPECT_EQ(framework::convertValue(c.in, c.kind, c.len, QStringLiteral("COL")).literal, c.out)
                << c.in.toStdString() << " kind " << c.kind;
        }
    }
}

TEST_F(BuilderTest, ConversionErrorNamesTheColumnAndTheTextAndLeavesNoStatement) {
    form->stnm = QStringLiteral("T");
    // Something recognisable to start with, so that the final check can tell a cleared statement
    // from an untouched one.
    form->sqw = QStringLiteral("before");
    form->sa(11) = QStringLiteral("x1");
    form->sa(12) = QStringLiteral("2022/10/05");
    try {
        form->ucSql(2);
        FAIL() << "no error";
    } catch (const sys::ConversionError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("CNT")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("x1")));
    }
    EXPECT_EQ(form->sqw, QString());  // neither the earlier statement nor half of this one
}

// Column S has no length and column Z has length 0. Both mean unlimited, and reading the 0 as a
// limit would store an empty text.
TEST_F(BuilderTest, TextColumnsWithoutLengthAreNotCut) {
    form->stnm = QStringLiteral("W");
    form->sa(11) = QStringLiteral("1.25");
    form->sa(12) = QStringLiteral("whole text");
    form->sa(13) = QStringLiteral("also whole");
    form->ucSql(2);
    EXPECT_EQ(form->sqw, QStringLiteral(" insert into W ( X, S, Z ) values ( 1.25, 'whole text', 'also whole' ) "));
}

TEST_F(BuilderTest, ModeSevenConvertsForTheColumnUnderTheCursor) {
    form->stnm = QStringLiteral("T");
    // Opens qst on the column rows of the table named in stnm, so the name has to be set first.
    // The moves below then put the cursor on the third column, TYO, a varchar of length 4.
    form->uqTst(1);
    dm->qst.first();
    dm->qst.next();
    dm->qst.next();
    form->sa(9) = QStringLiteral("abcdef");
    form->ucSql(7);
    // Mode 7 converts slot 9 in place: "abcdef" is cut to four characters and quoted. Slot 7
    // receives the kind of the column.
    EXPECT_EQ(form->sa(9), QStringLiteral("'abcd'"));
    EXPECT_EQ(form->sa(7), QStringLiteral("varchar"));
}

TEST_F(BuilderTest, UnknownTableIsToldAndNothingIsBuilt) {
    form->stnm = QStringLiteral("T");
    // A successful build first, so that stid holds a real value that the failed lookups could
    // spoil.
    form->ucSql(1);
    const QString before = form->stid;
    // Differing case and a trailing blank count as different names, so the lookup is exact.
    for (const char* name : {"t", "T ", "NOPE"}) {
        form->stnm = QString::fromUtf8(name);
        form->sqw = QStringLiteral("previous");
        EXPECT_THROW(form->ucSql(2), framework::TableNotFound);
        EXPECT_EQ(dialogs.messages.last(), form->stnm + QStringLiteral(" ﾃｰﾌﾞﾙ名が見つかりません"));
        EXPECT_EQ(form->stid, before);
        // Whether the earlier text stays or is cleared is left open. What matters is that no
        // insert for the unknown table stands ready to be run.
        EXPECT_NE(form->sqw.left(7), QStringLiteral(" insert"));
    }
}

TEST_F(BuilderTest, MoreThanFiftyColumnsStopsInsertButNotSelect) {
    QStringList cols;
    // Slots 11 to 60 hold fifty values, so column 51 would need slot 61. Select and create use no
    // slots and therefore have no such limit.
    for (int i = 1; i <= 51; ++i) cols << QStringLiteral("4:C%1:Integer::3").arg(i);
    makeCatalog({QStringLiteral("4:WIDE")}, cols);
    form->stnm = QStringLiteral("WIDE");
    form->ucSql(1);
    EXPECT_TRUE(form->sqw.endsWith(QStringLiteral(", C51 from WIDE")));
    form->ucSql(6);
    EXPECT_TRUE(form->sqw.startsWith(QStringLiteral(" create table if not exists WIDE(")));
    EXPECT_THROW(form->ucSql(2), sys::RangeError);
    // Clears whatever the stopped insert left in the slots, so the update fails for the number of
    // columns and not for a value.
    form->sa.clear(11, 60);
    EXPECT_THROW(form->ucSql(3), sys::RangeError);
}

TEST(Slots, RangeIsOneToSixty) {
    framework::Slots s;
    s(1) = QStringLiteral("a");
    s(60) = QStringLiteral("b");
    EXPECT_EQ(s(60), QStringLiteral("b"));
    // Slots are numbered from 1, so 0 is out of range just as 61 is.
    EXPECT_THROW(s(0), sys::RangeError);
    EXPECT_THROW(s(61), sys::RangeError);
}

TEST_F(BuilderTest, FailedStatementIsRolledBackAndRaised) {
    form->stnm = QStringLiteral("T");
    form->ucSql(6);
    form->uexSql();
    form->sqw = QStringLiteral(" insert into NOWHERE values (1) ");
    EXPECT_THROW(form->uexSql(), db::DatabaseError);
    // The failed statement must not leave its transaction open. The insert below then shows that
    // the form can go on working.
    EXPECT_FALSE(dm->csq.inTransaction());
    form->sqw = QStringLiteral(" insert into T (CNT) values (1) ");
    form->uexSql();
    EXPECT_EQ(rows(QStringLiteral("select CNT from T")), QStringList{QStringLiteral("1")});
}

TEST_F(BuilderTest, BatchUndoesAFailedRowAloneOrTheWholeAction) {
    form->stnm = QStringLiteral("T");
    form->ucSql(6);
    form->uexSql();
    {
        // Inside a batch, a failing statement undoes only its own work and still raises. The
        // caller decides whether to go on, and here rows 1 and 3 are kept by the commit.
        framework::RecordForm::Batch batch(*form);
        for (const char* sql : {" insert into T (CNT) values (1) ", " insert into NOWHERE values (2) ",
                                " insert into T (CNT) values (3) "}) {
            form->sqw = QString::fromUtf8(sql);
            try {
                form->uexSql();
            } catch (const db::DatabaseError&) {
            }
        }
        batch.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("select CNT from T order by CNT")), (QStringList{"1", "3"}));
    {
        // This batch goes out of scope without commit(), so its destructor takes row 4 back
        // although the statement itself succeeded.
        framework::RecordForm::Batch batch(*form);
        form->sqw = QStringLiteral(" insert into T (CNT) values (4) ");
        form->uexSql();
    }
    EXPECT_EQ(rows(QStringLiteral("select CNT from T order by CNT")), (QStringList{"1", "3"}));
    EXPECT_FALSE(dm->csq.inTransaction());
}

TEST(CatalogNames, ColumnNamesAndKindsThatMayStandInAStatement) {
    struct Case {
        const char* text;
        bool columnName;
        bool typeName;
    };
    // A column name is one word of letters, digits and underscores from any script that does not
    // begin with a digit. A kind is made of plain ASCII words with blanks between them, and may
    // end in brackets holding one or two unsigned numbers. Quotes, semicolons, comment signs, tabs
    // and line breaks fail both checks.
    const Case cases[] = {
        {"CNT", true, true},
        {"_x1", true, true},
        {"日付_2", true, false},
        {"ﾃﾞｰﾀ", true, false},
        {"Ｘ１", true, false},            // full-width letters and digits are letters and digits
        {"1ST", false, false},
        {"", false, true},                 // no kind at all is a kind; no name is not a name
        {"A B", false, true},
        {"unsigned big int", false, true},
        {"nchar(10)", false, true},
        {"nchar (10)", false, true},
        {"decimal(10,2)", false, true},
        {"decimal( 10 , 2 )", false, true},
        {"nchar(10", false, false},
        {"nchar(10))", false, false},
        {"nchar(-1)", false, false},
        {"nchar(1,2,3)", false, false},
        {"int);DROP TABLE AKZDTY;--", false, false},
        {"int;", false, false},
        {"int -- note", false, false},
        {"int /* note */", false, false},
        {"A\"B", false, false},
        {"A'B", false, false},
        {"A[B]", false, false},
        {"A`B", false, false},
        {"A\nB", false, false},
        {"A\tB", false, false},
        {"A.B", false, false},
        {"a-b", false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(framework::isColumnName(text), c.columnName) << c.text;
        EXPECT_EQ(framework::isTypeName(text), c.typeName) << c.text;
    }
}

TEST_F(BuilderTest, AHostileCatalogStopsEveryBuildNamingTheTableAndColumn) {
    struct Case {
        const char* column;  // "CNAM:KT"
        const char* told;
    };
    const Case cases[] = {
        {"KZNM:int);DROP TABLE AKZDTY;--",
         "テーブル H の列 KZNM の型 'int);DROP TABLE AKZDTY;--' は型名ではありません。"},
        {"X from AKZDTY; DROP TABLE AKZDTY;--:Integer",
         "テーブル H の列名 'X from AKZDTY; DROP TABLE AKZDTY;--' は列の名前になりません"},
        {"1ST:Integer", "テーブル H の列名 '1ST' は列の名前になりません"},
    };
    for (const Case& c : cases) {
        // The entry is cut at the colon into name and kind, so the case texts may hold only that
        // one colon.
        const QStringList parts = QString::fromUtf8(c.column).split(QLatin1Char(':'));
        makeCatalog({QStringLiteral("9:H")},
                    {QStringLiteral("9:CNT:Integer::5"), QStringLiteral("9:%1:%2::5").arg(parts[0], parts[1])});
        // The table is made anew for each case with the single row 7, whose survival is checked
        // after the modes have been tried.
        exec(QStringLiteral("drop table if exists AKZDTY; create table AKZDTY (CNT Integer); "
                            "insert into AKZDTY values (7)"));
        // Mode 1 writes no kinds into its text, yet it must fail on a bad kind too, so the whole
        // catalog entry is checked before anything is built.
        for (int mode : {1, 2, 3, 6}) {
            form->stnm = QStringLiteral("H");
            // Empty slots convert to NULL for the columns, so no leftover value can be the reason
            // for the error.
            form->sa.clear(11, 60);
            try {
                form->ucSql(mode);
                ADD_FAILURE() << c.column << " built in mode " << mode << ": " << form->sqw.toStdString();
            } catch (const sys::Error& e) {
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.told))) << e.what();
            }
        }
        EXPECT_EQ(rows(QStringLiteral("select CNT from AKZDTY")), QStringList{QStringLiteral("7")}) << c.column;
    }
}

TEST_F(BuilderTest, AHostileCatalogStopsTheStartAndDropsNothing) {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Test");
    t.fullDatabasePath = false;
    t.tables = {{QStringLiteral("H"), 0, {}, {}}};
    // Written before openWith(), so the new form finds this catalog in the database when it
    // starts.
    makeCatalog({QStringLiteral("9:H")},
                {QStringLiteral("9:CNT:Integer::5"), QStringLiteral("9:KZNM:int);DROP TABLE AKZDTY;--::5")});
    exec(QStringLiteral("create table AKZDTY (CNT Integer); insert into AKZDTY values (7)"));
    openWith(t);
    form->FormActivate();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("テーブル H の列 KZNM の型"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("select CNT from AKZDTY")), QStringList{QStringLiteral("7")});
    // The bad kind belongs to the second column, and still no table with only the first one is
    // left behind.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from sqlite_master where name = 'H'")), QStringList{"0"});
}

TEST_F(BuilderTest, ExecutorRunsExactlyOneStatement) {
    struct Case {
        const char* sql;
        bool runs;
    };
    // A closing semicolon, comments and empty statements may follow the statement. Any further
    // text is refused, even if it is no valid SQL, and then the first statement must have no
    // effect either.
    const Case cases[] = {
        {" insert into T (CNT) values (1) ", true},
        {" insert into T (CNT) values (2); ", true},
        {" insert into T (CNT) values (3) -- a note", true},
        {" insert into T (CNT) values (4); /* a note */ ;", true},
        {" insert into T (CNT) values (5); drop table T", false},
        {" insert into T (CNT) values (6);insert into T (CNT) values (7)", false},
        {" insert into T (CNT) values (8); -- x\n delete from T", false},
        {" insert into T (CNT) values (9); nonsense", false},
    };
    form->stnm = QStringLiteral("T");
    form->ucSql(6);
    form->uexSql();
    QStringList expected;
    // The same cases run once with each statement on its own and once inside a batch, as the
    // refusal must hold on both paths.
    for (bool batched : {false, true}) {
        // Stays empty in the first round. In the second it holds the batch until the end of the
        // loop body, so the commit has to come before that point.
        std::optional<framework::RecordForm::Batch> batch;
        if (batched) batch.emplace(*form);
        for (const Case& c : cases) {
            form->sqw = QString::fromUtf8(c.sql);
            if (c.runs) {
                EXPECT_NO_THROW(form->uexSql()) << c.sql;
                // Picks the inserted value out of the text. Split at "(", part 2 of the first case
                // is "1) ", and the part before ")" is "1".
                expected << QString::fromUtf8(c.sql).section(QLatin1Char('('), 2, 2).section(QLatin1Char(')'), 0, 0);
            } else {
                EXPECT_THROW(form->uexSql(), db::DatabaseError) << c.sql;
            }
        }
        if (batch) batch->commit();
    }
    // Ordered by rowid to get the order of insertion: 1 to 4 from the first round, then 1 to 4
    // again from the batch. The values 5, 6, 8 and 9 would reveal a refused text whose first
    // statement had run.
    EXPECT_EQ(rows(QStringLiteral("select CNT from T order by rowid")), expected);
    EXPECT_FALSE(dm->csq.inTransaction());
}

}  // namespace
