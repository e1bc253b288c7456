// The chart window over Qt Charts: builds the chart from a ChartPlan, shows a point's values
// under the mouse, writes the chart as a private PNG file and prints it.
#include "platform/ui/chart_window.h"

#include "platform/sys/errors.h"
#include "platform/sys/textfile.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QBuffer>
#include <QHideEvent>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

const QDate kEpoch(1970, 1, 1);

QDate dateOf(double x) { return kEpoch.addDays(std::llround(x)); }

// The moment a date axis draws day x at: the local midnight of that day.
qreal msecsOf(double x) { return qreal(dateOf(x).startOfDay().toMSecsSinceEpoch()); }

QFont chartFont(int points, bool bold = false) {
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// A file name part from a title: blanks and path separators become underscores.
QString fileStem(const QString& title) {
    QString s = title;
    for (QChar& c : s)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return s;
}

[[noreturn]] void saveFailed(const QString& path, int error) {
    throw sys::FileError(QStringLiteral("グラフを保存できませんでした: %1\n%2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

class ChartDialog;
QPointer<ChartDialog> openNow;

class ChartDialog : public QDialog, public ChartWindow {
public:
    ChartDialog(QWidget* owner, ChartPlan plan, QString folder)
        : QDialog(owner), plan_(std::move(plan)), folder_(std::move(folder)), previous_(QApplication::focusWidget()) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
        setWindowTitle(plan_.title);
        setObjectName(QStringLiteral("chartWindow"));
        setFocusPolicy(Qt::StrongFocus);  // the window itself takes the keys
        resize(900, 560);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new QChartView(buildChart(), this);
        // Smooth lines while they are few; a long line is drawn plainly, at a fraction of the cost.
        std::size_t points = 0;
        for (const ChartSeries& s : plan_.series) points += s.points.size();
        view_->setRenderHint(QPainter::Antialiasing, points <= 600);
        view_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(view_);
    }

    QWidget* widget() override { return this; }
    const ChartPlan& plan() const override { return plan_; }

    QString savePng() override {
        sys::ensureFolder(sys::toPath(folder_));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!view_->grab().toImage().save(&buffer, "PNG")) saveFailed(folder_, EIO);
        const QString stem = folder_ + QLatin1Char('/') + fileStem(plan_.title) + QLatin1Char('_') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        for (int n = 1;; ++n) {
            const QString path = stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".png");
            const QByteArray name = QFile::encodeName(path);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) saveFailed(path, errno);
            // The umask may have narrowed the mode only; the file is exactly private.
            bool ok = ::fchmod(fd, 0600) == 0;
            for (qsizetype done = 0; ok && done < png.size();) {
                const ssize_t n1 = ::write(fd, png.constData() + done, size_t(png.size() - done));
                if (n1 < 0 && errno == EINTR) continue;
                ok = n1 > 0;
                if (ok) done += n1;
            }
            const int e = ok ? 0 : errno;
            if (::close(fd) != 0 && ok) {
                ok = false;
                ::unlink(name.constData());
                saveFailed(path, errno);
            }
            if (!ok) {
                ::unlink(name.constData());
                saveFailed(path, e ? e : EIO);
            }
            return path;
        }
    }

    void print(QPrinter& printer) override {
        QPainter painter(&printer);
        const QRect page = painter.viewport();
        QSize size = view_->size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        const QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                           size.width(), size.height());
        view_->render(&painter, target, view_->rect());
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool ctrl = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            close();
        } else if (ctrl && e->key() == Qt::Key_S) {
            guarded([this] {
                const QString path = savePng();
                dialogs().message(QStringLiteral("グラフを保存しました。\n%1").arg(path));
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
        if (!e->spontaneous() && previous_)
            QTimer::singleShot(0, previous_.data(), [w = previous_] {
                if (!w) return;
                w->window()->activateWindow();
                w->setFocus(Qt::OtherFocusReason);
            });
    }

private:
    QChart* buildChart() {
        auto* chart = new QChart;
        chart->setTitle(plan_.title);
        chart->setTitleFont(chartFont(14, true));
        chart->legend()->setFont(chartFont(10));
        chart->legend()->setAlignment(Qt::AlignBottom);
        chart->setAnimationOptions(QChart::NoAnimation);

        QAbstractAxis* x = nullptr;
        if (plan_.axis == ChartPlan::Axis::Categories) {
            auto* axis = new QBarCategoryAxis;
            axis->append(plan_.categories);
            if (plan_.categories.size() > 12) axis->setLabelsAngle(-90);
            x = axis;
        } else {
            auto* axis = new QDateTimeAxis;
            axis->setFormat(plan_.axis == ChartPlan::Axis::Months ? QStringLiteral("yyyy/MM")
                                                                   : QStringLiteral("yyyy/MM/dd"));
            double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
            for (const ChartSeries& s : plan_.series)
                for (const QPointF& p : s.points) {
                    lo = std::min(lo, p.x());
                    hi = std::max(hi, p.x());
                }
            if (lo > hi) lo = hi = double(kEpoch.daysTo(QDate::currentDate()));
            if (hi - lo < 2) {  // one day alone still gets a span to stand in
                lo -= 15;
                hi += 15;
            }
            axis->setRange(dateOf(lo).startOfDay(), dateOf(hi).startOfDay());
            // No more ticks than days, so that no date is written twice.
            axis->setTickCount(int(std::clamp(hi - lo + 1, 2.0, 7.0)));
            x = axis;
        }
        x->setTitleText(plan_.xTitle);
        x->setTitleFont(chartFont(10));
        x->setLabelsFont(chartFont(9));
        chart->addAxis(x, Qt::AlignBottom);

        QValueAxis* y = valueAxis(plan_.yTitle, false);
        chart->addAxis(y, Qt::AlignLeft);
        QValueAxis* y2 = nullptr;
        if (std::any_of(plan_.series.begin(), plan_.series.end(), [](const ChartSeries& s) { return s.secondAxis; })) {
            y2 = valueAxis(plan_.y2Title, true);
            chart->addAxis(y2, Qt::AlignRight);
        }

        QStackedBarSeries* bars = nullptr;
        for (const ChartSeries& s : plan_.series) {
            QValueAxis* against = s.secondAxis && y2 ? y2 : y;
            if (s.style == ChartSeries::Style::Bars) {
                if (!bars) {
                    bars = new QStackedBarSeries;
                    chart->addSeries(bars);
                    bars->attachAxis(x);
                    bars->attachAxis(against);
                }
                auto* set = new QBarSet(s.name);
                std::vector<qreal> values(std::size_t(plan_.categories.size()), 0);
                for (const QPointF& p : s.points) {
                    const auto i = std::size_t(std::llround(p.x()));
                    if (i < values.size()) values[i] = p.y();
                }
                for (qreal v : values) set->append(v);
                const ChartSeries* series = &s;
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
            for (const QPointF& p : s.points)
                line->append(plan_.axis == ChartPlan::Axis::Categories ? p.x() : msecsOf(p.x()), p.y());
            line->setPointsVisible(s.points.size() <= 100);
            chart->addSeries(line);
            QPen pen = line->pen();
            pen.setWidthF(2);
            if (s.style == ChartSeries::Style::Dashed) pen.setStyle(Qt::DashLine);
            line->setPen(pen);
            line->attachAxis(x);
            line->attachAxis(against);
            const ChartSeries* series = &s;
            QObject::connect(line, &QLineSeries::hovered, this, [this, series](const QPointF& at, bool on) {
                if (!on || series->points.empty()) return QToolTip::hideText();
                // The point of the series nearest to where the mouse rests.
                const double ax = plan_.axis == ChartPlan::Axis::Categories
                                      ? at.x()
                                      : double(kEpoch.daysTo(QDateTime::fromMSecsSinceEpoch(qint64(at.x())).date()));
                const auto nearest = std::min_element(series->points.begin(), series->points.end(),
                                                      [ax](const QPointF& a, const QPointF& b) {
                                                          return std::abs(a.x() - ax) < std::abs(b.x() - ax);
                                                      });
                showPoint(*series, *nearest);
            });
        }
        fitRange(y, false);
        if (y2) fitRange(y2, true);
        return chart;
    }

    QValueAxis* valueAxis(const QString& title, bool second) {
        auto* axis = new QValueAxis;
        axis->setTitleText(title);
        axis->setTitleFont(chartFont(10));
        axis->setLabelsFont(chartFont(9));
        axis->setLabelFormat(plan_.decimals > 0 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
        axis->setObjectName(second ? QStringLiteral("y2") : QStringLiteral("y"));
        return axis;
    }

    // The axis's range: the values of its series (and 0 under bars), widened to round numbers.
    void fitRange(QValueAxis* axis, bool second) {
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (const ChartSeries& s : plan_.series) {
            if (s.secondAxis != second) continue;
            if (s.style == ChartSeries::Style::Bars) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
            }
            for (const QPointF& p : s.points) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
        }
        {
            // Stacked bars of one category add up.
            std::vector<double> up(std::size_t(plan_.categories.size()), 0), down(up.size(), 0);
            for (const ChartSeries& s : plan_.series)
                if (s.secondAxis == second && s.style == ChartSeries::Style::Bars)
                    for (const QPointF& p : s.points)
                        if (const auto i = std::size_t(std::llround(p.x())); i < up.size())
                            (p.y() >= 0 ? up[i] : down[i]) += p.y();
            for (std::size_t i = 0; i < up.size(); ++i) {
                hi = std::max(hi, up[i]);
                lo = std::min(lo, down[i]);
            }
        }
        if (lo > hi) lo = 0, hi = 1;
        if (hi - lo < 1e-9) lo -= 1, hi += 1;
        axis->setRange(lo, hi);
        axis->applyNiceNumbers();
    }

    void showPoint(const ChartSeries& s, const QPointF& p) {
        QToolTip::showText(QCursor::pos(), plan_.pointText(s, p), view_);
    }

    ChartPlan plan_;
    QString folder_;
    QPointer<QWidget> previous_;
    QChartView* view_ = nullptr;
};

}  // namespace

bool ChartPlan::empty() const {
    return std::all_of(series.begin(), series.end(), [](const ChartSeries& s) { return s.points.empty(); });
}

QString ChartPlan::xText(double x) const {
    switch (axis) {
    case Axis::Days: return dateOf(x).toString(QStringLiteral("yyyy/MM/dd"));
    case Axis::Months: return dateOf(x).toString(QStringLiteral("yyyy/MM"));
    case Axis::Categories: return categories.value(qsizetype(std::llround(x)));
    }
    return QString();
}

QString ChartPlan::pointText(const ChartSeries& s, const QPointF& p) const {
    return QStringLiteral("%1  %2: %3").arg(xText(p.x()), s.name, QLocale(QLocale::Japanese).toString(p.y(), 'f', decimals));
}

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
