// Tests of sunrise and sunset for a place and a local date against published almanac values, with
// the time zone fixed by TZ for the test so the results do not depend on the machine's zone.
#include "tests/support/zone_override.h"
#include "platform/sys/sun.h"
#include "platform/sys/errors.h"
#include "tests/platform/sys/expect_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

using namespace std::chrono;

using testsupport::ZoneOverride;

namespace {

sys::Date ymd(int y, unsigned m, unsigned d) { return sys::Date{year{y}, month{m}, day{d}}; }

constexpr int hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// POSIX zone rules, which need no zone files: Japan, and a fixed UT+1 as the almanac tables use.
constexpr const char* kJapan = "JST-9";
constexpr const char* kUtPlus1 = "ALM-1";
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

struct SunCase {
    const char* name;
    const char* zone;
    double latitude, longitude;
    sys::Date date;
    sys::SunPolar polar;
    std::optional<int> rise, set;  // published local times
    int tolerance;                 // seconds: 60 against values to the second, 90 against rounded minutes
};

const SunCase sunCases[] = {
    // Values to the second (UTC+9).
    {"Tokyo at the June solstice", kJapan, 35.68123, 139.76712, ymd(2023, 6, 21), sys::SunPolar::None,
     hms(4, 25, 19), hms(18, 59, 55), 60},
    {"Naha in September", kJapan, 26.2125, 127.68111, ymd(2024, 9, 1), sys::SunPolar::None, hms(6, 9, 15),
     hms(18, 48, 48), 60},
    // Almanac values to the minute for Tromsø (N69.5, E19.0, UT+1). Near 70° the times move by several
    // minutes a day in spring, so the events of a neighbouring date fall outside the tolerance.
    {"Tromsø in early April", kUtPlus1, 69.5, 19.0, ymd(2014, 4, 1), sys::SunPolar::None, hms(4, 50, 0),
     hms(18, 49, 0), 90},
    {"Tromsø at the end of April", kUtPlus1, 69.5, 19.0, ymd(2014, 4, 30), sys::SunPolar::None, hms(2, 29, 0),
     hms(20, 58, 0), 90},
    {"Tromsø on the last day with a sunset", kUtPlus1, 69.5, 19.0, ymd(2014, 5, 17), sys::SunPolar::None,
     hms(0, 29, 0), hms(23, 6, 0), 90},
    {"Tromsø up from 18 May to 25 July", kUtPlus1, 69.5, 19.0, ymd(2014, 5, 19), sys::SunPolar::Day,
     std::nullopt, std::nullopt, 0},
    // Polar day and night, north and south.
    {"Tromsø at midsummer", kCentralEurope, 69.6492, 18.9553, ymd(2023, 6, 21), sys::SunPolar::Day,
     std::nullopt, std::nullopt, 0},
    {"Tromsø at midwinter", kCentralEurope, 69.6492, 18.9553, ymd(2023, 12, 21), sys::SunPolar::Night,
     std::nullopt, std::nullopt, 0},
    {"McMurdo in December", kJapan, -77.85, 166.67, ymd(2023, 12, 21), sys::SunPolar::Day, std::nullopt,
     std::nullopt, 0},
    {"McMurdo in June", kJapan, -77.85, 166.67, ymd(2023, 6, 21), sys::SunPolar::Night, std::nullopt,
     std::nullopt, 0},
};

std::string clock(const std::optional<int>& s) {
    if (!s) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", *s / 3600, *s / 60 % 60, *s % 60);
    return buf;
}

TEST(SunTimes, MatchThePublishedTimes) {
    for (const SunCase& c : sunCases) {
        SCOPED_TRACE(c.name);
        ZoneOverride zone(c.zone);
        const sys::SunDay day = sys::sunDay(c.latitude, c.longitude, c.date);
        EXPECT_EQ(day.polar, c.polar);
        for (auto [what, got, want] : {std::tuple{"sunrise", day.rise, c.rise}, std::tuple{"sunset", day.set, c.set}}) {
            EXPECT_EQ(got.has_value(), want.has_value()) << what << " " << clock(got) << " expected " << clock(want);
            if (got && want) {
                EXPECT_NEAR(*got, *want, c.tolerance) << what << " " << clock(got) << " expected " << clock(want);
            }
        }
    }
}

TEST(SunZone, TimesFollowTheLocalZoneAndItsSummerTime) {
    // The same instant read on three clocks: Tokyo's sunrise is 19:25 UT the day before.
    const double lat = 35.68123, lng = 139.76712;
    const int tokyoRise = hms(4, 25, 19), tokyoSet = hms(18, 59, 55);
    {
        ZoneOverride zone("UTC0");
        const sys::SunDay day = sys::sunDay(lat, lng, ymd(2023, 6, 21));
        // 00:00 to 24:00 UT of the 21st holds the sunset of the 21st (09:59 UT) and the sunrise of the
        // 22nd (19:25 UT), which is some 20 seconds later than that of the 21st.
        ASSERT_TRUE(day.rise && day.set);
        EXPECT_NEAR(*day.rise, tokyoRise - 9 * 3600 + 24 * 3600, 60) << clock(day.rise);
        EXPECT_NEAR(*day.set, tokyoSet - 9 * 3600, 60) << clock(day.set);
    }
    {
        // Summer time moves both clock times an hour later than standard time would.
        ZoneOverride zone("XST-8XDT,M3.2.0,M11.1.0");
        const sys::SunDay day = sys::sunDay(lat, lng, ymd(2023, 6, 21));
        ASSERT_TRUE(day.rise && day.set);
        EXPECT_NEAR(*day.rise, tokyoRise, 60) << clock(day.rise);
        EXPECT_NEAR(*day.set, tokyoSet, 60) << clock(day.set);
    }
}

struct DaylightCase {
    const char* name;
    sys::SunDay day;
    std::optional<int> daylight;
};

const DaylightCase daylightCases[] = {
    {"rise then set", {sys::SunPolar::None, hms(4, 25, 19), hms(18, 59, 55)}, hms(14, 34, 36)},
    {"set just after midnight, rise soon after", {sys::SunPolar::None, hms(0, 40, 0), hms(0, 33, 0)},
     86400 - 7 * 60},
    {"rise only: up until midnight", {sys::SunPolar::None, hms(0, 13, 0), std::nullopt}, 86400 - 13 * 60},
    {"set only: up since midnight", {sys::SunPolar::None, std::nullopt, hms(23, 20, 0)}, hms(23, 20, 0)},
    {"polar day", {sys::SunPolar::Day, std::nullopt, std::nullopt}, 86400},
    {"polar night", {sys::SunPolar::Night, std::nullopt, std::nullopt}, 0},
    {"neither event", {sys::SunPolar::None, std::nullopt, std::nullopt}, std::nullopt},
};

TEST(SunDaylight, IsTheTimeOfTheDateWithTheSunUp) {
    for (const DaylightCase& c : daylightCases) EXPECT_EQ(c.day.daylight(), c.daylight) << c.name;
}

TEST(SunRange, RejectsPlacesOffTheGlobeNamingTheValue) {
    struct Case {
        double latitude, longitude;
        const char* message;
    };
    const Case cases[] = {
        {90.5, 0, "緯度: 90.5 は -90 から 90 の範囲にありません。北緯は正、南緯は負の度で入力してください"},
        {-91, 0, "緯度: -91 は -90 から 90 の範囲にありません。北緯は正、南緯は負の度で入力してください"},
        {std::nan(""), 0, "緯度: nan は -90 から 90 の範囲にありません。北緯は正、南緯は負の度で入力してください"},
        {35, 180.25, "経度: 180.25 は -180 から 180 の範囲にありません。東経は正、西経は負の度で入力してください"},
        {35, -200, "経度: -200 は -180 から 180 の範囲にありません。東経は正、西経は負の度で入力してください"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systest::messageOf<sys::RangeError>([&] { sys::sunDay(c.latitude, c.longitude, ymd(2023, 6, 21)); }),
                  QString::fromUtf8(c.message));
    ZoneOverride zone(kJapan);
    EXPECT_NO_THROW(sys::sunDay(90, 180, ymd(2023, 6, 21)));
    EXPECT_NO_THROW(sys::sunDay(-90, -180, ymd(2023, 6, 21)));
}

}  // namespace
