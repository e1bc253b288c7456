// Tests of the checked 32-bit integers: reading text at the edges of the range and the three
// operations, with the messages that name the text or the operation.
#include "platform/sys/checked.h"
#include "platform/sys/errors.h"
#include "tests/platform/sys/expect_error.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::int32_t maxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t minInt = std::numeric_limits<std::int32_t>::min();

struct IntCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

const IntCase intCases[] = {
    {"0", 0},
    {"12", 12},
    {" 12 ", 12},
    {"   -7", -7},
    {"+5", 5},
    {"-5", -5},
    {"+0", 0},
    {"-0", 0},
    {"007", 7},
    {"2147483647", maxInt},
    {"-2147483648", minInt},
    {"+2147483647", maxInt},
    {"0000000000002147483647", maxInt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967296", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {" - ", std::nullopt},
    {"- 1", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"1 2", std::nullopt},
    {"1.5", std::nullopt},
    {"12a", std::nullopt},
    {"a12", std::nullopt},
    {"1e3", std::nullopt},
    {"0x10", std::nullopt},
    {"1,000", std::nullopt},
    {"\t12", std::nullopt},
    {"１２", std::nullopt},
    {"　12", std::nullopt},
};

TEST(Checked, TryToInt) {
    for (const IntCase& c : intCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sys::tryToInt(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(Checked, ToIntRaisesNamingTheText) {
    for (const IntCase& c : intCases) {
        QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        if (c.expected) {
            EXPECT_EQ(sys::toInt(text), *c.expected);
        } else {
            EXPECT_EQ(systest::messageOf<sys::ConversionError>([&] { sys::toInt(text); }),
                      QStringLiteral("'%1' is not a valid integer").arg(text));
        }
    }
    EXPECT_EQ(systest::messageOf<sys::ConversionError>([] { sys::toInt(QStringLiteral("12a")); }),
              QStringLiteral("'12a' is not a valid integer"));
    EXPECT_EQ(systest::messageOf<sys::Error>([] { sys::toInt(QStringLiteral("2147483648")); }),
              QStringLiteral("'2147483648' is not a valid integer"));
}

enum class Op { Add, Sub, Mul };

struct OpCase {
    Op op;
    std::int32_t a;
    std::int32_t b;
    std::optional<std::int32_t> expected;  // nullopt: overflow
    const char* message;
};

const OpCase opCases[] = {
    {Op::Add, 1, 2, 3, nullptr},
    {Op::Add, maxInt, 0, maxInt, nullptr},
    {Op::Add, maxInt, minInt, -1, nullptr},
    {Op::Add, maxInt - 1, 1, maxInt, nullptr},
    {Op::Add, minInt + 1, -1, minInt, nullptr},
    {Op::Add, maxInt, 1, std::nullopt, "Integer overflow: 2147483647 + 1"},
    {Op::Add, minInt, -1, std::nullopt, "Integer overflow: -2147483648 + -1"},
    {Op::Add, maxInt, maxInt, std::nullopt, "Integer overflow: 2147483647 + 2147483647"},
    {Op::Sub, 5, 7, -2, nullptr},
    {Op::Sub, minInt + 1, 1, minInt, nullptr},
    {Op::Sub, -1, minInt, maxInt, nullptr},
    {Op::Sub, minInt, 1, std::nullopt, "Integer overflow: -2147483648 - 1"},
    {Op::Sub, 0, minInt, std::nullopt, "Integer overflow: 0 - -2147483648"},
    {Op::Sub, maxInt, -1, std::nullopt, "Integer overflow: 2147483647 - -1"},
    {Op::Mul, 6, 7, 42, nullptr},
    {Op::Mul, 46340, 46340, 2147395600, nullptr},
    {Op::Mul, minInt, 1, minInt, nullptr},
    {Op::Mul, -1, maxInt, -maxInt, nullptr},
    {Op::Mul, 65536, -32768, minInt, nullptr},
    {Op::Mul, 0, minInt, 0, nullptr},
    {Op::Mul, 65536, 65536, std::nullopt, "Integer overflow: 65536 * 65536"},
    {Op::Mul, 46341, 46341, std::nullopt, "Integer overflow: 46341 * 46341"},
    {Op::Mul, minInt, -1, std::nullopt, "Integer overflow: -2147483648 * -1"},
    {Op::Mul, 65536, 32768, std::nullopt, "Integer overflow: 65536 * 32768"},
};

std::int32_t apply(const OpCase& c) {
    switch (c.op) {
    case Op::Add: return sys::add(c.a, c.b);
    case Op::Sub: return sys::sub(c.a, c.b);
    case Op::Mul: return sys::mul(c.a, c.b);
    }
    return 0;
}

TEST(Checked, OperationsAtTheEdges) {
    for (const OpCase& c : opCases) {
        SCOPED_TRACE(std::to_string(c.a) + " op" + std::to_string(int(c.op)) + " " + std::to_string(c.b));
        if (c.expected) {
            EXPECT_EQ(apply(c), *c.expected);
        } else {
            EXPECT_EQ(systest::messageOf<sys::OverflowError>([&] { apply(c); }), QString::fromUtf8(c.message));
        }
    }
}

}  // namespace
