// The ticks of a chart's axes: the date unit chosen by how many labels fit, the round value step.
#include "platform/ui/chart_ticks.h"

#include "platform/sys/money_format.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Turns an axis range into labelled tick positions. Dates are handled as day counts from this
// epoch: dateTicks tries steps from days through months to years until the labels fit the width,
// and keeps its ticks inside the range. valueTicks rounds its step up to 1, 2 or 5 times a power
// of ten, and its outer ticks may lie beyond the range.
const QDate kEpoch(1970, 1, 1);

double dayOf(const QDate& d) { return double(kEpoch.daysTo(d)); }

// The pixels a label of n characters takes, with room between labels.
int labelWidth(int chars) { return chars * 7 + 24; }

}  // namespace

std::vector<Tick> dateTicks(double from, double to, int width) {
    const QDate first = kEpoch.addDays(qint64(std::ceil(from)));
    const QDate last = kEpoch.addDays(qint64(std::floor(to)));
    std::vector<Tick> out;
    if (first > last) return out;
    const qint64 days = first.daysTo(last) + 1;
    // Days: every day, every other day, Mondays, every other Monday.
    for (const int step : {1, 2, 7, 14}) {
        // The quotient, rounded up, is the most ticks this step can place. For 30 days in 500
        // pixels 5 labels fit: steps 1 and 2 need 30 and 15, while 7 needs 5 and is taken.
        if ((days + step - 1) / step > std::max(1, width / labelWidth(10))) continue;
        QDate d = first;
        if (step >= 7)
            while (d.dayOfWeek() != 1 || (step == 14 && (kEpoch.daysTo(d) / 7) % 2 != 0)) d = d.addDays(1);
        else
            while (kEpoch.daysTo(d) % step != 0) d = d.addDays(1);
        for (; d <= last; d = d.addDays(step)) out.push_back({dayOf(d), d.toString(QStringLiteral("yyyy/MM/dd"))});
        // A step can fit yet hit no date, as Tuesday to Saturday holds no Monday; the next coarser
        // step is then tried.
        if (!out.empty()) return out;
    }
    // Months, then years.
    const int months = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    for (const int step : {1, 2, 3, 6}) {
        if ((months + step - 1) / step > std::max(1, width / labelWidth(7))) continue;
        QDate d(first.year(), first.month(), 1);
        if (d < first) d = d.addMonths(1);
        while ((d.month() - 1) % step != 0) d = d.addMonths(1);
        for (; d <= last; d = d.addMonths(step)) out.push_back({dayOf(d), d.toString(QStringLiteral("yyyy/MM"))});
        if (!out.empty()) return out;
    }
    const int years = last.year() - first.year() + 1;
    for (int scale = 1;; scale *= 10)
        for (const int m : {1, 2, 5}) {
            const int step = m * scale;
            // From 10000 on the step is taken whatever the width, which bounds the loop.
            if ((years + step - 1) / step > std::max(1, width / labelWidth(4)) && step < 10000) continue;
            int y = first.year() + (QDate(first.year(), 1, 1) < first ? 1 : 0);
            // Rounds up to a multiple of step: 2021 with step 5 becomes 2025, 2020 stays.
            y += ((step - y % step) % step);
            for (; y <= last.year(); y += step) out.push_back({dayOf(QDate(y, 1, 1)), QString::number(y)});
            return out;
        }
}

std::vector<Tick> valueTicks(double lo, double hi, int maxTicks, int decimals, bool money) {
    // Negated so that a NaN bound also falls back to 0 to 1.
    if (!(lo <= hi)) lo = 0, hi = 1;
    if (hi - lo < (money ? 1.0 : 1e-9)) {
        lo -= money ? 1 : 0.5;
        hi += money ? 1 : 0.5;
    }
    maxTicks = std::max(1, maxTicks);
    const double raw = (hi - lo) / maxTicks;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            // For 0 to 730 with maxTicks 5, raw is 146 and power 100, so step is 200 and the ticks
            // run from 0 to 800.
            step = m * power;
            break;
        }
    if (money) step = std::max(step, 1.0);
    // The decimals the step needs, so that no two labels read the same.
    const int needed = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    const int places = money ? 0 : std::max(decimals, needed);
    const QLocale c = QLocale::c();
    std::vector<Tick> out;
    // The small offset absorbs rounding: 0.3 / 0.1 comes out just under 3 and would otherwise add
    // a tick at 0.2.
    const double start = std::floor(lo / step + 1e-9);
    const double stop = std::ceil(hi / step - 1e-9);
    for (double k = start; k <= stop; ++k) {
        double v = k * step;
        if (std::abs(v) < step * 1e-9) v = 0;
        out.push_back({v, money ? sys::moneyText(std::llround(v)) : c.toString(v, 'f', places)});
    }
    return out;
}

}  // namespace ui
