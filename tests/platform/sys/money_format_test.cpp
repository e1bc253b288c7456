// Tests of the grouping of amounts by thousands: whole numbers at every group boundary and the
// range's ends, and texts that are no whole number left as they are.
#include "platform/sys/money_format.h"

#include <gtest/gtest.h>

namespace {

struct GroupCase {
    const char* text;
    const char* shown;
};

const GroupCase groupCases[] = {
    {"0", "0"},
    {"12", "12"},
    {"999", "999"},
    {"1000", "1,000"},
    {"-1000", "-1,000"},
    {"-999", "-999"},
    {"123456", "123,456"},
    {"1234567", "1,234,567"},
    {"-1234557", "-1,234,557"},
    {"2147483647", "2,147,483,647"},
    {"-2147483648", "-2,147,483,648"},
    {"-9223372036854775808", "-9,223,372,036,854,775,808"},
    {"0012345", "0,012,345"},
    // not whole numbers: shown as they are
    {"", ""},
    {"-", "-"},
    {"+1000", "+1000"},
    {" 1000", " 1000"},
    {"1234.5", "1234.5"},
    {"1,234", "1,234"},
    {"残高", "残高"},
    {"１２３４", "１２３４"},
};

TEST(MoneyFormat, GroupsWholeNumbersByThousands) {
    for (const GroupCase& c : groupCases) {
        EXPECT_EQ(sys::groupedThousands(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
    }
}

}  // namespace
