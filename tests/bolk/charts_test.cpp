// Bolk's charts: the balance lines of the cash book and of one account (the entry with the highest
// number up to each date, as the summary takes it), and the bars of the summary the grid shows,
// from small tables; the 口座明細 chart through F9, its keys and Esc; each chart rendered.
#include "tests/bolk/bolk_fixture.h"
#include "tests/support/chart_rows.h"

#include <QDir>
#include <QTest>

using testsupport::BolkTest;
using testsupport::chartRows;

namespace {

// Account 1 has several entries a day (the last by record number counts) and a day without;
// account 3 has one entry; account 4 the entries 10/01 +1,000 (1,000), 10/05 -300 (700) and the
// back-dated 10/03 -200 (500); the cash book has two entries on one day; the last summary has two
// groups with their subtotal rows and the total.
const QStringList kTables = {
    "delete from AKZDTY; delete from AKZGIO; delete from LKSZ",
    "insert into AKZDTY (CNT, KID, DT, ZG) values (1, 1, '2022/10/01', 100), (2, 1, '2022/10/01', 150),"
    " (3, 3, '2022/10/02', 7000), (4, 1, '2022/10/03', 120), (5, 2, '2022/10/03', 999),"
    " (6, 4, '2022/10/01', 1000), (7, 4, '2022/10/05', 700), (8, 4, '2022/10/03', 500)",
    "insert into AKZGIO (CNT, DT, ZG) values (1, '2022/10/05', 50), (2, '2022/10/05', 40), (3, '2022/10/07', 90)",
    "insert into LKSZ (SD, KID, KNAM, TDT, ZG, SDT) values (1, 1, '普通', '2022/10/03', 120, '2022/10/20'),"
    " (1, 2, '定期', '2022/10/03', 999, '2022/10/20'), (1, 99, 'SD計', '', 1119, '2022/10/20'),"
    " (2, 3, '普通', '2022/10/02', 7000, '2022/10/20'), (2, 99, 'SD計', '', 7000, '2022/10/20'),"
    " (NULL, 99, '合計', '', 8119, '2022/10/20')",
};

// The summary grid showing LKSZ, as a summary run leaves it.
void showSummary(bolk::Tdm& dm) {
    dm.qzs.setSql(QStringLiteral("select * from LKSZ"));
    dm.qzs.open();
}

TEST_F(BolkTest, ChartPointsOfEveryTab) {
    restartWith(kTables);
    struct Case {
        int tab;
        const char* account;
        QStringList categories;
        QStringList rows;
    };
    const Case cases[] = {
        {0, "", {}, {"残高 2022/10/05 40", "残高 2022/10/07 90"}},
        {1, "1", {}, {"残高 2022/10/01 150", "残高 2022/10/03 120"}},
        {1, "3", {}, {"残高 2022/10/02 7000"}},
        {1, "4", {}, {"残高 2022/10/01 1000", "残高 2022/10/03 500", "残高 2022/10/05 500"}},
        {1, "8", {}, {}},
        // The same name twice: the second takes its account id.
        {2, "", {"普通", "定期", "普通 (口座 3)"}, {"グループ 1 普通 120", "グループ 1 定期 999", "グループ 2 普通 (口座 3) 7000"}},
    };
    // No summary shown: the summary chart says what to do instead of drawing.
    EXPECT_FALSE(form->chartOfPage(2));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("残高集計がありません。残高集計日を入力して 集計(S) を押してから、グラフにしてください")});
    showSummary(*dm);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.account);
        form->a01idE->setText(QString::fromUtf8(c.account));
        const std::optional<ui::ChartPlan> plan = form->chartOfPage(c.tab);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->categories, c.categories);
        EXPECT_EQ(chartRows(*plan), c.rows);
        if (c.tab < 2) {
            EXPECT_TRUE(plan->series.empty() || plan->series[0].steps);
        }
    }
    EXPECT_EQ(form->chartOfPage(2)->title, QStringLiteral("2022/10/20 現在"));
    EXPECT_FALSE(form->chartOfPage(3));
    EXPECT_FALSE(form->chartOfPage(4));
}

TEST_F(BolkTest, AChartOfManyAccountsShowsTheGroupSubtotals) {
    QStringList sql = {"delete from LKSZ"};
    QStringList values;
    for (int i = 1; i <= 501; ++i) values << QStringLiteral("(%1, %2, '口座%2', 10)").arg(1 + i % 2).arg(i);
    sql << QStringLiteral("insert into LKSZ (SD, KID, KNAM, ZG) values ") + values.join(QLatin1Char(','));
    sql << "insert into LKSZ (SD, KID, KNAM, ZG) values (1, 99, 'SD計', 2500), (2, 99, 'SD計', 2510), (NULL, 99, '合計', 5010)";
    restartWith(sql);
    showSummary(*dm);
    const std::optional<ui::ChartPlan> plan = form->chartOfPage(2);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->categories, (QStringList{"グループ 1 計", "グループ 2 計"}));
    EXPECT_EQ(chartRows(*plan), (QStringList{"グループ計 グループ 1 計 2500", "グループ計 グループ 2 計 2510"}));
}

TEST_F(BolkTest, F9OnTheEntriesTabOpensItsChartAndEscReturns) {
    restartWith(kTables);
    toTab(0, 1);
    ASSERT_EQ(focused(), QStringLiteral("a01idE"));
    testsupport::retype(QStringLiteral("1"));
    EXPECT_TRUE(form->chartKeyShown());
    testsupport::press(Qt::Key_F9);
    ui::ChartWindow* chart = testsupport::waitForChartWindow();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->widget()->windowTitle(), QStringLiteral("口座明細 グラフ  口座 1 ") + form->a02nmL->caption());
    EXPECT_EQ(chartRows(chart->plan()), (QStringList{"残高 2022/10/01 150", "残高 2022/10/03 120"}));
    testsupport::press(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitForChartClosed());
    EXPECT_TRUE(QTest::qWaitFor([this] { return focused() == QStringLiteral("a01idE"); })) << focused().toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkTest, TheChartKeysMoveTheSpanAndReadItsBalancesAnew) {
    QStringList sql = kTables;
    sql << "insert into AKZDTY (CNT, KID, DT, ZG) values (11, 5, '2021/01/10', 1000), (12, 5, '2022/06/15', 2000),"
           " (13, 5, '2022/10/01', 1500)";
    restartWith(sql);
    toTab(0, 1);
    testsupport::retype(QStringLiteral("5"));
    testsupport::press(Qt::Key_F9);
    ui::ChartWindow* chart = testsupport::waitForChartWindow();
    ASSERT_TRUE(chart);
    struct Step {
        Qt::Key key;
        QStringList rows;
    };
    // The opening year carries 2021/01/10's balance into its first day.
    const Step steps[] = {
        {Qt::Key_End, {"残高 2021/10/02 1000", "残高 2022/06/15 2000", "残高 2022/10/01 1500"}},
        {Qt::Key_Left, {"残高 2021/04/03 1000", "残高 2022/04/02 1000"}},
        {Qt::Key_Home, {"残高 2021/01/10 1000", "残高 2022/06/15 2000", "残高 2022/10/01 1500"}},
        {Qt::Key_End, {"残高 2021/10/02 1000", "残高 2022/06/15 2000", "残高 2022/10/01 1500"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.key);
        testsupport::press(st.key);
        EXPECT_EQ(chartRows(chart->plan()), st.rows);
    }
    EXPECT_TRUE(chart->helpText().contains(QStringLiteral("表示期間 2021/10/02～2022/10/01"))) << chart->helpText().toStdString();
    testsupport::press(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitForChartClosed());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(BolkTest, RenderCharts) {
    restartWith(kTables);
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    form->a01idE->setText(QStringLiteral("1"));
    showSummary(*dm);
    for (int tab : {0, 1, 2}) {
        const std::optional<ui::ChartPlan> plan = form->chartOfPage(tab);
        ASSERT_TRUE(plan);
        ui::ChartPlan s = *plan;
        s.title = form->pc->pageCaption(tab) + QStringLiteral(" グラフ");
        ui::ChartWindow* chart = ui::ChartWindow::open(form->window(), s, QString());
        ASSERT_TRUE(testsupport::waitForChartWindow());
        EXPECT_TRUE(testsupport::renderToPng(chart->widget(), QDir(out).filePath(QStringLiteral("bolk-chart-%1.png").arg(tab + 1))));
        chart->widget()->close();
        ASSERT_TRUE(testsupport::waitForChartClosed());
    }
}

}  // namespace
