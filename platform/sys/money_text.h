// Amounts as the user reads them: whole yen with thousands separators.
#pragma once

#include <QString>
#include <cstdint>

namespace sys {

// An amount with thousands separators: 1234567 as "1,234,567", -1200 as "-1,200".
QString moneyText(std::int64_t value);

}  // namespace sys
