// The ticks of a chart's axes: dates on whole days, months or years chosen by the span, values on
// round steps with labels that differ from one another, amounts with thousands separators.
#pragma once

#include <QString>
#include <vector>

namespace ui {

struct Tick {
    double at;     // x as days from 1970/01/01, or the value
    QString text;  // the label
};

// Ticks for days from..to (days from 1970/01/01) on a plot `width` pixels wide: on every day or
// every 2 days (labels yyyy/MM/dd), Mondays, or month starts (yyyy/MM) every 1, 2, 3 or 6
// months, or year starts (yyyy) every 1, 2, 5, 10 ... years: the finest unit whose labels fit.
std::vector<Tick> dateTicks(double from, double to, int width);

// Ticks on a round step (1, 2 or 5 times a power of ten) covering lo..hi, at most maxTicks + 1;
// the labels carry the decimals the step needs (at least `decimals`), amounts (money) are whole
// numbers with thousands separators. The axis spans the first tick to the last.
std::vector<Tick> valueTicks(double lo, double hi, int maxTicks, int decimals, bool money);

}  // namespace ui
