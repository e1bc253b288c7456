// Mirta's first start on a database that holds only the catalog: the example rows, the header of
// the record tab and of the forecast, the focus; and a start on a database with every table.
#include "tests/mirta/mirta_fixture.h"

#include <QWidget>
#include <tuple>

using testsupport::MirtaTest;

namespace {

TEST_F(MirtaTest, FirstStartShowsTheExampleAccountOnTheRecordTab) {
    EXPECT_EQ(form->pc->activeIndex(), 0);
    EXPECT_EQ(focused(), QStringLiteral("k01idE"));
    EXPECT_EQ(form->k01idE->color(), ui::colors::yellow());
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーでIDが変わります "));
    const std::pair<QString, QString> shown[] = {
        {form->k01idE->text(), "1"},          {form->k02knmL->caption(), "XM01(仮)"},
        {form->k03ymE->text(), "2022/09"},    {form->k04zgL->caption(), "0"},
        {form->y01idE->text(), "1"},          {form->y02knmL->caption(), "XM01(仮)"},
        {form->y03ymE->text(), "2022/09"},    {form->y04zgL->caption(), "0"},
        {form->k10ModL->caption(), "新規"},   {form->k11cntL->caption(), ""},
        {form->k13dtE->text(), ""},           {form->k30ModL->caption(), "新規"},
        {form->z10ModL->caption(), "新規"},   {form->z11kidL->caption(), ""},
        {form->y05cntL->caption(), "y05cntL"},
    };
    for (const auto& [actual, expected] : shown) EXPECT_EQ(actual, expected);
    EXPECT_EQ(rows(QStringLiteral("select * from AUYDD")),
              QStringList{"1|1|2022/10/11|<null>|10000|<null>|10000|<null>|<null>|繰越"});
    EXPECT_EQ(rows(QStringLiteral("select * from AUYMM")), QStringList{"1|1|2022/09|<null>|0|0|0|0|繰越"});
    EXPECT_EQ(rows(QStringLiteral("select * from AUYYS")), QStringList{"1|1|2022/10|10|0|0|0|繰越"});
    EXPECT_EQ(rows(QStringLiteral("select * from AUYKZL")),
              QStringList{"1|XM01(仮)|WMT(仮)|400|XMxxx|MT4|1xxx|qzvw|銀行名|支店名|普通|1234..|(仮)"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYFP union all select count(*) from AUYFT")),
              (QStringList{"0", "0"}));
    EXPECT_EQ(form->tdm().q1D.recordCount(), 1);
    EXPECT_EQ(form->tdm().q2M.recordCount(), 1);
    EXPECT_EQ(form->tdm().q4Z.recNo(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, ASecondStartTouchesNoTableAndTakesTheLastMonthlyRecord) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 50, 0, 0, 50, 0, null)"));
    exec(QStringLiteral("insert into AUYKZL (KID, KNAM) values (2, 'B')"));
    restart();
    EXPECT_EQ(form->k01idE->text(), QStringLiteral("1"));
    EXPECT_EQ(form->k03ymE->text(), QStringLiteral("2022/10"));
    EXPECT_EQ(form->k04zgL->caption(), QStringLiteral("50"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYDD union all select count(*) from AUYYS")),
              (QStringList{"1", "1"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, ATableEmptiedBeforeAStartGetsItsExampleRowAgainAndTheStartGoesOn) {
    const std::pair<const char*, const char*> cases[] = {
        {"AUYDD", "1|1|2022/10/11|<null>|10000|<null>|10000|<null>|<null>|繰越"},
        {"AUYMM", "1|1|2022/09|<null>|0|0|0|0|繰越"},
        {"AUYYS", "1|1|2022/10|10|0|0|0|繰越"},
        {"AUYKZL", "1|XM01(仮)|WMT(仮)|400|XMxxx|MT4|1xxx|qzvw|銀行名|支店名|普通|1234..|(仮)"},
    };
    for (const auto& [table, example] : cases) {
        SCOPED_TRACE(table);
        exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
        restart();
        EXPECT_EQ(rows(QStringLiteral("select * from %1").arg(QString::fromUtf8(table))), QStringList{example});
        EXPECT_EQ(form->k01idE->text(), QStringLiteral("1"));
        EXPECT_EQ(form->k02knmL->caption(), QStringLiteral("XM01(仮)"));
        EXPECT_EQ(focused(), QStringLiteral("k01idE"));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

}  // namespace

// Dates and ids given "closed" switch the input method off, memos and bank texts keep it, and
// the fields and grid cells given no mode leave it as the user has it (a Japanese name can be
// typed there).
TEST_F(MirtaTest, FieldsAndCellsTakeTheInputModeOfTheirScreen) {
    using IM = ui::InputMode;
    const std::pair<ui::Edit*, IM> fields[] = {
        {form->k13dtE, IM::Closed},    {form->k14ugE, IM::Unchanged},    {form->k20tyoE, IM::HalfKatakana},
        {form->k33ymE, IM::Closed},    {form->k35ngE, IM::Unchanged},    {form->k01idE, IM::Unchanged},
        {form->z12znmE, IM::Closed},   {form->z13bnmE, IM::Unchanged},   {form->z15vnmE, IM::Unchanged},
        {form->z16mtnE, IM::Unchanged}, {form->z17midE, IM::Unchanged},  {form->z19nbkE, IM::HalfKatakana},
    };
    for (const auto& [edit, mode] : fields) EXPECT_EQ(edit->inputMode(), mode) << edit->name().toStdString();
    EXPECT_EQ(form->z15vnmE->widget()->testAttribute(Qt::WA_InputMethodEnabled), true);
    EXPECT_EQ(form->k13dtE->widget()->testAttribute(Qt::WA_InputMethodEnabled), false);
    const std::tuple<ui::DbGrid*, const char*, IM> cells[] = {
        {form->dg1D, "UG", IM::Closed},      {form->dg1D, "TYO", IM::HalfKatakana},
        {form->dg2M, "UMG", IM::Unchanged},  {form->dg4Z, "KNAM", IM::Unchanged},
        {form->dg4Z, "BNAM", IM::Unchanged}, {form->dg3Y, "TYO", IM::Unchanged},
    };
    for (const auto& [grid, field, mode] : cells)
        EXPECT_EQ(grid->columnInputMode(QString::fromUtf8(field)), mode) << grid->name().toStdString() << " " << field;
}
