// Amounts as a finance program shows them: whole numbers grouped by thousands ("-1,234,567"),
// while what is stored, written or copied stays the plain number.
#pragma once

#include <QString>
#include <cstdint>

namespace sys {

// text with a comma between each group of three digits when it is a whole number (an optional
// "-" and decimal digits only); any other text (empty, a decimal, a word) comes back unchanged.
QString groupedThousands(const QString& text);
// An amount with thousands separators: 1234567 as "1,234,567", -1200 as "-1,200".
QString moneyText(std::int64_t value);

}  // namespace sys
