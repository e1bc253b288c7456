// The chart window: the texts a point shows, a PNG saved into a folder it makes private, printing
// to a PDF file and Qt's print dialog in Japanese, Esc closing the window with the focus back in
// the form, and a chart of one day.
#include "platform/ui/application.h"
#include "platform/ui/chart_window.h"
#include "platform/ui/controls.h"
#include "tests/support/chart_rows.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// 2022/10/05 is day 19270 from 1970/01/01.
constexpr double kOct5 = 19270;

ui::ChartPlan linePlan() {
    ui::ChartPlan plan;
    plan.title = QStringLiteral("運用記録 グラフ");
    plan.axis = ui::ChartPlan::Axis::Days;
    plan.xTitle = QStringLiteral("日付");
    plan.yTitle = QStringLiteral("残高 (円)");
    plan.series = {{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, {{kOct5, 1234567}, {kOct5 + 3, 1200000}}}};
    return plan;
}

TEST(ChartPlanTest, PointTexts) {
    struct Case {
        ui::ChartPlan::Axis axis;
        double x, y;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {ui::ChartPlan::Axis::Days, kOct5, 1234567, 0, "2022/10/05  残高: 1,234,567"},
        {ui::ChartPlan::Axis::Months, kOct5 - 4, -1500, 0, "2022/10  残高: -1,500"},
        {ui::ChartPlan::Axis::Categories, 1, 11.876, 2, "普通  残高: 11.88"},
        {ui::ChartPlan::Axis::Days, 0, 0.5, 1, "1970/01/01  残高: 0.5"},
    };
    for (const Case& c : cases) {
        ui::ChartPlan plan;
        plan.axis = c.axis;
        plan.decimals = c.decimals;
        plan.categories = {QStringLiteral("定期"), QStringLiteral("普通")};
        const ui::ChartSeries s{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, {}};
        EXPECT_EQ(plan.pointText(s, QPointF(c.x, c.y)), QString::fromUtf8(c.text));
    }
}

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit = std::make_unique<ui::Edit>(form, form.client(), QStringLiteral("e1"));
        form.setClientBounds(0, 0, 300, 200);
        ASSERT_TRUE(testsupport::showActive(form.widget()));
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return edit->focused(); }));
    }
    void TearDown() override {
        if (ui::ChartWindow* w = ui::ChartWindow::current()) w->widget()->close();
        testsupport::waitForChartClosed();
    }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    ui::Form form{QStringLiteral("f"), QStringLiteral("f")};
    std::unique_ptr<ui::Edit> edit;
};

TEST_F(ChartWindowTest, SavesAPrivatePngAndSaysWhere) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("a/グラフ"));
    ui::ChartWindow::open(form, linePlan(), folder);
    ASSERT_TRUE(testsupport::waitForChartWindow());
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(testsupport::typeKey(Qt::Key_S, Qt::ControlModifier));
    // Two saves in one second are two files.
    const QStringList saved = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const QString& name : saved) {
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(name.startsWith(QStringLiteral("運用記録_グラフ_"))) << name.toStdString();
        EXPECT_TRUE(dialogs.messages.join(QLatin1Char('\n')).contains(path));
        EXPECT_TRUE(testsupport::pictureHasContent(path));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    for (const char* f : {"a", "a/グラフ"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(QString::fromUtf8(f)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
    }
}

TEST_F(ChartWindowTest, AFolderThatCannotBeMadeIsToldAndTheWindowStays) {
    QFile blocker(QStringLiteral("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui::ChartWindow::open(form, linePlan(), QDir::current().absoluteFilePath(QStringLiteral("blocked/グラフ")));
    ASSERT_TRUE(testsupport::waitForChartWindow());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_NE(ui::ChartWindow::current(), nullptr);
}

TEST_F(ChartWindowTest, PrintsToAPdfFile) {
    ui::ChartPlan plan = linePlan();
    plan.axis = ui::ChartPlan::Axis::Categories;
    plan.categories = {QStringLiteral("2022/10"), QStringLiteral("2022/11")};
    plan.series = {{QStringLiteral("運用益"), ui::ChartSeries::Style::Bars, true, {{0, 100}, {1, -20}}},
                   {QStringLiteral("予測残高"), ui::ChartSeries::Style::Line, false, {{0, 1400}, {1, 1380}}}};
    ui::ChartWindow* w = ui::ChartWindow::open(form, plan, QString());
    ASSERT_TRUE(testsupport::waitForChartWindow());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("chart.pdf"));
    w->print(printer);
    QFile pdf(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
}

// Ctrl+P opens Qt's own print dialog; with Qt's Japanese translation loaded as the programs load
// it, its buttons are Japanese although the locale of the tests is C.UTF-8.
TEST_F(ChartWindowTest, CtrlPOpensThePrintDialogInJapanese) {
    const ui::QtJapanese japanese;
    if (!japanese.loaded()) GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
    ui::ChartWindow::open(form, linePlan(), QString());
    ASSERT_TRUE(testsupport::waitForChartWindow());
    QStringList buttons;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen) return;
        seen = true;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(dialog))  // "印刷(&P)" reads 印刷, "&Print" Print
                buttons << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(QLatin1Char('&'));
        dialog->reject();
    });
    poll.start();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_P, Qt::ControlModifier));
    poll.stop();
    ASSERT_TRUE(seen) << "no print dialog opened";
    for (const char* text : {"印刷", "キャンセル", "プロパティ"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(text))) << text << " among " << buttons.join(QLatin1Char('|')).toStdString();
    for (const char* text : {"Print", "Cancel", "Properties"})
        EXPECT_FALSE(buttons.contains(QString::fromLatin1(text))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(ui::ChartWindow::current(), nullptr) << "the chart stays open after the dialog is cancelled";
}

TEST_F(ChartWindowTest, EscClosesAndTheFocusGoesBack) {
    ui::ChartPlan plan = linePlan();
    plan.series[0].points.resize(1);  // one point alone still makes a chart
    ui::ChartWindow::open(form, plan, QString());
    ui::ChartWindow* w = testsupport::waitForChartWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("運用記録 グラフ"));
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_Escape));
    ASSERT_TRUE(testsupport::waitForChartClosed());
    EXPECT_TRUE(QTest::qWaitFor([this] { return edit->focused(); }));
}

}  // namespace
