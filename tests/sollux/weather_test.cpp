// The 天気 tab driven through the real window: start-up, typing a day with the arrow-key steps,
// correction with F3, the F8 searches, the Enter and Esc moves and the tab captions.
#include "tests/sollux/sollux_fixture.h"

#include "platform/ui/keys.h"

#include <QWidget>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;
using testsupport::type;

namespace {

TEST_F(SolluxTest, StartsOnTheWeatherTabProposingTheDayAfterTheExample) {
    EXPECT_EQ(form->pc->activeIndex(), 0);
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/06"));
    EXPECT_EQ(form->b13tkE->text(), QStringLiteral("仮地名"));
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->c11cntL->caption(), QString());
    EXPECT_EQ(form->c12tkE->text(), QStringLiteral("仮地名"));
    EXPECT_EQ(form->c13idoE->text(), QStringLiteral("35.68123"));
    EXPECT_EQ(form->b12dtE->color(), ui::colors::yellow());
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓ｷｰで日付が変わります"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"1"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SolluxTest, ADayIsTypedWithTheStepsAndRegistered) {
    press(Qt::Key_Down);                       // 2022/10/07
    press(Qt::Key_Return);                     // place keeps the proposed place
    EXPECT_EQ(focused(), QStringLiteral("b13tkE"));
    EXPECT_EQ(form->b12dtE->color(), ui::colors::window());
    press(Qt::Key_Return);
    EXPECT_EQ(form->b14onE->text(), QStringLiteral("21.0"));  // copied on entering
    press(Qt::Key_Up);                         // 21.1
    press(Qt::Key_Return);
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("80"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓によって数値が変わります"));
    press(Qt::Key_Down);                       // 79
    press(Qt::Key_Return);
    retype(QStringLiteral("12"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);                     // highest stays 25
    EXPECT_EQ(focused(), QStringLiteral("b18atenE"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);                       // 晴, 曇
    press(Qt::Key_Return);
    press(Qt::Key_Up);                         // 晴
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Up);                         // 晴 曇 雨
    press(Qt::Key_Return);
    EXPECT_EQ(form->b21tyoE->text(), QStringLiteral("北東風弱"));
    retype(QStringLiteral("ﾅﾝﾌﾟｳ"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("b22rgB"));
    press(Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")),
              (QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱",
                           "2|2022/10/07|仮地名|21.1|79|12|25|曇|晴|雨|ﾅﾝﾌﾟｳ"}));
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/08"));
    EXPECT_EQ(form->b14onE->text(), QString());
    EXPECT_EQ(form->tdm().q1.recordCount(), 2);
    EXPECT_EQ(form->tdm().q1.recNo(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// Three days whose every column differs from the other rows' (the lowest and highest
// temperatures and the three weather words included).
const QString kThreeDays = QStringLiteral(
    "insert into ATNKI values (2, '2022/10/06', 'ｶﾞｯｺｳ', '19.5', 70, 12, 20, '晴', '曇', '雨', 'ﾅﾝﾌﾟｳ'),"
    " (3, '2022/10/07', 'ﾏﾁ', '18.0', 60, 10, 19, '曇', '雨', '晴', NULL)");

TEST_F(SolluxTest, CorrectionWithF3LoadsTheWholeRowAndKeepsTheRecordNumber) {
    restartWith(kThreeDays);
    tabTo(QStringLiteral("dg1"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("F3ｷｰでﾃﾞｰﾀ修正します"));
    EXPECT_EQ(form->tdm().q1.recNo(), 2);
    press(Qt::Key_Up);  // the middle row: neither the first nor the last
    press(Qt::Key_F3);
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->b11cntL->caption(), QStringLiteral("2"));
    QStringList panel;
    for (ui::Edit* e : {form->b12dtE, form->b13tkE, form->b14onE, form->b15siE, form->b16LonE, form->b17HonE,
                        form->b18atenE, form->b19htenE, form->b20ytenE, form->b21tyoE})
        panel << e->text();
    EXPECT_EQ(panel.join(QLatin1Char('|')), QStringLiteral("2022/10/06|ｶﾞｯｺｳ|19.5|70|12|20|晴|曇|雨|ﾅﾝﾌﾟｳ"));

    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("b15siE"));
    retype(QStringLiteral("55"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(rows(QStringLiteral("select * from ATNKI order by CNT")),
              (QStringList{"1|2022/10/05|仮地名|21.0|80|15|25|晴|晴|晴|北東風弱",
                           "2|2022/10/06|ｶﾞｯｺｳ|19.5|55|12|20|晴|曇|雨|ﾅﾝﾌﾟｳ",
                           "3|2022/10/07|ﾏﾁ|18.0|60|10|19|曇|雨|晴|<null>"}));
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("新規"));
    EXPECT_EQ(form->b11cntL->caption(), QString());
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/08"));
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// A file may bring two days under one number: correcting one of them would overwrite the other,
// so the correction is refused, both rows stay, and the panel keeps what was typed.
TEST_F(SolluxTest, ACorrectionOfANumberTwoRowsShareIsRefused) {
    restartWith(kThreeDays + QStringLiteral(", (2, '2022/10/08', 'ﾊﾏ', '17.0', 50, 9, 18, '雨', '雨', '雨', NULL)"));
    const QStringList before = rows(QStringLiteral("select rowid, * from ATNKI order by rowid"));
    tabTo(QStringLiteral("dg1"));
    press(Qt::Key_Up);
    press(Qt::Key_F3);
    ASSERT_EQ(form->b11cntL->caption(), QStringLiteral("2"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("b15siE"));
    retype(QStringLiteral("55"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("番号 2 の行が 2 行あり、修正するとすべてが同じ内容になるため、登録しませんでした。"
                                         "CSV ファイルで番号が重ならないように直してから読み込み直してください")});
    EXPECT_EQ(rows(QStringLiteral("select rowid, * from ATNKI order by rowid")), before);
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("55"));
}

// Esc in either grid goes back to its panel's date field, the panel as it was.
TEST_F(SolluxTest, EscInAGridReturnsToTheDateField) {
    struct Case {
        const char* grid;
        const char* dateField;
        const char* hint;  // the date field's hint
        int tab;
    };
    const Case cases[] = {
        {"dg1", "b12dtE", "↑↓ｷｰで日付が変わります", 0},
        {"dg2", "c25dtE", "↑↓で日付が変わります", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        const QString dateField = QString::fromUtf8(c.dateField);
        if (focused() != dateField) {
            press(Qt::Key_Escape);  // from the 天気 tab's date field to the tab strip
            press(Qt::Key_Right);
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(form->pc->activeIndex(), c.tab);
        ASSERT_EQ(focused(), dateField);
        const QString typed = QStringLiteral("2022/10/10");
        retype(typed);
        tabTo(QString::fromUtf8(c.grid));
        press(Qt::Key_Escape);
        EXPECT_EQ(focused(), dateField);
        EXPECT_EQ(form->a0P->caption(), QString::fromUtf8(c.hint));
        EXPECT_EQ(static_cast<ui::Edit*>(form->window().findControl(dateField))->text(), typed);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SolluxTest, F8FiltersByLowestTemperatureAndRegistrationRestoresTheList) {
    dm->csq.execute(QStringLiteral("insert into ATNKI (CNT, DT, SLON, SHON) values (2, '2022/10/06', 9, 30), "
                                   "(3, '2022/10/07', 20, 22), (4, '2022/10/08', 100, 120)"));
    form->ud1(1);
    form->b16LonE->setFocus();
    retype(QStringLiteral("15"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓によって数値が変わります F8キー:低気温検索"));
    press(Qt::Key_F8);
    db::Query& q = form->tdm().q1;
    QStringList shown;
    for (int r = 0; r < q.recordCount(); ++r) shown << q.valueAt(r, q.fieldIndex(QStringLiteral("CNT")));
    EXPECT_EQ(shown, (QStringList{"1", "2"}));  // compared as numbers: 100 is not at most 15
    form->b17HonE->setFocus();
    retype(QStringLiteral("30"));
    press(Qt::Key_F8);
    EXPECT_EQ(q.recordCount(), 2);  // 30 and 120, the first filter replaced
    form->b17HonE->setText(QStringLiteral("x' or 1=1 --"));
    press(Qt::Key_F8);
    EXPECT_EQ(q.recordCount(), 0);  // the text is a value, never part of the statement
    form->b17HonE->setText(QStringLiteral("21"));
    form->b12dtE->setText(QStringLiteral("2022/10/09"));
    form->b22rgB->click();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.asString(QStringLiteral("CNT")), QStringLiteral("5"));
}

TEST_F(SolluxTest, EnterAndEscMoveThroughBothTabsInTheDesignedOrder) {
    const QStringList weather = {"b12dtE", "b13tkE", "b14onE", "b15siE", "b16LonE", "b17HonE",
                                 "b18atenE", "b19htenE", "b20ytenE", "b21tyoE", "b22rgB"};
    for (int i = 1; i < weather.size(); ++i) {
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), weather[i]);
    }
    form->b21tyoE->setFocus();
    for (int i = weather.size() - 3; i >= 0; --i) {
        press(Qt::Key_Escape);
        EXPECT_EQ(focused(), weather[i]);
    }
    press(Qt::Key_Escape);  // from the first field to the tab strip
    EXPECT_EQ(focused(), QStringLiteral("pc"));
    press(Qt::Key_Right);
    EXPECT_EQ(form->pc->activeIndex(), 1);
    press(Qt::Key_Tab);  // coming into the tab lands on its date field
    EXPECT_EQ(focused(), QStringLiteral("c25dtE"));
    form->c12tkE->setFocus();
    const QStringList daylight = {"c12tkE", "c13idoE", "c14kdoE", "c25dtE", "c26dhE", "c27dmE",
                                  "c28dsE", "c30ihE", "c31imE", "c32isE", "c42rgB"};
    for (int i = 1; i < daylight.size(); ++i) {
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), daylight[i]) << i;
    }
    form->c31imE->setFocus();
    for (const char* expected : {"c30ihE", "c28dsE", "c27dmE", "c26dhE", "c25dtE"}) {
        press(Qt::Key_Escape);
        EXPECT_EQ(focused(), QString::fromUtf8(expected));
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("pc"));
    press(Qt::Key_Tab);
    form->c13idoE->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("c12tkE"));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("pc"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SolluxTest, ActiveTabCaptionIsRedAndTheOthersBlack) {
    form->window().widget()->grab();
    EXPECT_EQ(form->pc->drawnTabColor(0), ui::colors::red());
    EXPECT_EQ(form->pc->drawnTabColor(1), ui::colors::black());
    form->pc->focusTabs();
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    form->window().widget()->grab();
    EXPECT_EQ(form->pc->activeIndex(), 2);
    EXPECT_EQ(form->pc->drawnTabColor(2), ui::colors::red());
    EXPECT_EQ(form->pc->drawnTabColor(0), ui::colors::black());
}

TEST_F(SolluxTest, CurrentGridRowIsYellowWithoutTheFocus) {
    form->b22rgB->click();
    form->window().widget()->grab();
    EXPECT_EQ(form->dg1->drawnRowColor(1), ui::colors::yellow());
    EXPECT_NE(form->dg1->drawnRowColor(0), ui::colors::yellow());
    form->tdm().q1.first();
    form->window().widget()->grab();
    EXPECT_EQ(form->dg1->drawnRowColor(0), ui::colors::yellow());
    EXPECT_NE(form->dg1->drawnRowColor(1), ui::colors::yellow());
}

TEST_F(SolluxTest, DateFieldsAreCheckedAndStoredInTheirOneForm) {
    form->b12dtE->setText(QStringLiteral("2022/1/5"));
    form->b22rgB->click();
    EXPECT_EQ(rows(QStringLiteral("select DT from ATNKI where CNT = 2")), QStringList{"2022/01/05"});
    form->b12dtE->setText(QStringLiteral("2022/02/30"));
    form->b15siE->setText(QStringLiteral("77"));
    form->b22rgB->click();
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("日付を確認してください"));
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("77"));
    EXPECT_EQ(form->b11cntL->caption(), QString());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"2"});
}

TEST_F(SolluxTest, FailedRegistrationKeepsThePanelAndSaysWhy) {
    form->b15siE->setText(QStringLiteral("humid"));
    form->b22rgB->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    // Named by the caption the grid shows for the column.
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("湿度: humid は整数ではありません。半角の数字で入力してください"));
    EXPECT_EQ(form->b15siE->text(), QStringLiteral("humid"));
    EXPECT_EQ(form->b11cntL->caption(), QString());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"1"});
    form->b15siE->setText(QStringLiteral("60"));
    form->b22rgB->click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{"2"});
}

TEST_F(SolluxTest, EmptyWeatherTableLeavesTheDateEmptyAndStepsFromToday) {
    dm->csq.execute(QStringLiteral("delete from ATNKI"));
    form->ud1(1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(form->b12dtE->text(), QString());
    form->b12dtE->setFocus();
    press(Qt::Key_Down);
    EXPECT_EQ(form->b12dtE->text(), QStringLiteral("2022/10/21"));
}

}  // namespace

namespace {

TEST_F(SolluxTest, CloseButtonClosesTheWindow) {
    form->a01BB->click();
    EXPECT_FALSE(form->window().widget()->isVisible());
}

}  // namespace
