// The weather tab's steppers as tables of cases: whole numbers, one-decimal numbers, weather words.
#include "sollux/sollux_form.h"

#include "platform/sys/errors.h"
#include "platform/ui/keys.h"

#include <gtest/gtest.h>

namespace {

constexpr int Up = ui::vk::Up;
constexpr int Down = ui::vk::Down;

TEST(SolluxSteppers, DecimalStep) {
    sollux::TSolluxF f;
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"", "00.1", "-00.1"},        {"21.0", "21.1", "20.9"},     {"09.9", "10.0", "09.8"},
        {"5.5", "05.6", "05.4"},      {"12.34", "12.4", "12.2"},    {"-00.1", "00.0", "-00.2"},
        {"-09.9", "-09.8", "-10.0"},  {"-10.0", "-09.9", "-10.1"},  {"-0.5", "-00.4", "-00.6"},
        {"100.0", "100.1", "99.9"},
    };
    for (const auto& [in, up, down] : cases) {
        QString a = in, b = in;
        f.ucNmB(a, Up);
        f.ucNmB(b, Down);
        EXPECT_EQ(a, up) << in.toStdString();
        EXPECT_EQ(b, down) << in.toStdString();
    }
    for (const char* bad : {"21", "21.", ".5", "a.5", "2.x"}) {
        QString t = QString::fromUtf8(bad);
        EXPECT_THROW(f.ucNmB(t, Up), sys::ConversionError) << bad;
        EXPECT_EQ(t, QString::fromUtf8(bad));
    }
}

TEST(SolluxSteppers, WholeNumberStep) {
    sollux::TSolluxF f;
    const std::vector<std::tuple<QString, int, QString>> cases = {
        {"", Up, "1"}, {"", Down, "-1"}, {"59", Up, "60"}, {"05", Up, "6"}, {"0", Down, "-1"},
        {"-2147483647", Down, "-2147483648"},
    };
    for (const auto& [in, key, out] : cases) {
        QString t = in;
        f.ucNm(t, key);
        EXPECT_EQ(t, out) << in.toStdString();
    }
    QString over = QStringLiteral("2147483647");
    EXPECT_THROW(f.ucNm(over, Up), sys::OverflowError);
    EXPECT_EQ(over, QStringLiteral("2147483647"));
    QString text = QStringLiteral("1.5");
    EXPECT_THROW(f.ucNm(text, Up), sys::ConversionError);
}

TEST(SolluxSteppers, WeatherCycle) {
    sollux::TSolluxF f;
    for (int key : {Up, Down}) {
        QString t;
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            f.ucDtn(t, key);
            seen << t;
        }
        EXPECT_EQ(seen, (QStringList{"晴", "曇", "雨", "晴"}));
    }
    QString other = QStringLiteral("雪");
    f.ucDtn(other, Up);
    EXPECT_EQ(other, QStringLiteral("晴"));
}

}  // namespace
