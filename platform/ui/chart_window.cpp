// The chart window over Qt Charts: builds the chart from a ChartPlan, moves its span by keys,
// shows a point's values under the mouse, writes the chart as a private PNG file with its points
// as a CSV file beside it, and prints it.
#include "platform/ui/chart_window.h"

#include "platform/sys/errors.h"
#include "platform/sys/money_format.h"
#include "platform/sys/textfile.h"
#include "platform/ui/chart_ticks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

// Draws a plan's series as a Qt chart in a window that does not block its caller, and keeps the
// plan, its span and the drawing in step. A key first changes the span in the window's own copy of
// the plan, then the plan's fill callback reads the series for it, and then the chart is built
// anew, axes before series. Days and categories are both held as doubles and rounded to the
// nearest whole number wherever a date, an index or a CSV row is needed. Saving, printing and the
// mouse text work from that same plan and view, so they match what is on the screen.
const QDate kEpoch(1970, 1, 1);
// The narrowest span Up and + give, in days.
constexpr double kNarrowest = 7;
// The window's default size, and the part of its width the plot takes.
constexpr int kWidth = 900, kHeight = 600, kPlotWidth = 700;

// Rounds to the nearest day, so 0 and 0.4 both give 1970/01/01 and negative values give days
// before it.
QDate dateOf(double x) { return kEpoch.addDays(std::llround(x)); }

QFont chartFont(int points, bool bold = false) {
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// A file name part from a title: blanks and path separators become underscores.
QString fileStem(const QString& title) {
    // isSpace covers the full-width blank U+3000 as well as ASCII blanks. "A / B" becomes "A___B",
    // and without its separators the title cannot point into another folder.
    QString s = title;
    for (QChar& c : s)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return s;
}

// A CSV field: quoted when it holds a comma or a quote.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) return text;
    // A quote inside the field is doubled before the field is wrapped, so a"b is written as
    // "a""b".
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Takes the error number as a value, so the caller picks which errno is reported. It ends in a
// throw, and code after a call to it does not run.
[[noreturn]] void saveFailed(const QString& path, int error) {
    throw sys::FileError(QStringLiteral("グラフを保存できませんでした: %1\n%2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// An axis whose labels are the ticks given, each written at its value.
QCategoryAxis* tickAxis(const std::vector<Tick>& ticks, double lo, double hi) {
    // A category ends at its tick's value, and the label is written there. The start lies a little
    // below lo (0.0001 for a span of 100), so that a first tick exactly at lo still closes a
    // category with some width. Ticks outside lo..hi are left out. QCategoryAxis takes a label
    // once, so the labels passed in must differ from one another.
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsFont(chartFont(9));
    axis->setTitleFont(chartFont(10));
    axis->setStartValue(lo - 1e-6 * std::max(1.0, std::abs(hi - lo)));
    for (const Tick& t : ticks)
        if (t.at >= lo && t.at <= hi) axis->append(t.text, t.at);
    axis->setRange(lo, hi);
    return axis;
}

class ChartDialog;
// The window opened last. The QPointer turns null when that window is destroyed, which is how
// current() comes to return nullptr after a close.
QPointer<ChartDialog> openNow;

// The window itself. It holds its own copy of the plan, and redraw() must follow a change to it,
// because the chart holds copies of the points and does not follow the plan.
class ChartDialog : public QDialog, public ChartWindow {
public:
    // previous_ is read here, before open() shows the window and takes the focus; later it would
    // no longer name the form's control.
    ChartDialog(QWidget* owner, ChartPlan plan, QString folder)
        : QDialog(owner), plan_(std::move(plan)), folder_(std::move(folder)), previous_(QApplication::focusWidget()) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
        setObjectName(QStringLiteral("chartWindow"));
        setFocusPolicy(Qt::StrongFocus);  // the window itself takes the keys
        resize(kWidth, kHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 4);
        view_ = new QChartView(this);
        // View and label refuse the focus so that key presses arrive at keyPressEvent instead of
        // scrolling the view.
        view_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(view_, 1);
        help_ = new QLabel(this);
        help_->setObjectName(QStringLiteral("chartHelp"));
        help_->setFont(chartFont(9));
        help_->setAlignment(Qt::AlignCenter);
        help_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(help_);
        // A plan without a span shows all its points.
        if (plan_.axis == ChartPlan::Axis::Days && plan_.from == 0 && plan_.to == 0) {
            // The first point sets both ends and later ones widen them: x values 10, 4, 20 give
            // 10..10, 4..10, 4..20. Without points the span stays 0..0.
            bool any = false;
            for (const ChartSeries& s : plan_.series)
                for (const QPointF& p : s.points) {
                    plan_.from = any ? std::min(plan_.from, p.x()) : p.x();
                    plan_.to = any ? std::max(plan_.to, p.x()) : p.x();
                    any = true;
                }
        }
        redraw();
    }

    QWidget* widget() override { return this; }
    const ChartPlan& plan() const override { return plan_; }
    QString helpText() const override { return help_->text(); }

    QString savePng() override {
        sys::ensureFolder(sys::toPath(folder_));
        // The picture is encoded in memory before a file is created, so a failure here leaves
        // nothing on disk. Qt gives no errno for it, so EIO is reported.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!view_->grab().toImage().save(&buffer, "PNG")) saveFailed(folder_, EIO);
        const QString stem = folder_ + QLatin1Char('/') + fileStem(plan_.title) + QLatin1Char('_') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        // Tries stem, stem_2, stem_3 and so on until a name is free, as two saves within one
        // second share the same stem.
        for (int n = 1;; ++n) {
            const QString base = stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n));
            const QString path = base + QStringLiteral(".png");
            const QByteArray name = QFile::encodeName(path);
            // A CSV file of the name taken already makes the name taken too.
            if (QFileInfo::exists(base + QStringLiteral(".csv"))) continue;
            // O_EXCL makes the test for an existing file and its creation one step, so a file
            // already there is not overwritten, even if it appeared just now; EEXIST moves on to
            // the next number.
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) saveFailed(path, errno);
            // The umask may have narrowed the mode only; the file is exactly private.
            bool ok = ::fchmod(fd, 0600) == 0;
            // write may take fewer bytes than offered, so the loop goes on from what was written.
            // An interrupted call is repeated, and a result of 0 or less otherwise ends the loop
            // as a failure. If fchmod failed, the loop does not run at all.
            for (qsizetype done = 0; ok && done < png.size();) {
                const ssize_t n1 = ::write(fd, png.constData() + done, size_t(png.size() - done));
                if (n1 < 0 && errno == EINTR) continue;
                ok = n1 > 0;
                if (ok) done += n1;
            }
            // Kept now, because close and unlink below may set errno to something else.
            const int e = ok ? 0 : errno;
            // close can be the first call to report that data did not reach the disk, so its
            // result counts as well.
            if (::close(fd) != 0 && ok) {
                ok = false;
                ::unlink(name.constData());
                saveFailed(path, errno);
            }
            if (!ok) {
                ::unlink(name.constData());
                saveFailed(path, e ? e : EIO);
            }
            // The CSV file is written after the picture is complete. An error here removes the
            // picture and is passed on, so the caller gets a path when both files were written.
            try {
                sys::TextWriter csv(sys::toPath(base + QStringLiteral(".csv")));
                for (const QString& line : plan_.csvLines()) csv.writeLine(line);
                csv.commit();
            } catch (...) {
                ::unlink(name.constData());  // the picture goes only with its numbers
                throw;
            }
            return path;
        }
    }

    void print(QPrinter& printer) override {
        QPainter painter(&printer);
        // The view is scaled by the smaller of the two ratios and centred in the space left. A
        // view of 900 x 540 on a page of 7000 x 4800 becomes 7000 x 4200, with 300 free above and
        // below.
        const QRect page = painter.viewport();
        QSize size = view_->size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        const QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                           size.width(), size.height());
        view_->render(&painter, target, view_->rect());
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Keys on the number pad carry an extra modifier; without masking it, its + and − and
        // arrows would match none of the cases below.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods == Qt::ControlModifier;
        if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            close();
        } else if (ctrl && e->key() == Qt::Key_S) {
            guarded([this] {
                const QString path = savePng();
                // chopped(4) takes ".png" off, which leaves the base name that savePng() gave both
                // files.
                dialogs().message(QStringLiteral("グラフと数値を保存しました。\n%1\n%2")
                                      .arg(path, path.chopped(4) + QStringLiteral(".csv")));
            });
        } else if (ctrl && e->key() == Qt::Key_P) {
            guarded([this] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setPageOrientation(QPageLayout::Landscape);
                printer.setDocName(plan_.title);
                QPrintDialog dialog(&printer, this);
                dialog.setWindowTitle(QStringLiteral("印刷"));
                if (dialog.exec() == QDialog::Accepted) print(printer);
            });
        } else if ((mods == Qt::NoModifier || mods == Qt::ShiftModifier) && plan_.fill) {
            // moveSpan changes the span in plan_ at once, while the series are still those of the
            // old span. The copy shows whether the span really moved (Left on the first day does
            // not, and nothing is read again) and is put back when fill throws. Shift is let
            // through because + needs it on many keyboards.
            const ChartPlan before = plan_;
            if (!plan_.moveSpan(e->key())) {
                QDialog::keyPressEvent(e);
                return;
            }
            if (plan_.from != before.from || plan_.to != before.to)
                guarded([this, &before] {
                    try {
                        plan_.fill(plan_);
                    } catch (...) {
                        plan_ = before;  // the chart stays as it was drawn
                        throw;
                    }
                    // Reached when fill succeeded; an exception leaves the drawn chart as it is.
                    redraw();
                });
        } else {
            QDialog::keyPressEvent(e);
            return;
        }
        e->accept();
    }

    // However the window goes (Esc, the close button, the program), the focus goes back to the
    // control that had it when the chart was opened, once this window no longer blocks the form.
    void hideEvent(QHideEvent* e) override {
        QToolTip::hideText();
        QDialog::hideEvent(e);
        // A spontaneous hide comes from the window system, as on minimizing, and must not move the
        // focus. The timer call runs from the event loop after the hide is finished. It captures a
        // guarded copy of previous_ and not this, since the window may be deleted by then, and
        // previous_ as its context drops the call if that control goes first.
        if (!e->spontaneous() && previous_)
            QTimer::singleShot(0, previous_.data(), [w = previous_] {
                if (!w) return;
                w->window()->activateWindow();
                w->setFocus(Qt::OtherFocusReason);
            });
    }

private:
    // Draws plan_ anew: the chart, the title and the text under it.
    void redraw() {
        setWindowTitle(plan_.title);
        // setChart gives the former chart back to the caller, so it is deleted here, after the
        // view has let go of it. On the first call that is the empty chart the view was created
        // with.
        QChart* old = view_->chart();
        view_->setChart(buildChart());
        delete old;
        std::size_t points = 0;
        for (const ChartSeries& s : plan_.series) points += s.points.size();
        // Smooth lines while they are few; a long line is drawn plainly, at a fraction of the cost.
        view_->setRenderHint(QPainter::Antialiasing, points <= 600);
        // The text has up to two lines: the span and the counts of what was left out, if there are
        // any, then the keys. The keys that move the span are named when the plan has a fill
        // callback, the same condition keyPressEvent uses.
        QStringList lines, first;
        if (plan_.axis == ChartPlan::Axis::Days)
            first << QStringLiteral("表示期間 %1～%2").arg(plan_.xText(plan_.from), plan_.xText(plan_.to));
        QStringList left;
        if (plan_.skipped > 0) left << QStringLiteral("数値でない値 %1 件").arg(plan_.skipped);
        if (plan_.outside > 0) left << QStringLiteral("日付が範囲外の記録 %1 件").arg(plan_.outside);
        if (!left.isEmpty()) first << left.join(QStringLiteral("、")) + QStringLiteral("は描いていません");
        if (!first.isEmpty()) lines << first.join(QStringLiteral("    "));
        lines << (plan_.fill ? QStringLiteral("←→:期間を移動  ↑↓ + −:期間を狭める・広げる  Home:全期間  End:初めの期間  ")
                             : QString()) +
                     QStringLiteral("Ctrl+S:保存 (PNG と CSV)  Ctrl+P:印刷  Esc:閉じる");
        help_->setText(lines.join(QLatin1Char('\n')));
    }

    // Builds a new chart from plan_ without changing it; the view owns it once redraw() has set
    // it. The axes are added first, because a series can be attached only to an axis that its
    // chart already holds.
    QChart* buildChart() {
        auto* chart = new QChart;
        chart->setTitle(plan_.title);
        chart->setTitleFont(chartFont(13, true));
        chart->legend()->setFont(chartFont(10));
        chart->legend()->setAlignment(Qt::AlignBottom);
        chart->setAnimationOptions(QChart::NoAnimation);

        QCategoryAxis* x = nullptr;
        if (plan_.axis == ChartPlan::Axis::Categories) {
            // A label every step-th category, so that the labels stand side by side uncut.
            const qsizetype n = plan_.categories.size();
            // The longest name measured in half-width characters: a name in plain ASCII counts one
            // for each character, one with Japanese in it two.
            qsizetype chars = 1;
            for (const QString& c : plan_.categories) chars = std::max(chars, c.size() * (c.toLatin1() == c ? 1 : 2));
            // A label is taken as 7 pixels a half-width character plus a gap of 24. With 30
            // categories and a longest name of 4 Japanese characters, chars is 8, a label takes 80
            // pixels, fit is 700 / 80 = 8 and step is 37 / 8 = 4, giving labels at 0, 4 ... 28.
            const qsizetype fit = std::max<qsizetype>(1, kPlotWidth / (chars * 7 + 24));
            const qsizetype step = std::max<qsizetype>(1, (n + fit - 1) / fit);
            std::vector<Tick> ticks;
            for (qsizetype i = 0; i < n; i += step) ticks.push_back({double(i), plan_.categories[i]});
            // Half a place is added on both sides, as a bar stands centred on its index: 3
            // categories span -0.5..2.5. No categories count as one, so that the range has a
            // width.
            x = tickAxis(ticks, -0.5, double(std::max<qsizetype>(n, 1)) - 0.5);
        } else {
            double lo = plan_.from, hi = plan_.to;
            if (hi - lo < kNarrowest - 1) {  // a day alone still gets a span to stand in
                // Both ends are included, so 7 days mean hi - lo = 6. A single day gets 3 days on
                // either side. The local copies are widened and not plan_, so the text below still
                // names the real span.
                const double pad = std::ceil((kNarrowest - 1 - (hi - lo)) / 2);
                lo -= pad;
                hi += pad;
            }
            // A label at the right end would stand half outside the chart: the ticks stop short of it.
            std::vector<Tick> ticks = dateTicks(lo, hi, kPlotWidth);
            // On a span of 100 days this drops the ticks less than 4 days before hi.
            std::erase_if(ticks, [lo, hi](const Tick& t) { return hi - t.at < (hi - lo) * 0.04; });
            x = tickAxis(ticks, lo, hi);
        }
        x->setTitleText(plan_.xTitle);
        chart->addAxis(x, Qt::AlignBottom);

        // The left axis is built even when the series stand on the right.
        QCategoryAxis* y = valueAxis(plan_.yTitle, false);
        chart->addAxis(y, Qt::AlignLeft);
        QCategoryAxis* y2 = nullptr;
        if (std::any_of(plan_.series.begin(), plan_.series.end(),
                        [](const ChartSeries& s) { return s.secondAxis && !s.points.empty(); })) {
            y2 = valueAxis(plan_.y2Title, true);
            chart->addAxis(y2, Qt::AlignRight);
        }

        QStackedBarSeries* bars = nullptr;
        for (const ChartSeries& s : plan_.series) {
            if (s.points.empty()) continue;  // the legend names only what is drawn
            QCategoryAxis* against = s.secondAxis && y2 ? y2 : y;
            if (s.style == ChartSeries::Style::Bars) {
                // The bar series share one stacked series, created at the first of them that has
                // points, and that one decides which value axis the stack uses.
                if (!bars) {
                    bars = new QStackedBarSeries;
                    chart->addSeries(bars);
                    bars->attachAxis(x);
                    bars->attachAxis(against);
                }
                auto* set = new QBarSet(s.name);
                // A bar set is read by position, so it needs one value for each category.
                // Categories without a point get 0. An index below 0 turns into a huge unsigned
                // number and is dropped by the same test as one past the end. Of two points in one
                // category the later counts.
                std::vector<qreal> values(std::size_t(plan_.categories.size()), 0);
                for (const QPointF& p : s.points) {
                    const auto i = std::size_t(std::llround(p.x()));
                    if (i < values.size()) values[i] = p.y();
                }
                for (qreal v : values) set->append(v);
                const ChartSeries* series = &s;
                // index is the category under the mouse. A category without a point in this series
                // has only a filler 0 in the set, so the text is hidden there.
                QObject::connect(set, &QBarSet::hovered, this, [this, series](bool on, int index) {
                    for (const QPointF& p : series->points)
                        if (on && std::llround(p.x()) == index) return showPoint(*series, p);
                    QToolTip::hideText();
                });
                bars->append(set);
                continue;
            }
            auto* line = new QLineSeries;
            line->setName(s.name);
            // With steps, the points (1, 100) and (4, 250) are drawn as (1, 100), (4, 100), (4,
            // 250): level up to day 4, then straight up.
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                line->append(s.points[i]);
                // A step holds the value up to the next point's x.
                if (s.steps && i + 1 < s.points.size()) line->append(s.points[i + 1].x(), s.points[i].y());
            }
            line->setPointsVisible(s.points.size() <= 100);
            chart->addSeries(line);
            // Read after addSeries, when the chart's theme has given the line its colour, so that
            // changing width and dashes keeps that colour.
            QPen pen = line->pen();
            pen.setWidthF(2);
            if (s.style == ChartSeries::Style::Dashed) pen.setStyle(Qt::DashLine);
            line->setPen(pen);
            line->attachAxis(x);
            line->attachAxis(against);
            const ChartSeries* series = &s;
            // at is a place on the drawn line, often between two points, so its own y may be no
            // recorded value. The text therefore shows the point nearest in x; of two equally
            // near, the earlier in the series.
            QObject::connect(line, &QLineSeries::hovered, this, [this, series](const QPointF& at, bool on) {
                if (!on || series->points.empty()) return QToolTip::hideText();
                // The point of the series nearest to where the mouse rests.
                const auto nearest = std::min_element(series->points.begin(), series->points.end(),
                                                      [&at](const QPointF& a, const QPointF& b) {
                                                          return std::abs(a.x() - at.x()) < std::abs(b.x() - at.x());
                                                      });
                showPoint(*series, *nearest);
            });
        }
        return chart;
    }

    // The value axis of the series on one side: round ticks over their values (and 0 under bars,
    // stacked bars of one category adding up).
    QCategoryAxis* valueAxis(const QString& title, bool second) {
        // lo and hi start the wrong way round, so the first value sets both. Positive and negative
        // bars are summed apart because they stack away from 0 in opposite directions: bars of 30,
        // 20 and -10 in one category need -10..50.
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        std::vector<double> up(std::size_t(plan_.categories.size()), 0), down(up.size(), 0);
        for (const ChartSeries& s : plan_.series) {
            if (s.secondAxis != second || s.points.empty()) continue;
            const bool bar = s.style == ChartSeries::Style::Bars;
            if (bar) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
            }
            for (const QPointF& p : s.points) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
                if (const auto i = std::size_t(std::llround(p.x())); bar && i < up.size()) (p.y() >= 0 ? up[i] : down[i]) += p.y();
            }
        }
        // Categories without bars hold 0 here, so on a chart of categories 0 is always within the
        // range, for lines too. Without categories the loop does nothing.
        for (std::size_t i = 0; i < up.size(); ++i) {
            hi = std::max(hi, up[i]);
            lo = std::min(lo, down[i]);
        }
        // Still the wrong way round when there are neither points on this side nor categories; the
        // axis then shows 0..1.
        if (lo > hi) lo = 0, hi = 1;
        // Some room above and below the line, so that it does not run along the chart's frame; a
        // bar's base of 0 stays the axis's end.
        const double room = (hi - lo) * 0.04;
        // An end at exactly 0 is left alone: 0..50 becomes 0..52, while -10..50 becomes
        // -12.4..52.4.
        if (lo != 0) lo -= room;
        if (hi != 0) hi += room;
        const std::vector<Tick> ticks = valueTicks(lo, hi, 8, plan_.decimals, plan_.money);
        // The axis ends on ticks, not on lo and hi, so valueTicks must return at least one tick.
        QCategoryAxis* axis = tickAxis(ticks, ticks.front().at, ticks.back().at);
        axis->setTitleText(title);
        axis->setObjectName(second ? QStringLiteral("y2") : QStringLiteral("y"));
        return axis;
    }

    void showPoint(const ChartSeries& s, const QPointF& p) {
        QToolTip::showText(QCursor::pos(), plan_.pointText(s, p), view_);
    }

    ChartPlan plan_;
    QString folder_;
    // Guarded, because the control may be destroyed while the window is open.
    QPointer<QWidget> previous_;
    QChartView* view_ = nullptr;
    QLabel* help_ = nullptr;
};

}  // namespace

// Also true for a plan without series.
bool ChartPlan::empty() const {
    return std::all_of(series.begin(), series.end(), [](const ChartSeries& s) { return s.points.empty(); });
}

QString ChartPlan::xText(double x) const {
    // value() gives an empty text for an index outside the list.
    if (axis == Axis::Categories) return categories.value(qsizetype(std::llround(x)));
    return dateOf(x).toString(QStringLiteral("yyyy/MM/dd"));
}

QString ChartPlan::pointText(const ChartSeries& s, const QPointF& p) const {
    // Amounts are rounded to whole numbers for the text; p itself keeps its fraction.
    const QString value =
        money ? sys::moneyText(std::llround(p.y())) : QLocale(QLocale::Japanese).toString(p.y(), 'f', decimals);
    return QStringLiteral("%1  %2: %3").arg(xText(p.x()), s.name, value);
}

// Puts the series side by side by x, rounded to whole days or indexes. If A has points on days 1
// and 3 and B only on day 3, the lines after the header are "1970/01/02,5," and "1970/01/04,6,7".
// Values have no thousands separators, so they need no quoting.
QStringList ChartPlan::csvLines() const {
    std::vector<const ChartSeries*> drawn;
    for (const ChartSeries& s : series)
        if (!s.points.empty()) drawn.push_back(&s);
    QStringList header{csvField(xTitle)};
    for (const ChartSeries* s : drawn) header << csvField(s->name);
    // Each x once, in order; a series without a point there leaves its field empty.
    std::map<qint64, QStringList> rows;
    for (std::size_t col = 0; col < drawn.size(); ++col)
        for (const QPointF& p : drawn[col]->points) {
            QStringList& row = rows[std::llround(p.x())];
            // The map creates an empty row at the first point of an x; it gets a field for each
            // drawn series here, so that the columns stay aligned.
            if (row.isEmpty()) row = QStringList(qsizetype(drawn.size()), QString());
            row[qsizetype(col)] = QString::number(p.y(), 'f', decimals);
        }
    QStringList out{header.join(QLatin1Char(','))};
    for (const auto& [x, values] : rows) out << csvField(xText(double(x))) + QLatin1Char(',') + values.join(QLatin1Char(','));
    return out;
}

bool ChartPlan::moveSpan(int key) {
    if (axis != Axis::Days || !fill) return false;
    // Both ends count, so 10..20 is 11 days wide with its centre at 15; the examples below use
    // this span.
    const double width = to - from + 1;
    const double centre = std::floor((from + to) / 2);
    double f = from, t = to;
    // A new width about the centre, kept within first..last.
    auto widthAbout = [&](double w) {
        if (w >= last - first + 1) {
            f = first;
            t = last;
            return;
        }
        // Width 7 gives 12..18 and width 22 gives 5..26. A span that passes an end is shifted
        // back, not cut: with first = 8, 5..26 becomes 8..29. As w is smaller than the whole range
        // here, a shift from one end cannot pass the other.
        f = centre - std::floor((w - 1) / 2);
        t = f + w - 1;
        if (f < first) t += first - f, f = first;
        if (t > last) f -= t - last, t = last;
    };
    switch (key) {
    case Qt::Key_Left: {
        // Half the width, 5 days for 10..20, or less when first is nearer; at first itself the
        // span stays put. Moving both ends by the same amount keeps the width.
        const double by = std::min(std::floor(width / 2), from - first);
        if (by > 0) f -= by, t -= by;
        break;
    }
    case Qt::Key_Right: {
        const double by = std::min(std::floor(width / 2), last - to);
        if (by > 0) f += by, t += by;
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Plus:
        // Halving stops at kNarrowest: 11 days become 7, not 5. A span already that narrow is left
        // as it is, and the key still counts as handled.
        if (width > kNarrowest) widthAbout(std::max(kNarrowest, std::floor(width / 2)));
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
        widthAbout(width * 2);
        break;
    case Qt::Key_Home:
        f = first, t = last;
        break;
    case Qt::Key_End:
        f = openFrom, t = openTo;
        break;
    default:
        // Returns before from and to are assigned, so an unknown key leaves the plan untouched.
        return false;
    }
    // The series still belong to the old span after this; the caller has to run fill. True means
    // the key was known, not that the span changed.
    from = f;
    to = t;
    return true;
}

// Returns at once, with the window shown and not waited for. The window deletes itself on closing,
// so the caller must not delete it or keep the pointer beyond that; current() tells whether it is
// still there. The focus goes to the window itself, whose keyPressEvent handles the keys.
ChartWindow* ChartWindow::open(Form& owner, const ChartPlan& plan, const QString& saveFolder) {
    auto* w = new ChartDialog(owner.widget(), plan, saveFolder);
    openNow = w;
    w->show();
    w->raise();
    w->activateWindow();
    w->setFocus(Qt::ActiveWindowFocusReason);
    return w;
}

ChartWindow* ChartWindow::current() { return openNow.data(); }

}  // namespace ui
