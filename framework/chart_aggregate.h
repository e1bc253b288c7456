// The aggregation of a chart line of more points than it has room for: the M4 aggregation (keep
// each span's first, last, lowest and highest point), so that the line drawn from the kept
// points shows every peak and dip the line of all points would show.
#pragma once

#include <QPointF>
#include <vector>

namespace framework {

// The spans a chart line is cut into when it has more points than four a span: about one a
// column of pixels of the plot at the window's default size.
constexpr int kChartSpans = 500;

// line (in x order) cut into `spans` equal spans of x from `from` to `to`: of each span its first,
// last, lowest and highest point, in x order, each once. A line of at most 4 * spans points is
// given back whole; points outside from..to go to the end spans.
std::vector<QPointF> m4(const std::vector<QPointF>& line, double from, double to, int spans = kChartSpans);

}  // namespace framework
