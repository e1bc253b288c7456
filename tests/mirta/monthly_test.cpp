// The monthly records of the 運用記録 tab driven through the real window: a registration moves the
// header and the forecast's copy of it; a correction previews from the record before it.
#include "tests/mirta/mirta_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using testsupport::MirtaTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

class MonthlyTest : public MirtaTest {
protected:
    // From the account field along the tab order to the monthly month field.
    void toMonth() {
        for (int i = 0; i < 12 && focused() != QStringLiteral("k33ymE"); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    }
    QStringList monthly() { return rows(QStringLiteral("select * from AUYMM order by CNT")); }
};

TEST_F(MonthlyTest, ARegistrationMovesTheHeaderAndTheForecastHeader) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    restart();
    toMonth();
    EXPECT_EQ(form->k33ymE->text(), QStringLiteral("2022/09"));  // the grid's current row
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーで年月が変わります "));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    type(QStringLiteral("500"));
    press(Qt::Key_Return);
    type(QStringLiteral("1000"));
    press(Qt::Key_Return);
    type(QStringLiteral("300"));
    press(Qt::Key_Return);  // the preview from the header's closing balance
    EXPECT_EQ(form->k37zgL->caption(), QStringLiteral("11200"));
    EXPECT_EQ(form->k38urL->caption(), QStringLiteral("5"));
    EXPECT_EQ(form->k39tyoE->text(), QString());  // no note offered here
    type(QStringLiteral("ﾒﾓ"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("k40rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(monthly(), (QStringList{"1|1|2022/09|<null>|0|0|10000|0|繰越", "2|1|2022/10|500|1000|300|11200|5|ﾒﾓ"}));
    const std::pair<QString, const char*> shown[] = {
        {form->k03ymE->text(), "2022/10"}, {form->k04zgL->caption(), "11200"}, {form->y03ymE->text(), "2022/10"},
        {form->y04zgL->caption(), "11200"}, {form->k30ModL->caption(), "新規"}, {form->k31cntL->caption(), ""},
        {form->k33ymE->text(), "2022/10"}};
    for (const auto& [actual, expected] : shown) EXPECT_EQ(actual, QString::fromUtf8(expected));
    EXPECT_EQ(focused(), QStringLiteral("k33ymE"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MonthlyTest, ACorrectionPreviewsFromTheRecordBeforeItAndKeepsItsNumber) {
    exec(QStringLiteral("insert into AUYMM values (2, 1, '2022/10', 100, 0, 0, 100, 0, 'x'), "
                        "(3, 1, '2022/11', 50, 0, 0, 150, 50, 'y')"));
    restart();
    toMonth();
    press(Qt::Key_Escape);  // into the monthly grid
    ASSERT_EQ(focused(), QStringLiteral("dg2M"));
    EXPECT_EQ(form->p1->caption(), QStringLiteral("F3ｷｰで修正 F5ｷｰで新規入力 F10ｷｰで摘要欄ｺﾋﾟｰ します"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    EXPECT_EQ(form->k30ModL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->k31cntL->caption(), QStringLiteral("2"));
    press(Qt::Key_Return);
    retype(QStringLiteral("-40"));
    press(Qt::Key_Return);  // the row before number 2 closed at 0: rate 0
    EXPECT_EQ(form->k37zgL->caption(), QStringLiteral("-40"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_F10);  // the note column of the grid, then a note copied back
    ASSERT_EQ(focused(), QStringLiteral("dg2M"));
    EXPECT_EQ(form->dg2M->selectedField(), QStringLiteral("TYO"));
    EXPECT_EQ(form->tdm().q2M.recNo(), 0);  // the preview left it on the row before the corrected one
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_F10);
    EXPECT_EQ(form->k39tyoE->text(), QStringLiteral("y"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(monthly().mid(1), (QStringList{"2|1|2022/10|-40|0|0|-40|0|y", "3|1|2022/11|50|0|0|150|50|y"}));
    EXPECT_EQ(form->k03ymE->text(), QStringLiteral("2022/11"));  // the last record, not the corrected one
    EXPECT_EQ(form->k04zgL->caption(), QStringLiteral("150"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MonthlyTest, AnInvalidMonthStopsTheRegistrationAndAOneDigitMonthIsWrittenInFull) {
    toMonth();
    const std::pair<const char*, const char*> cases[] = {{"2022/13", ""}, {"2022/1", "2022/01"}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        dialogs.messages.clear();
        retype(QString::fromUtf8(typed));
        press(Qt::Key_R, Qt::AltModifier);
        if (*stored) {
            EXPECT_EQ(rows(QStringLiteral("select MM from AUYMM where CNT = 2")), QStringList{stored});
        } else {
            EXPECT_EQ(dialogs.messages, QStringList{"日付を確認してください"});
            EXPECT_EQ(form->k33ymE->text(), QString::fromUtf8(typed));
            EXPECT_EQ(rows(QStringLiteral("select count(*) from AUYMM")), QStringList{"1"});
        }
    }
}

// A click into the empty month field, which fills itself with the grid's month: the month is
// selected, typing replaces it, and the field takes no more than the column's seven characters.
TEST_F(MonthlyTest, AClickIntoTheEmptyMonthSelectsTheProposedMonth) {
    exec(QStringLiteral("update AUYMM set ZG = 10000"));
    restart();
    ASSERT_TRUE(form->k33ymE->text().isEmpty());
    QTest::mouseClick(form->k33ymE->widget(), Qt::LeftButton, {}, QPoint(8, form->k33ymE->widget()->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(focused(), QStringLiteral("k33ymE"));
    EXPECT_EQ(static_cast<QLineEdit*>(form->k33ymE->widget())->selectedText(), QStringLiteral("2022/09"));
    type(QStringLiteral("2022/10/09"));
    EXPECT_EQ(form->k33ymE->text(), QStringLiteral("2022/10"));
    for (const char* amount : {"500", "1000", "300"}) {
        press(Qt::Key_Tab);
        type(QString::fromUtf8(amount));
    }
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(monthly(), (QStringList{"1|1|2022/09|<null>|0|0|10000|0|繰越", "2|1|2022/10|500|1000|300|11200|5|<null>"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

// A registration without its date (daily) or month (monthly) is refused: told, the focus in the
// field, nothing stored.
TEST_F(MonthlyTest, RegistrationWithoutADateIsRefused) {
    struct Case {
        const char* field;
        const char* table;
        Qt::Key accessKey;  // of the panel's register button
    };
    for (const Case& c : {Case{"k13dtE", "AUYDD", Qt::Key_W}, Case{"k33ymE", "AUYMM", Qt::Key_R}}) {
        SCOPED_TRACE(c.field);
        restart();
        for (int i = 0; i < 12 && focused() != QString::fromUtf8(c.field); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), QString::fromUtf8(c.field));
        const QString table = QString::fromUtf8(c.table);
        const QStringList before = rows(QStringLiteral("select * from %1 order by CNT").arg(table));
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        press(Qt::Key_Tab);
        type(QStringLiteral("500"));
        dialogs.messages.clear();
        press(c.accessKey, Qt::AltModifier);
        EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("日付を入力してください")});
        EXPECT_EQ(focused(), QString::fromUtf8(c.field));
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by CNT").arg(table)), before);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
    }
}

}  // namespace
