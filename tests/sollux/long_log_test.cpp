// A weather log longer than the rows a grid's query holds at once, driven through the window: the
// start shows the last days, a registration lands at the end, and a row near the end is corrected
// with F3, each compared with the stored rows.
#include "tests/sollux/sollux_fixture.h"

#include <QDir>

using testsupport::SolluxTest;
using testsupport::press;
using testsupport::retype;

namespace {

// More rows than a query holds (the example row and days 2 .. kDays), one day each from
// 1970/01/02 on; every column differs from row to row.
constexpr int kDays = db::Query::kPageRows * db::Query::kCachedPages * 2 + 77;

QString longLog() {
    return QStringLiteral(
               "with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) "
               "insert into ATNKI select i, strftime('%Y/%m/%d', '1970-01-01', '+' || (i - 1) || ' days'), "
               "'ﾁ' || i, printf('%d.%d', 10 + i % 20, i % 10), i % 90, i % 20 - 5, i % 30 + 5, '晴', '曇', '雨', "
               "'ﾒﾓ' || i from n")
        .arg(kDays);
}

class SolluxLongLogTest : public SolluxTest {
protected:
    void SetUp() override {
        SolluxTest::SetUp();
        restartWith(longLog());
    }
    QString stored(int cnt) {
        const QStringList r = rows(QStringLiteral("select * from ATNKI where CNT = %1").arg(cnt));
        return r.value(0);
    }
    QString lastDay() { return rows(QStringLiteral("select DT from ATNKI order by CNT desc limit 1")).value(0); }
};

TEST_F(SolluxLongLogTest, StartsOnTheLastDayAndRegistersAfterIt) {
    db::Query& q = form->tdm().q1;
    ASSERT_EQ(q.recordCount(), kDays);
    EXPECT_EQ(q.recNo(), kDays - 1);
    EXPECT_EQ(q.asString(QStringLiteral("CNT")), QString::number(kDays));
    EXPECT_LE(q.heldRows(), db::Query::kPageRows * db::Query::kCachedPages);
    EXPECT_EQ(focused(), QStringLiteral("b12dtE"));
    const QString proposed = form->b12dtE->text();
    EXPECT_GT(proposed, lastDay());

    // The number and text fields entered copy the grid's current row, the last day, the weather
    // words stay empty; the humidity is typed.
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("b15siE"));
    retype(QStringLiteral("33"));
    for (int i = 0; i < 7; ++i) press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("b22rgB"));
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    QStringList expected = stored(kDays).split(QLatin1Char('|'));
    ASSERT_EQ(expected.size(), 11);
    expected[0] = QString::number(kDays + 1);
    expected[1] = proposed;
    expected[4] = QStringLiteral("33");
    for (int word : {7, 8, 9}) expected[word] = QStringLiteral("<null>");
    EXPECT_EQ(stored(kDays + 1), expected.join(QLatin1Char('|')));
    EXPECT_EQ(q.recordCount(), kDays + 1);
    EXPECT_EQ(q.recNo(), kDays);
    EXPECT_EQ(q.asString(QStringLiteral("ASIT")), QStringLiteral("33"));
    EXPECT_EQ(q.valueAt(kDays - 1, 0), QString::number(kDays));  // the row before it, read again
    EXPECT_LE(q.heldRows(), db::Query::kPageRows * db::Query::kCachedPages);
}

TEST_F(SolluxLongLogTest, CorrectsARowNearTheEndWithF3) {
    tabTo(QStringLiteral("dg1"));
    for (int i = 0; i < 300; ++i) press(Qt::Key_Up);  // back over a page edge
    db::Query& q = form->tdm().q1;
    ASSERT_EQ(q.recNo(), kDays - 301);
    const int cnt = kDays - 300;
    const QString before = stored(cnt);
    press(Qt::Key_F3);
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("修正"));
    EXPECT_EQ(form->b11cntL->caption(), QString::number(cnt));
    QStringList panel{QString::number(cnt)};
    for (ui::Edit* e : {form->b12dtE, form->b13tkE, form->b14onE, form->b15siE, form->b16LonE, form->b17HonE,
                        form->b18atenE, form->b19htenE, form->b20ytenE, form->b21tyoE})
        panel << e->text();
    EXPECT_EQ(panel.join(QLatin1Char('|')), before);

    for (int i = 0; i < 9; ++i) press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("b21tyoE"));
    retype(QStringLiteral("ｾｲｾｲ"));
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    QStringList after = before.split(QLatin1Char('|'));
    after[10] = QStringLiteral("ｾｲｾｲ");
    EXPECT_EQ(stored(cnt), after.join(QLatin1Char('|')));
    EXPECT_EQ(stored(cnt - 1).section(QLatin1Char('|'), 10), QStringLiteral("ﾒﾓ%1").arg(cnt - 1));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ATNKI")), QStringList{QString::number(kDays)});
    EXPECT_EQ(form->b10modL->caption(), QStringLiteral("新規"));

    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), QDir(out).filePath(QStringLiteral("sollux-1-long.png"))));
}

}  // namespace
