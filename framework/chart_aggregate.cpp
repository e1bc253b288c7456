// The M4 aggregation of a chart line: one pass that keeps the first, last, lowest and highest
// point of each span.
#include "framework/chart_aggregate.h"

#include <algorithm>
#include <cmath>

namespace framework {

std::vector<QPointF> m4(const std::vector<QPointF>& line, double from, double to, int spans) {
    spans = std::max(1, spans);
    if (line.size() <= std::size_t(spans) * 4) return line;
    const double width = std::max(to - from, 1e-9);
    auto spanOf = [&](double x) { return std::clamp(int(std::floor((x - from) / width * spans)), 0, spans - 1); };
    std::vector<QPointF> out;
    std::size_t begin = 0;
    while (begin < line.size()) {
        const int span = spanOf(line[begin].x());
        std::size_t end = begin + 1, low = begin, high = begin;
        for (; end < line.size() && spanOf(line[end].x()) == span; ++end) {
            if (line[end].y() < line[low].y()) low = end;
            if (line[end].y() > line[high].y()) high = end;
        }
        std::size_t kept[] = {begin, low, high, end - 1};
        std::sort(std::begin(kept), std::end(kept));
        for (std::size_t i = 0; i < 4; ++i)
            if (i == 0 || kept[i] != kept[i - 1]) out.push_back(line[kept[i]]);
        begin = end;
    }
    return out;
}

}  // namespace framework
