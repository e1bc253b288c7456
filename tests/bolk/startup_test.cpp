// Start-up of the real window on a new database, the screens' fixed texts, and an empty account
// list.
#include "tests/bolk/bolk_fixture.h"

#include "platform/ui/keys.h"

#include <QWidget>
#include <tuple>

using testsupport::BolkTest;
using testsupport::press;

namespace {

TEST_F(BolkTest, OpensOnTheCashBookWithTheLastCashDate) {
    EXPECT_EQ(form->pc->activeIndex(), 0);
    EXPECT_EQ(form->pc->pageCaption(0), QStringLiteral("現金出納"));
    EXPECT_EQ(focused(), QStringLiteral("d12dtE"));
    EXPECT_EQ(form->d12dtE->text(), QStringLiteral("2022/10/07"));
    EXPECT_EQ(form->d12dtE->color(), ui::colors::yellow());
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓で日付が変わります"));
    EXPECT_EQ(form->d10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->a01idE->text(), QStringLiteral("1"));
    EXPECT_EQ(form->a02nmL->caption(), QStringLiteral("ゆうちょ(例)"));
    EXPECT_EQ(form->a03knL->caption(), QStringLiteral("1234567"));
    EXPECT_EQ(form->a11modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->a13dtE->text(), QString());
    EXPECT_EQ(form->b01dtE->text(), QString());
    EXPECT_EQ(form->tdm().qkm.recordCount(), 1);
    EXPECT_EQ(form->tdm().qgg.recordCount(), 1);
    EXPECT_FALSE(form->tdm().qzs.active());
    EXPECT_EQ(rows(QStringLiteral("select * from AKZDTY")), QStringList{"1|1|2022/10/01|3|<null>|10|10|繰越"});
    EXPECT_EQ(rows(QStringLiteral("select * from AKZLST")),
              QStringList{"1|1|普通|ゆうちょ(例)|058|1234567|<null>"});
    EXPECT_EQ(rows(QStringLiteral("select * from AKZGIO")), QStringList{"1|2022/10/07|<null>|10|10|繰越"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LKSZ")), QStringList{"0"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkTest, TabsInOrderWithTheActiveCaptionRed) {
    const QStringList captions{"現金出納", "口座明細", "残高集計", "口座編集", "CSV"};
    ASSERT_EQ(form->pc->pageCount(), captions.size());
    for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(form->pc->pageCaption(i), captions[i]);
    press(Qt::Key_Escape);
    press(Qt::Key_Right);
    form->window().widget()->repaint();
    EXPECT_EQ(form->pc->drawnTabColor(1), ui::colors::red());
    EXPECT_EQ(form->pc->drawnTabColor(0), ui::colors::black());
}

TEST_F(BolkTest, AnEmptyAccountListShowsNothingAndRefusesEntries) {
    toTab(0, 3);
    ASSERT_EQ(focused(), QStringLiteral("dg3"));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("レコードを削除しますか?\nKID 1  口座名 ゆうちょ(例)  口座番号 1234567"));
    ASSERT_EQ(rows(QStringLiteral("select count(*) from AKZLST")), QStringList{"0"});
    press(Qt::Key_Backtab, Qt::ShiftModifier);  // the list grid keeps Esc: back to the tab strip
    ASSERT_EQ(focused(), QStringLiteral("pc"));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    press(Qt::Key_Down);
    EXPECT_EQ(form->a01idE->text(), QString());
    EXPECT_EQ(form->a02nmL->caption(), QString());
    EXPECT_EQ(form->a03knL->caption(), QString());
    EXPECT_EQ(form->tdm().qkm.recordCount(), 0);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    testsupport::type(QStringLiteral("5"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("口座がありません。口座編集のタブで口座を登録してください"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from AKZDTY")), QStringList{"1"});
    EXPECT_EQ(form->a15hgE->text(), QStringLiteral("5"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace

namespace {

// Entry numbers and the account of an entry are the program's: the grids do not edit them.
TEST_F(BolkTest, EntryNumbersAndAccountsAreNotEditedInTheGrids) {
    struct Case {
        const char* grid;
        int rightPresses;  // from the first column to the column tried
        const char* column;
    };
    const Case cases[] = {{"dg4", 5, "CNT"}, {"dg1", 6, "CNT"}, {"dg1", 7, "KID"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " " + c.column);
        restartWith({});
        if (QString::fromUtf8(c.grid) == QStringLiteral("dg4")) {
            for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
        } else {
            toTab(0, 1);
            press(Qt::Key_Return);
            for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);
            press(Qt::Key_F1);
        }
        ASSERT_EQ(focused(), QString::fromUtf8(c.grid));
        for (int i = 0; i < 8; ++i) press(Qt::Key_Left);
        for (int i = 0; i < c.rightPresses; ++i) press(Qt::Key_Right);
        ui::DbGrid* grid = QString::fromUtf8(c.grid) == QStringLiteral("dg4") ? form->dg4 : form->dg1;
        ASSERT_EQ(grid->selectedField(), QString::fromUtf8(c.column));
        testsupport::type(QStringLiteral("7"));
        press(Qt::Key_Return);
        EXPECT_FALSE(grid->hasPendingEdit());
        EXPECT_EQ(rows(QStringLiteral("select count(*) from AKZDTY where CNT = 1 and KID = 1")), QStringList{"1"});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from AKZGIO where CNT = 1")), QStringList{"1"});
    }
}

}  // namespace

// The cash book date and the summary date leave the input method as the user has it; the other
// dates, the amounts and the category switch it off; memos keep it.
TEST_F(BolkTest, FieldsAndCellsTakeTheInputModeOfTheirScreen) {
    using IM = ui::InputMode;
    const std::pair<ui::Edit*, IM> fields[] = {
        {form->d12dtE, IM::Unchanged}, {form->b01dtE, IM::Unchanged},    {form->d13sgE, IM::Closed},
        {form->a13dtE, IM::Closed},    {form->a14kbE, IM::Closed},       {form->a01idE, IM::Closed},
        {form->d16tyE, IM::HalfKatakana}, {form->a18tyoE, IM::HalfKatakana},
    };
    for (const auto& [edit, mode] : fields) EXPECT_EQ(edit->inputMode(), mode) << edit->name().toStdString();
    const std::tuple<ui::DbGrid*, const char*, IM> cells[] = {
        {form->dg3, "KID", IM::Closed},   {form->dg3, "KNAM", IM::HalfKatakana}, {form->dg1, "DT", IM::Unchanged},
        {form->dg4, "TYO", IM::Unchanged}, {form->dg2, "KNAM", IM::Unchanged},
    };
    for (const auto& [grid, field, mode] : cells)
        EXPECT_EQ(grid->columnInputMode(QString::fromUtf8(field)), mode) << grid->name().toStdString() << " " << field;
}
