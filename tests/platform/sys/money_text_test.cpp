// Amounts with thousands separators, over the signs and the group boundaries.
#include "platform/sys/money_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks that sys::moneyText puts commas between groups of three digits counted from the right,
// without counting the minus sign as a digit.
TEST(MoneyText, GroupsOfThreeDigits) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // -999 has four characters but gets no comma. The minimum has no positive counterpart in 64
    // bits, so negating it before grouping would overflow.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {-1000, "-1,000"},
                          {-999, "-999"},
                          {123456, "123,456"},
                          {1234567, "1,234,567"},
                          {2147483647, "2,147,483,647"},
                          {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) EXPECT_EQ(sys::moneyText(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace
