// Tests of the checked 32-bit integers: reading text at the edges of the range and the three
// operations, with the messages that name the text or the operation.
#include "platform/sys/checked.h"
#include "platform/sys/errors.h"
#include "tests/platform/sys/expect_error.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks integer parsing and arithmetic from tables that pair an input with an optional result,
// where nullopt means the call must refuse. intCases drives both parsers: tryToInt returns the
// optional itself, while toInt returns the number or raises a ConversionError. opCases goes
// through apply(), which picks the operation, and an overflow must raise an OverflowError.
// messageOf turns a raised error into its text so that the wording can be compared.
constexpr std::int32_t maxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t minInt = std::numeric_limits<std::int32_t>::min();

struct IntCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

// Spaces around the number, one sign and leading zeros are accepted, so the length of a text says
// nothing about its size. Tabs, full-width digits and full-width spaces are refused. 4294967296 is
// 2^32, which would become 0 if it were cut to 32 bits instead of checked.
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

// Digits beyond the range are told as too large, anything else as no whole number.
TEST(Checked, ToIntRaisesNamingTheText) {
    // This pattern has the shape of an accepted number, so a refused text that matches it can only
    // be out of range. "2147483648" matches and is told as too large; "- 1" has a space after its
    // sign, does not match, and is told as no whole number.
    const QRegularExpression digits(QStringLiteral("^ *[-+]?[0-9]+ *$"));
    for (const IntCase& c : intCases) {
        QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        if (c.expected) {
            EXPECT_EQ(sys::toInt(text), *c.expected);
        } else if (digits.match(text).hasMatch()) {
            EXPECT_EQ(systest::messageOf<sys::ConversionError>([&] { sys::toInt(text); }),
                      QStringLiteral("値が大きすぎます (-2147483648 から 2147483647)。範囲内の値に直してください"));
        } else {
            // The message quotes the text untrimmed. Only a text of length zero is replaced by
            // (空欄); a single space is quoted as it is.
            EXPECT_EQ(systest::messageOf<sys::ConversionError>([&] { sys::toInt(text); }),
                      QStringLiteral("%1 は整数ではありません。半角の数字で入力してください")
                          .arg(text.isEmpty() ? QStringLiteral("(空欄)") : text));
        }
    }
    // The second argument names the input and is put before the message with a colon.
    EXPECT_EQ(systest::messageOf<sys::ConversionError>([] { sys::toInt(QStringLiteral("12a"), QStringLiteral("入金額")); }),
              QStringLiteral("入金額: 12a は整数ではありません。半角の数字で入力してください"));
    // The error is caught as sys::Error here, so handlers of that type must see it too.
    EXPECT_EQ(systest::messageOf<sys::Error>([] { sys::toInt(QStringLiteral("2147483648"), QStringLiteral("入金額")); }),
              QStringLiteral("入金額: 値が大きすぎます (-2147483648 から 2147483647)。範囲内の値に直してください"));
}

enum class Op { Add, Sub, Mul };

// message is read only when expected is nullopt, so the cases with a result leave it null.
struct OpCase {
    Op op;
    std::int32_t a;
    std::int32_t b;
    std::optional<std::int32_t> expected;  // nullopt: overflow
    const char* message;
};

// The pairs sit on either side of the limits. 46340 * 46340 = 2147395600 fits, while 46341 * 46341
// = 2147488281 passes 2147483647. 65536 * -32768 is exactly minInt, but 65536 * 32768 is one above
// maxInt. Negating minInt gives that same 2147483648, whether by 0 - minInt or by minInt * -1.
const OpCase opCases[] = {
    {Op::Add, 1, 2, 3, nullptr},
    {Op::Add, maxInt, 0, maxInt, nullptr},
    {Op::Add, maxInt, minInt, -1, nullptr},
    {Op::Add, maxInt - 1, 1, maxInt, nullptr},
    {Op::Add, minInt + 1, -1, minInt, nullptr},
    {Op::Add, maxInt, 1, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Add, minInt, -1, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Add, maxInt, maxInt, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Sub, 5, 7, -2, nullptr},
    {Op::Sub, minInt + 1, 1, minInt, nullptr},
    {Op::Sub, -1, minInt, maxInt, nullptr},
    {Op::Sub, minInt, 1, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Sub, 0, minInt, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Sub, maxInt, -1, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Mul, 6, 7, 42, nullptr},
    {Op::Mul, 46340, 46340, 2147395600, nullptr},
    {Op::Mul, minInt, 1, minInt, nullptr},
    {Op::Mul, -1, maxInt, -maxInt, nullptr},
    {Op::Mul, 65536, -32768, minInt, nullptr},
    {Op::Mul, 0, minInt, 0, nullptr},
    {Op::Mul, 65536, 65536, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Mul, 46341, 46341, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Mul, minInt, -1, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
    {Op::Mul, 65536, 32768, std::nullopt, "値が大きすぎます (-2147483648 から 2147483647)。計算の結果が範囲内に収まるよう値を直してください"},
};

std::int32_t apply(const OpCase& c) {
    switch (c.op) {
    case Op::Add: return sys::add(c.a, c.b);
    case Op::Sub: return sys::sub(c.a, c.b);
    case Op::Mul: return sys::mul(c.a, c.b);
    }
    // Reached only if op holds a value outside the enumerators.
    return 0;
}

TEST(Checked, OperationsAtTheEdges) {
    for (const OpCase& c : opCases) {
        // The operation appears as its enumerator's number, so maxInt + 1 is traced as "2147483647
        // op0 1".
        SCOPED_TRACE(std::to_string(c.a) + " op" + std::to_string(int(c.op)) + " " + std::to_string(c.b));
        if (c.expected) {
            EXPECT_EQ(apply(c), *c.expected);
        } else {
            EXPECT_EQ(systest::messageOf<sys::OverflowError>([&] { apply(c); }), QString::fromUtf8(c.message));
        }
    }
}

}  // namespace
