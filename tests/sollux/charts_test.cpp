// Sollux's charts of the panel's place: the temperatures of each day and the day length recorded
// beside the computed one, from small tables (a day without a reading, readings that are not
// numbers, a date of 9999/12/31, another place, a place in polar night and in polar day); the
// weather chart through F9 and Esc; each chart rendered.
#include "tests/sollux/sollux_fixture.h"
#include "tests/support/chart_rows.h"

#include "platform/sys/sun.h"

#include <QDir>
#include <QTest>

using testsupport::SolluxTest;
using testsupport::chartRows;

namespace {

const char* kWeather =
    "delete from ATNKI;"
    "insert into ATNKI (CNT, DT, ASON, SLON, SHON) values (1, '2022/10/01', '21.5', 12, 20),"
    " (2, '2022/10/02', '', NULL, 22), (3, '2022/10/04', '19.0', 9, 18), (4, '2022/10/04', '19.5', 10, 17)";

TEST_F(SolluxTest, WeatherChartLeavesOutWhatWasNotRead) {
    restartWith(QString::fromUtf8(kWeather));
    form->b13tkE->setText(QString());
    const std::optional<ui::ChartPlan> plan = form->chartOfPage(0);
    ASSERT_TRUE(plan);
    // 10/02 has no lowest and no room temperature; 10/03 has no record; of 10/04's two records
    // the later one counts.
    EXPECT_EQ(chartRows(*plan),
              (QStringList{"底気温 2022/10/01 12.0", "底気温 2022/10/04 10.0", "高気温 2022/10/01 20.0",
                           "高気温 2022/10/02 22.0", "高気温 2022/10/04 17.0", "室温 2022/10/01 21.5",
                           "室温 2022/10/04 19.5"}));
    EXPECT_EQ(plan->skipped, 0);
    EXPECT_FALSE(form->chartOfPage(2));
}

TEST_F(SolluxTest, WeatherChartOfThePanelsPlaceSkipsWhatIsNoNumber) {
    // Tokyo's readings with room temperatures that are no finite numbers and a date of
    // 9999/12/31; another place's readings on the same days.
    restartWith(QStringLiteral(
        "delete from ATNKI;"
        "insert into ATNKI (CNT, DT, TNAM, ASON, SLON, SHON) values (1, '2022/10/01', 'ﾄｳｷｮｳ', 'inf', -1, 20),"
        " (2, '2022/10/02', 'ﾄｳｷｮｳ', '1e308', 2, 22), (3, '2022/10/03', 'ﾄｳｷｮｳ', '19.0', 3, 18),"
        " (4, '9999/12/31', 'ﾄｳｷｮｳ', '19.0', 3, 18), (5, '2022/10/02', 'ｻｯﾎﾟﾛ', '15.0', -9, 9)"));
    struct Case {
        const char* place;
        QString title;
        int skipped, outside;
        QStringList rows;
    };
    const Case cases[] = {
        {"ﾄｳｷｮｳ", "ﾄｳｷｮｳ", 2, 1,
         {"底気温 2022/10/01 -1.0", "底気温 2022/10/02 2.0", "底気温 2022/10/03 3.0", "高気温 2022/10/01 20.0",
          "高気温 2022/10/02 22.0", "高気温 2022/10/03 18.0", "室温 2022/10/03 19.0"}},
        {"ｻｯﾎﾟﾛ", "ｻｯﾎﾟﾛ", 0, 0, {"底気温 2022/10/02 -9.0", "高気温 2022/10/02 9.0", "室温 2022/10/02 15.0"}},
        {"ﾅﾊ", "ﾅﾊ", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        form->b13tkE->setText(QString::fromUtf8(c.place));
        const std::optional<ui::ChartPlan> plan = form->chartOfPage(0);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->title, c.title);
        EXPECT_EQ(plan->skipped, c.skipped);
        EXPECT_EQ(plan->outside, c.outside);
        EXPECT_EQ(chartRows(*plan), c.rows);
    }
}

TEST_F(SolluxTest, DaylightChartBesideTheComputedLength) {
    // Tokyo, Longyearbyen in December (polar night) and in June (polar day), and a place that
    // cannot be read.
    restartWith(QStringLiteral(
        "delete from ATNHD;"
        "insert into ATNHD (CNT, TNAM, IDO, KDO, DT, NTS) values"
        " (1, '東京', '35.68123', '139.76712', '2022/10/05', 42756),"
        " (2, 'ロングイェールビーン', '78.22', '15.65', '2022/12/21', 0),"
        " (3, 'ロングイェールビーン', '78.22', '15.65', '2023/06/21', 86400),"
        " (4, '?', 'abc', '139', '2023/06/22', NULL)"));
    const std::optional<int> tokyo =
        sys::sunDay(35.68123, 139.76712, std::chrono::year(2022) / std::chrono::October / std::chrono::day(5)).daylight();
    ASSERT_TRUE(tokyo);
    struct Case {
        const char* place;
        QStringList rows;
    };
    const Case cases[] = {
        {"東京", {"記録した日長 2022/10/05 11.88", QStringLiteral("計算した日長 2022/10/05 %1").arg(*tokyo / 3600.0, 0, 'f', 2)}},
        {"ロングイェールビーン",
         {"記録した日長 2022/12/21 0.00", "記録した日長 2023/06/21 24.00", "計算した日長 2022/12/21 0.00",
          "計算した日長 2023/06/21 24.00"}},
        {"?", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        form->c12tkE->setText(QString::fromUtf8(c.place));
        const std::optional<ui::ChartPlan> plan = form->chartOfPage(1);
        ASSERT_TRUE(plan);
        EXPECT_EQ(chartRows(*plan), c.rows);
    }
}

TEST_F(SolluxTest, F9OnTheWeatherTabOpensItsChartAndEscReturns) {
    restartWith(QString::fromUtf8(kWeather));
    ASSERT_EQ(focused(), QStringLiteral("b12dtE"));
    EXPECT_EQ(form->a0P->caption(), QStringLiteral("↑↓ｷｰで日付が変わります"));
    EXPECT_TRUE(form->chartKeyShown());
    testsupport::press(Qt::Key_F9);
    ui::ChartWindow* chart = testsupport::waitForChartWindow();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->widget()->windowTitle(), QStringLiteral("天気 グラフ  地名なし"));
    testsupport::press(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitForChartClosed());
    EXPECT_TRUE(QTest::qWaitFor([this] { return focused() == QStringLiteral("b12dtE"); })) << focused().toStdString();
}

TEST_F(SolluxTest, RenderCharts) {
    restartWith(QString::fromUtf8(kWeather));
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    for (int tab : {0, 1}) {
        std::optional<ui::ChartPlan> plan = form->chartOfPage(tab);
        ASSERT_TRUE(plan);
        plan->title = form->pc->pageCaption(tab) + QStringLiteral(" グラフ");
        ui::ChartWindow* chart = ui::ChartWindow::open(form->window(), *plan, QString());
        ASSERT_TRUE(testsupport::waitForChartWindow());
        EXPECT_TRUE(testsupport::renderToPng(chart->widget(), QDir(out).filePath(QStringLiteral("sollux-chart-%1.png").arg(tab + 1))));
        chart->widget()->close();
        ASSERT_TRUE(testsupport::waitForChartClosed());
    }
    // 2,000 days of weather, a low of -20 every Wednesday and a high of 35 every Thursday, all
    // of them shown (Home): every dip and peak stays in the lines.
    restartWith(QStringLiteral(
        "delete from ATNKI;"
        "insert into ATNKI (CNT, DT, TNAM, ASON, SLON, SHON) select i, strftime('%Y/%m/%d', '2017-04-30', '+' || i || ' days'),"
        " 'ﾄｳｷｮｳ', '20.0', case when i % 7 = 3 then -20 else 0 end, case when i % 7 = 4 then 35 else 10 end"
        " from (with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) select i from n)"));
    form->b13tkE->setText(QStringLiteral("ﾄｳｷｮｳ"));
    std::optional<ui::ChartPlan> plan = form->chartOfPage(0);
    ASSERT_TRUE(plan);
    plan->title = QStringLiteral("天気 グラフ  ") + plan->title;
    ui::ChartWindow* chart = ui::ChartWindow::open(form->window(), *plan, QString());
    ASSERT_TRUE(testsupport::waitForChartWindow());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Home));
    const auto& lows = chart->plan().series[0].points;
    EXPECT_EQ(std::count_if(lows.begin(), lows.end(), [](const QPointF& p) { return p.y() == -20; }), 286);
    EXPECT_TRUE(testsupport::renderToPng(chart->widget(), QDir(out).filePath(QStringLiteral("sollux-chart-3.png"))));
    chart->widget()->close();
    ASSERT_TRUE(testsupport::waitForChartClosed());
}

}  // namespace
