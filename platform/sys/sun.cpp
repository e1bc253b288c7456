// Sunrise and sunset over libnova: the rise/set search of the library, run from local midnight, with
// the times turned into local clock times by the C library.
#include "platform/sys/sun.h"

#include "platform/sys/errors.h"

#include <libnova/julian_day.h>
#include <libnova/precession.h>
#include <libnova/rise_set.h>
#include <libnova/solar.h>

#include <cmath>
#include <ctime>

namespace sys {

namespace {

constexpr double kUnixEpochJd = 2440587.5;  // the Julian day of 1970-01-01 00:00 UTC
constexpr int kDaySeconds = 86400;

// The sun's apparent place referred to the equinox of the date. The library's solar position is
// referred to the equinox of J2000; without carrying it to the date, rise and set drift by about
// 3 seconds a year away from 2000 (some 80 seconds in the 2020s).
void sunOfDate(double jd, ln_equ_posn* position) {
    ln_equ_posn j2000{};
    ln_get_solar_equ_coords(jd, &j2000);
    ln_get_equ_prec(&j2000, jd, position);
}

// Local midnight starting the date, as calendar time.
std::time_t localMidnight(Date date) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The library's rise, set and transit following jd (within about a day): 0, or 1 when the sun
// stays above the horizon, -1 when it stays below.
int riseSetAfter(double jd, double latitude, double longitude, ln_rst_time& rst) {
    ln_lnlat_posn observer{longitude, latitude};
    return ln_get_body_rst_horizon(jd, &observer, sunOfDate, LN_SOLAR_STANDART_HORIZON, &rst);
}

// The clock time of an event as seconds after local midnight, when it falls within [from, to).
std::optional<int> clockTimeWithin(double eventJd, std::time_t from, std::time_t to) {
    const auto t = static_cast<std::time_t>(std::llround((eventJd - kUnixEpochJd) * kDaySeconds));
    if (t < from || t >= to) return std::nullopt;
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

}  // namespace

std::optional<int> SunDay::daylight() const {
    if (polar == SunPolar::Day) return kDaySeconds;
    if (polar == SunPolar::Night) return 0;
    if (rise && set) return *set >= *rise ? *set - *rise : kDaySeconds - (*rise - *set);
    if (rise) return kDaySeconds - *rise;
    if (set) return *set;
    return std::nullopt;
}

SunDay sunDay(double latitude, double longitude, Date date) {
    if (!(latitude >= -90.0 && latitude <= 90.0))
        throw RangeError(QStringLiteral("緯度"), QStringLiteral("%1 は -90 から 90 の範囲にありません").arg(latitude),
                         QStringLiteral("北緯は正、南緯は負の度で入力してください"));
    if (!(longitude >= -180.0 && longitude <= 180.0))
        throw RangeError(QStringLiteral("経度"), QStringLiteral("%1 は -180 から 180 の範囲にありません").arg(longitude),
                         QStringLiteral("東経は正、西経は負の度で入力してください"));
    if (!date.ok())
        throw RangeError(QStringLiteral("日付"), QStringLiteral("%1 は日付ではありません").arg(formatDate(date)),
                         QStringLiteral("2022/10/11 のように年/月/日で入力してください"));

    const std::time_t from = localMidnight(date);
    const std::time_t to = localMidnight(addDays(date, 1));
    std::time_t start = from;
    const double jd = ln_get_julian_from_timet(&start);

    SunDay day;
    ln_rst_time rst{};
    const int rc = riseSetAfter(jd, latitude, longitude, rst);
    if (rc > 0) {
        day.polar = SunPolar::Day;
        return day;
    }
    if (rc < 0) {
        day.polar = SunPolar::Night;
        return day;
    }
    day.rise = clockTimeWithin(rst.rise, from, to);
    day.set = clockTimeWithin(rst.set, from, to);
    // The search from midnight may overshoot the date's end by a little; an event it placed after
    // the date can then lie just after midnight, where the search from the day before finds it.
    if (!day.rise || !day.set) {
        ln_rst_time before{};
        if (riseSetAfter(jd - 1.0, latitude, longitude, before) == 0) {
            if (!day.rise) day.rise = clockTimeWithin(before.rise, from, to);
            if (!day.set) day.set = clockTimeWithin(before.set, from, to);
        }
    }
    return day;
}

}  // namespace sys
