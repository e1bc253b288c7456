// Mirta's charts: the points of the record tab's and the forecast's charts from small tables, and
// the chart window opened by F9, saved by Ctrl+S and closed by Esc through the real window.
#include "tests/mirta/mirta_fixture.h"
#include "tests/support/chart_rows.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

using testsupport::MirtaTest;
using testsupport::chartRows;

namespace {

class MirtaChartTest : public MirtaTest {
protected:
    // Account 1 has month-end balances with a gap (no 2022/08), account 2 one of its own; the
    // forecast of account 1 has a month up to the header month and two after it.
    void fill() {
        exec(QStringLiteral(
            "delete from AUYMM; delete from AUYYS;"
            "insert into AUYMM (CNT, KID, MM, ZG) values (1, 1, '2022/06', 1000), (2, 1, '2022/07', 1100),"
            " (3, 2, '2022/07', 9999), (4, 1, '2022/09', 1300);"
            "insert into AUYYS (CNT, KID, MM, YUG, ZG) values (1, 1, '2022/09', 55, 5555), (2, 1, '2022/10', 100, 1400),"
            " (3, 1, '2022/11', 120, 1520), (4, 2, '2022/10', 7, 7777);"));
    }
};

TEST_F(MirtaChartTest, PointsOfTheRecordAndForecastCharts) {
    fill();
    struct Case {
        int tab;
        const char* header;  // the header month of the tab
        QStringList categories;
        QStringList rows;
    };
    // The daily balance is the example row's (2022/10/11); the month-end balances stand on the
    // months' last days; the forecast goes on from the header month's balance.
    const Case cases[] = {
        {0, "2022/09", {},
         {"残高 (日別) 2022/10/11 10000", "残高 (月末) 2022/06/30 1000", "残高 (月末) 2022/07/31 1100",
          "残高 (月末) 2022/09/30 1300", "残高 (予測) 2022/09/30 1300", "残高 (予測) 2022/10/31 1400",
          "残高 (予測) 2022/11/30 1520"}},
        // A header month without a month-end balance: the forecast line starts on its own.
        {0, "2022/10", {},
         {"残高 (日別) 2022/10/11 10000", "残高 (月末) 2022/06/30 1000", "残高 (月末) 2022/07/31 1100",
          "残高 (月末) 2022/09/30 1300", "残高 (予測) 2022/11/30 1520"}},
        // The bars take the grid's caption.
        {1, "2022/09", {"2022/10", "2022/11"},
         {"利益額 2022/10 100", "利益額 2022/11 120", "残高 2022/10 1400", "残高 2022/11 1520"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.header);
        form->k01idE->setText(QStringLiteral("1"));
        form->k03ymE->setText(QString::fromUtf8(c.header));
        form->y01idE->setText(QStringLiteral("1"));
        form->y03ymE->setText(QString::fromUtf8(c.header));
        const std::optional<ui::ChartPlan> plan = form->chartOfPage(c.tab);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->categories, c.categories);
        EXPECT_EQ(chartRows(*plan), c.rows);
    }
    EXPECT_EQ(form->chartOfPage(0)->title, QStringLiteral("口座 1 ") + form->k02knmL->caption());
    // The account list and the CSV tab have no chart.
    EXPECT_FALSE(form->chartOfPage(2));
    EXPECT_FALSE(form->chartOfPage(3));
}

TEST_F(MirtaChartTest, OpensOnTheLast36MonthsWithTheDailyBalancesOfTheMonthsShown) {
    // Month-end balances from 2018/01 to 2022/10 (the example of 2022/09 among them), the daily
    // balances of 2022/11 (the month without a month-end balance yet) and of 2019/06, outside the
    // opening span; a record dated 9999/12/31 does not stretch the axis.
    QStringList values;
    int cnt = 100;
    for (int m = 0; m < 58; ++m) {
        const sys::Date d = sys::addMonths(std::chrono::year(2018) / 1 / 1, m);
        values << QStringLiteral("(%1, 1, '%2', %3)").arg(cnt++).arg(sys::formatMonth(d.year() / d.month())).arg(m * 100);
    }
    exec(QStringLiteral("delete from AUYMM; delete from AUYYS; delete from AUYDD;"
                        "insert into AUYMM (CNT, KID, MM, ZG) values ") + values.join(QLatin1Char(',')) +
         QStringLiteral(", (999, 1, '9999/12', 1);"
                        "insert into AUYDD (CNT, KID, DT, ZG) values (1, 1, '2019/06/03', 5), (2, 1, '2022/11/02', 5800),"
                        " (4, 1, '2022/11/10', 5900), (5, 1, '2022/11/05', 5850)"));
    form->k01idE->setText(QStringLiteral("1"));
    form->k03ymE->setText(QStringLiteral("2022/10"));
    const std::optional<ui::ChartPlan> plan = form->chartOfPage(0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->xText(plan->from), QStringLiteral("2019/12/01"));
    EXPECT_EQ(plan->xText(plan->to), QStringLiteral("2022/11/30"));
    EXPECT_EQ(plan->xText(plan->first), QStringLiteral("2018/01/01"));
    EXPECT_EQ(plan->outside, 1);
    const QStringList rows = chartRows(*plan);
    // The balance carried into the span from 2019/06/03; 11/05 was entered after 11/10 (number 5
    // against 4), so 11/10 keeps 11/05's balance, as the daily grid's last row does.
    EXPECT_EQ(rows.filter(QStringLiteral("(日別)")),
              (QStringList{"残高 (日別) 2019/12/01 5", "残高 (日別) 2022/11/02 5800", "残高 (日別) 2022/11/05 5850",
                           "残高 (日別) 2022/11/10 5850"}));
    EXPECT_EQ(rows.filter(QStringLiteral("(月末)")).size(), 35);  // 2019/12 to 2022/10
    EXPECT_EQ(rows.filter(QStringLiteral("(月末)")).first(), QStringLiteral("残高 (月末) 2019/12/31 2300"));
}

TEST_F(MirtaChartTest, F9OpensTheChartCtrlSSavesItEscClosesIt) {
    fill();
    ASSERT_EQ(focused(), QStringLiteral("k01idE"));
    // The hint line keeps the first field's hint and mentions the chart key beside it.
    EXPECT_EQ(form->p1->caption(), QStringLiteral(" ↑↓キーでIDが変わります "));
    EXPECT_TRUE(form->chartKeyShown());

    testsupport::press(Qt::Key_F9);
    ui::ChartWindow* chart = testsupport::waitForChartWindow();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->widget()->windowTitle(), QStringLiteral("運用記録 グラフ  口座 1 ") + form->k02knmL->caption());
    EXPECT_FALSE(chart->plan().empty());

    dialogs.messages.clear();
    testsupport::press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.messages.size(), 1) << errors();
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("グラフ"));
    const QStringList saved = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QString path = QDir(folder).filePath(saved[0]);
    EXPECT_TRUE(dialogs.messages[0].contains(path)) << dialogs.messages[0].toStdString();
    EXPECT_TRUE(saved[0].startsWith(QStringLiteral("運用記録_グラフ__口座_1_"))) << saved[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(path.chopped(4) + QStringLiteral(".csv")));
    EXPECT_TRUE(testsupport::pictureHasContent(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    testsupport::press(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitForChartClosed());
    EXPECT_TRUE(QTest::qWaitFor([this] { return focused() == QStringLiteral("k01idE"); })) << focused().toStdString();
    EXPECT_TRUE(form->chartKeyShown());
    // Leaving the field takes the mention away.
    testsupport::press(Qt::Key_Return);
    EXPECT_FALSE(form->chartKeyShown());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaChartTest, F9OnATabWithoutAChartOrWithoutPoints) {
    // The account list ignores F9: from the record tab's first field through the tab strip.
    dialogs.messages.clear();
    testsupport::press(Qt::Key_Escape);
    testsupport::press(Qt::Key_Right);
    testsupport::press(Qt::Key_Right);
    testsupport::press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("z12znmE"));
    testsupport::press(Qt::Key_F9);
    EXPECT_EQ(ui::ChartWindow::current(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // An account without daily or month-end balances says there is nothing to draw.
    exec(QStringLiteral("delete from AUYDD; delete from AUYMM; delete from AUYYS;"));
    form->pc->setActiveIndex(0);
    form->k01idE->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return focused() == QStringLiteral("k01idE"); }));
    testsupport::press(Qt::Key_F9);
    EXPECT_EQ(ui::ChartWindow::current(), nullptr);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("グラフにする記録がありません")});
}

TEST_F(MirtaChartTest, RenderCharts) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    form->uq3Y(3);
    form->uq3Y(2);
    exec(QStringLiteral("insert into AUYMM (CNT, KID, MM, ZG) values (10, 1, '2022/06', 8000), (11, 1, '2022/07', 9500),"
                        " (12, 1, '2022/08', 9800)"));
    for (int tab : {0, 1}) {
        form->pc->setActiveIndex(tab);
        (tab == 0 ? form->k01idE : form->y01idE)->setFocus();
        testsupport::press(Qt::Key_F9);
        ui::ChartWindow* chart = testsupport::waitForChartWindow();
        ASSERT_TRUE(chart) << tab;
        const QString path = QDir(out).filePath(QStringLiteral("mirta-chart-%1.png").arg(tab + 1));
        EXPECT_TRUE(testsupport::renderToPng(chart->widget(), path));
        testsupport::press(Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitForChartClosed());
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

}  // namespace
