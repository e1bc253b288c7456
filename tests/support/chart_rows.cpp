// A chart's points as lines of text.
#include "tests/support/chart_rows.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace testsupport {

QStringList chartRows(const ui::ChartPlan& plan) {
    QStringList out;
    for (const ui::ChartSeries& s : plan.series)
        for (const QPointF& p : s.points)
            out << QStringLiteral("%1 %2 %3").arg(s.name, plan.xText(p.x()), QString::number(p.y(), 'f', plan.decimals));
    return out;
}

ui::ChartWindow* waitForChartWindow() {
    const bool open = QTest::qWaitFor([] {
        ui::ChartWindow* w = ui::ChartWindow::current();
        return w && QApplication::activeWindow() == w->widget() && QApplication::focusWidget() == w->widget();
    });
    return open ? ui::ChartWindow::current() : nullptr;
}

bool waitForChartClosed() {
    return QTest::qWaitFor([] { return ui::ChartWindow::current() == nullptr; });
}

bool pictureHasContent(const QString& path) {
    const QImage image(path);
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

}  // namespace testsupport
