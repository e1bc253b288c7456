// A chart's points as one line each ("series x value"), for comparing charts as tables, and
// waiting on the chart window.
#pragma once

#include "platform/ui/chart_window.h"

#include <QStringList>

namespace testsupport {

// Every point of every series: its name, the x as the chart shows it and the value with the
// chart's decimals, in series order then point order.
QStringList chartRows(const ui::ChartPlan& plan);
// Waits until a chart window is open, active and has the focus; nullptr on timeout.
ui::ChartWindow* waitForChartWindow();
// Waits until the chart window has gone; false on timeout.
bool waitForChartClosed();
// Whether the picture in a PNG file shows more than one colour.
bool pictureHasContent(const QString& path);

}  // namespace testsupport
