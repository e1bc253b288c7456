// The chart window: the texts a point shows, the ticks of its axes, the span its keys move, the
// CSV lines of its points, a PNG and the CSV beside it saved into a folder it makes private,
// printing to a PDF file and Qt's print dialog in Japanese, Esc closing the window with the focus
// back in the form, and a chart of one day.
#include "platform/ui/application.h"
#include "platform/ui/chart_window.h"
#include "platform/sys/textfile.h"
#include "platform/ui/chart_ticks.h"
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

// Gives the tests a plan with one series of two points three days apart. The span, the limits and
// the fill callback are left unset, so tests of moving keys build their own plan.
ui::ChartPlan linePlan() {
    ui::ChartPlan plan;
    plan.title = QStringLiteral("運用記録 グラフ");
    plan.axis = ui::ChartPlan::Axis::Days;
    plan.xTitle = QStringLiteral("日付");
    plan.yTitle = QStringLiteral("残高 (円)");
    plan.series = {{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, {{kOct5, 1234567}, {kOct5 + 3, 1200000}}}};
    return plan;
}

// Checks the text of a single point. The series passed in has an empty point list, so the value
// shown can only come from the point given as the second argument.
TEST(ChartPlanTest, PointTexts) {
    struct Case {
        ui::ChartPlan::Axis axis;
        double x, y;
        int decimals;
        const char* text;
    };
    // On a day axis x counts days, so kOct5 - 4 is day 19266, 2022/10/01, and 0 is 1970/01/01. On
    // a category axis x is an index: 1 picks the second name, 普通. The value is rounded to the
    // given decimals, 11.876 with two becoming 11.88, and thousands are separated by commas.
    const Case cases[] = {
        {ui::ChartPlan::Axis::Days, kOct5, 1234567, 0, "2022/10/05  残高: 1,234,567"},
        {ui::ChartPlan::Axis::Days, kOct5 - 4, -1500, 0, "2022/10/01  残高: -1,500"},
        {ui::ChartPlan::Axis::Categories, 1, 11.876, 2, "普通  残高: 11.88"},
        {ui::ChartPlan::Axis::Days, 0, 0.5, 1, "1970/01/01  残高: 0.5"},
    };
    for (const Case& c : cases) {
        ui::ChartPlan plan;
        plan.axis = c.axis;
        plan.decimals = c.decimals;
        // Set for the day cases too, where the names must not appear in the text.
        plan.categories = {QStringLiteral("定期"), QStringLiteral("普通")};
        const ui::ChartSeries s{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, {}};
        EXPECT_EQ(plan.pointText(s, QPointF(c.x, c.y)), QString::fromUtf8(c.text));
    }
}

// Counts days from 1970/01/01, the unit of the day axis: dayOf(2022, 10, 5) is 19270, the same as
// kOct5. The result is a double because tick positions are doubles.
double dayOf(int y, int m, int d) { return double(QDate(1970, 1, 1).daysTo(QDate(y, m, d))); }

// Keeps only the texts, so that one comparison covers the number, the order and the wording of the
// ticks.
QStringList labels(const std::vector<ui::Tick>& ticks) {
    QStringList out;
    for (const ui::Tick& t : ticks) out << t.text;
    return out;
}

// Ticks must sit on natural calendar starts inside the span, with a step that grows with its
// length. The ends of the span get no tick of their own unless a start falls on them.
TEST(ChartTicksTest, DatesFallOnWholeDaysMonthsOrYears) {
    struct Case {
        const char* name;
        double from, to;
        QStringList labels;
    };
    // For the year from 2025/12/18, the first month start inside is 2026/01/01. Steps of two
    // months run to 2026/11, and the next one, 2027/01, lies past the end. A span whose two ends
    // are the same day still gives one tick.
    const Case cases[] = {
        {"five days", dayOf(2022, 10, 1), dayOf(2022, 10, 5),
         {"2022/10/01", "2022/10/02", "2022/10/03", "2022/10/04", "2022/10/05"}},
        {"three weeks: Mondays", dayOf(2022, 10, 1), dayOf(2022, 10, 21), {"2022/10/03", "2022/10/10", "2022/10/17"}},
        {"a year: every other month", dayOf(2025, 12, 18), dayOf(2026, 12, 17),
         {"2026/01", "2026/03", "2026/05", "2026/07", "2026/09", "2026/11"}},
        {"36 months and more: half years", dayOf(2023, 12, 1), dayOf(2026, 12, 31),
         {"2024/01", "2024/07", "2025/01", "2025/07", "2026/01", "2026/07"}},
        {"28 years: every fifth", dayOf(1990, 1, 1), dayOf(2017, 5, 18), {"1990", "1995", "2000", "2005", "2010", "2015"}},
        {"one day", dayOf(2022, 10, 5), dayOf(2022, 10, 5), {"2022/10/05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the same 700 for each case, so the difference in steps comes from
        // the span alone.
        const std::vector<ui::Tick> ticks = ui::dateTicks(c.from, c.to, 700);
        EXPECT_EQ(labels(ticks), c.labels);
        for (const ui::Tick& t : ticks) {
            // A position with a fraction would put the tick partway through a day, beside the
            // point it belongs to.
            EXPECT_EQ(t.at, std::floor(t.at));
            EXPECT_TRUE(t.at >= c.from && t.at <= c.to);
        }
    }
}

TEST(ChartTicksTest, ValueLabelsAreRoundAndDistinct) {
    struct Case {
        double lo, hi;
        int decimals;
        bool money;
        QStringList labels;
    };
    // The step is round and the range is widened to whole steps: -1 to 35 in steps of 5 starts at
    // -5. That case has nine labels although 8 is passed, so 8 is not a strict limit. For 11.5 to
    // 11.8 the step is 0.05, and the labels take two decimals although 0 was asked for, as 11.50
    // and 11.55 would otherwise read alike.
    const Case cases[] = {
        {-4000, 1000, 0, true, {"-4,000", "-3,000", "-2,000", "-1,000", "0", "1,000"}},
        {-5000, -5000, 0, true, {"-5,001", "-5,000", "-4,999"}},  // one value: never the same label twice
        {1200000, 1234567, 0, true, {"1,200,000", "1,205,000", "1,210,000", "1,215,000", "1,220,000", "1,225,000", "1,230,000", "1,235,000"}},
        {-1, 35, 1, false, {"-5.0", "0.0", "5.0", "10.0", "15.0", "20.0", "25.0", "30.0", "35.0"}},
        {11.5, 11.8, 0, false, {"11.50", "11.55", "11.60", "11.65", "11.70", "11.75", "11.80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const std::vector<ui::Tick> ticks = ui::valueTicks(c.lo, c.hi, 8, c.decimals, c.money);
        EXPECT_EQ(labels(ticks), c.labels);
        // The outer ticks enclose the values, the reverse of date ticks, which stay inside their
        // span.
        EXPECT_LE(ticks.front().at, c.lo);
        EXPECT_GE(ticks.back().at, c.hi);
    }
}

TEST(ChartPlanTest, KeysMoveTheSpanWithinTheRecords) {
    struct Case {
        QList<int> keys;
        double from, to;
    };
    // Records on days 0 to 999, opening on the last 365 (635 to 999).
    const Case cases[] = {
        {{Qt::Key_Left}, 453, 817},                       // half the width back
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 0, 364},  // not past the first record
        {{Qt::Key_Right}, 635, 999},                      // not past the last
        {{Qt::Key_Left, Qt::Key_Right}, 635, 999},
        {{Qt::Key_Up}, 727, 908},                         // half the width about the centre
        {{Qt::Key_Plus}, 727, 908},
        {{Qt::Key_Down}, 270, 999},                       // twice the width, kept within the records
        {{Qt::Key_Minus, Qt::Key_Minus}, 0, 999},
        {{Qt::Key_Home}, 0, 999},
        {{Qt::Key_Home, Qt::Key_End}, 635, 999},
        {{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, 814, 820},
    };
    // Each case starts anew from 635 to 999, both ends included, 365 days. Left moves by 182 days
    // to 453 and 817. Four of them would reach -93, so the span is pushed back to 0 to 364 with
    // its width kept. Eight Ups would leave less than two days if nothing stopped them; the
    // expected 814 to 820 shows that narrowing ends at seven days.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys ending " << c.keys.back());
        ui::ChartPlan plan;
        plan.first = 0;
        plan.last = 999;
        plan.from = plan.openFrom = 635;
        plan.to = plan.openTo = 999;
        // An empty callback keeps the case to the arithmetic of the span.
        plan.fill = [](ui::ChartPlan&) {};
        // A key of the span returns true even when a limit keeps the span where it is, as Right
        // does at the last record.
        for (int key : c.keys) EXPECT_TRUE(plan.moveSpan(key));
        EXPECT_EQ(plan.from, c.from);
        EXPECT_EQ(plan.to, c.to);
    }
    // Keys without a meaning for the span return false, and so does Left on a category axis.
    ui::ChartPlan plan;
    plan.fill = [](ui::ChartPlan&) {};
    EXPECT_FALSE(plan.moveSpan(Qt::Key_A));
    plan.axis = ui::ChartPlan::Axis::Categories;
    EXPECT_FALSE(plan.moveSpan(Qt::Key_Left));  // a chart of categories does not move
}

TEST(ChartPlanTest, CsvLinesHoldEveryPointDrawn) {
    ui::ChartPlan plan;
    plan.xTitle = QStringLiteral("日付");
    plan.decimals = 1;
    // The two filled series share only day kOct5 + 2, and the middle series has no points.
    plan.series = {{QStringLiteral("底気温"), ui::ChartSeries::Style::Line, false, {{kOct5, -1}, {kOct5 + 2, 3.25}}},
                   {QStringLiteral("空"), ui::ChartSeries::Style::Line, false, {}},
                   {QStringLiteral("室温"), ui::ChartSeries::Style::Dashed, false, {{kOct5 + 1, 21.5}, {kOct5 + 2, 20}}}};
    // There is one row for each x that occurs in a series, in rising order, and a series without a
    // point there leaves its cell empty. The empty series gets no column. With one decimal 3.25
    // becomes 3.3 and 20 becomes 20.0.
    EXPECT_EQ(plan.csvLines(), (QStringList{"日付,底気温,室温", "2022/10/05,-1.0,", "2022/10/06,,21.5", "2022/10/07,3.3,20.0"}));
    plan.axis = ui::ChartPlan::Axis::Categories;
    plan.xTitle = QStringLiteral("口座名");
    plan.categories = {QStringLiteral("普通, 本店"), QStringLiteral("定期")};
    plan.decimals = 0;
    plan.series = {{QStringLiteral("グループ 1"), ui::ChartSeries::Style::Bars, false, {{0, 1200}, {1, -5}}}};
    // A name holding a comma is put in quotes, so it stays one cell. The value 1200 has no
    // thousands separator, unlike the text of a point, since its comma would split the cell.
    EXPECT_EQ(plan.csvLines(), (QStringList{"口座名,グループ 1", "\"普通, 本店\",1200", "定期,-5"}));
}

class ChartWindowTest : public ::testing::Test {
protected:
    // The edit must really hold the focus before a chart opens, or the test of the focus coming
    // back would prove nothing. Activation by the window system can take some time, hence the
    // wait. A failed assertion here keeps the test body from running.
    void SetUp() override {
        edit = std::make_unique<ui::Edit>(form, form.client(), QStringLiteral("e1"));
        form.setClientBounds(0, 0, 300, 200);
        ASSERT_TRUE(testsupport::showActive(form.widget()));
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return edit->focused(); }));
    }
    // Closes a chart that the test left open and waits until it is gone, so the next test does not
    // find it through current().
    void TearDown() override {
        if (ui::ChartWindow* w = ui::ChartWindow::current()) w->widget()->close();
        testsupport::waitForChartClosed();
    }

    // Members are destroyed in reverse order: the edit goes before its form, and the folder goes
    // last, when no window is left.
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    ui::Form form{QStringLiteral("f"), QStringLiteral("f")};
    std::unique_ptr<ui::Edit> edit;
};

TEST_F(ChartWindowTest, SavesAPrivatePngAndSaysWhere) {
    // Neither "a" nor the folder below it exists yet, so saving has to make both levels.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("a/グラフ"));
    ui::ChartWindow::open(form, linePlan(), folder);
    ASSERT_TRUE(testsupport::waitForChartWindow());
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(testsupport::typeKey(Qt::Key_S, Qt::ControlModifier));
    // Two saves in one second are two files.
    const QStringList saved = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // The texts of the error boxes are added to the failure output, which then tells why a file
    // was not written.
    ASSERT_EQ(saved.size(), 2) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const QString& name : saved) {
        const QString path = QDir(folder).filePath(name);
        // The file name is made from the title, with its space turned into an underscore.
        EXPECT_TRUE(name.startsWith(QStringLiteral("運用記録_グラフ_"))) << name.toStdString();
        EXPECT_TRUE(dialogs.messages.join(QLatin1Char('\n')).contains(path));
        EXPECT_TRUE(testsupport::pictureHasContent(path));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: the owner reads and
        // writes, and nobody else has access.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Both new levels must be open to the owner alone. A check of the inner folder only would miss
    // a parent made with wider permissions.
    for (const char* f : {"a", "a/グラフ"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(QString::fromUtf8(f)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
    }
}

TEST_F(ChartWindowTest, AFolderThatCannotBeMadeIsToldAndTheWindowStays) {
    // An ordinary file stands where the parent folder should be, so making the folder fails
    // whichever user runs the test. Withdrawn permissions would not stop root.
    QFile blocker(QStringLiteral("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui::ChartWindow::open(form, linePlan(), QDir::current().absoluteFilePath(QStringLiteral("blocked/グラフ")));
    ASSERT_TRUE(testsupport::waitForChartWindow());
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_S, Qt::ControlModifier));
    // One error, no message of success, and the chart still open, so the user can go on working
    // with it.
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_NE(ui::ChartWindow::current(), nullptr);
}

// Draws bars and a line over the same two categories, x 0 and 1, on a printer that writes a PDF
// file. The folder is empty because nothing is saved from this window.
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
    // Printing is called directly, without the print dialog, which has a test of its own.
    w->print(printer);
    QFile pdf(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The signature proves the format. The size is only a lower bound, as the exact bytes depend
    // on the fonts and the Qt in use.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
}

TEST_F(ChartWindowTest, KeysMoveTheSpanAndCtrlSWritesItsPointsBesideThePicture) {
    // A balance of day d is d, on days 0 to 999; the plan reads the span it shows.
    ui::ChartPlan plan;
    plan.title = QStringLiteral("口座明細 グラフ  口座 1 普通");
    plan.xTitle = QStringLiteral("日付");
    plan.money = true;
    plan.first = 0;
    plan.last = 999;
    plan.from = plan.openFrom = 635;
    plan.to = plan.openTo = 999;
    // Rebuilds the series from the plan's current span, one point in 30 days with the value d *
    // 1000. The first point lies exactly on p.from, which the steps below use to see that the
    // series was read again after a key.
    plan.fill = [](ui::ChartPlan& p) {
        std::vector<QPointF> points;
        for (double d = p.from; d <= p.to; d += 30) points.emplace_back(d, d * 1000);
        p.series = {{QStringLiteral("残高"), ui::ChartSeries::Style::Line, false, points, true}};
    };
    // The span is set by hand here, so the first series has to be filled before the window opens.
    plan.fill(plan);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("グラフ"));
    ui::ChartWindow::open(form, plan, folder);
    ui::ChartWindow* w = testsupport::waitForChartWindow();
    ASSERT_TRUE(w);
    // Day 635 is 1971/09/28 and day 999 is 1972/09/26, so the help line shows both ends of the
    // span as dates.
    EXPECT_TRUE(w->helpText().contains(QStringLiteral("表示期間 1971/09/28～1972/09/26"))) << w->helpText().toStdString();
    EXPECT_TRUE(w->helpText().contains(QStringLiteral("←→:期間を移動")));
    struct Step {
        Qt::Key key;
        double from, to;
    };
    // The steps build on one another, unlike the table of the plan's own test. Up starts from 453
    // to 817 and halves it about its centre to 545 to 726. The last step leaves 270 to 999, the
    // span that is saved below.
    const Step steps[] = {{Qt::Key_Left, 453, 817}, {Qt::Key_Up, 545, 726}, {Qt::Key_Home, 0, 999}, {Qt::Key_End, 635, 999},
                          {Qt::Key_Minus, 270, 999}};
    for (const Step& s : steps) {
        ASSERT_TRUE(testsupport::typeKey(s.key));
        EXPECT_EQ(w->plan().from, s.from) << s.key;
        EXPECT_EQ(w->plan().to, s.to) << s.key;
        EXPECT_EQ(w->plan().series[0].points.front().x(), s.from) << s.key;  // read anew for the span
    }
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_S, Qt::ControlModifier));
    const QStringList saved = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    // The CSV has the name of the picture with the four characters of ".png" replaced.
    const QString csv = QDir(folder).filePath(saved[0].chopped(4) + QStringLiteral(".csv"));
    ASSERT_TRUE(QFileInfo::exists(csv));
    EXPECT_TRUE(dialogs.messages.join(QLatin1Char('\n')).contains(csv));
    // Code page 932 with CR LF: the bytes of the header line.
    QFile raw(csv);
    // The bytes are checked before the text reader is used, because lines split by the reader
    // would no longer show which line ending was written.
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(QByteArray("\x93\xfa\x95\x74,\x8e\x63\x8d\x82\r\n")));
    const sys::TextReader read(sys::toPath(csv));
    EXPECT_EQ(read.encoding(), sys::Encoding::Cp932);
    QStringList lines;
    for (const sys::Line& l : read.lines()) lines << l.text;
    // Read back, the file must equal the lines of the plan as shown now. From 270 to 999 in steps
    // of 30 there are 25 points, the last on day 990, so 26 lines with the header.
    EXPECT_EQ(lines, w->plan().csvLines());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("日付,残高"));
    // Day 270 is 1970/09/28 and its value is 270 * 1000, written without separators.
    EXPECT_EQ(lines[1], QStringLiteral("1970/09/28,270000"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(csv).constData(), &st), 0);
    // The CSV is as private as the picture beside it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Ctrl+P opens Qt's own print dialog; with Qt's Japanese translation loaded as the programs load
// it, its buttons are Japanese although the locale of the tests is C.UTF-8.
TEST_F(ChartWindowTest, CtrlPOpensThePrintDialogInJapanese) {
    // The translation object has to live until the dialog has been read. Where the translation is
    // not installed the test is skipped, since the button texts would then say nothing about the
    // program.
    const ui::QtJapanese japanese;
    if (!japanese.loaded()) GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
    ui::ChartWindow::open(form, linePlan(), QString());
    ASSERT_TRUE(testsupport::waitForChartWindow());
    QStringList buttons;
    bool seen = false;
    // The key press does not return while the modal dialog runs its own event loop, so the dialog
    // has to be read and closed by a timer that fires inside that loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog is visible do nothing, and after the first reading later ticks
        // are ignored.
        if (!dialog || !dialog->isVisible() || seen) return;
        seen = true;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(dialog))  // "印刷(&P)" reads 印刷, "&Print" Print
                buttons << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(QLatin1Char('&'));
        // Cancelling ends the dialog's loop and lets the key press below return.
        dialog->reject();
    });
    poll.start();
    ASSERT_TRUE(testsupport::typeKey(Qt::Key_P, Qt::ControlModifier));
    poll.stop();
    ASSERT_TRUE(seen) << "no print dialog opened";
    for (const char* text : {"印刷", "キャンセル", "プロパティ"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(text))) << text << " among " << buttons.join(QLatin1Char('|')).toStdString();
    // The English words must be absent as well, or a dialog translated only in part would pass.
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
    // The focus returns through the window system after the chart has closed, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return edit->focused(); }));
}

}  // namespace
