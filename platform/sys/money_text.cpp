// Amounts with thousands separators.
#include "platform/sys/money_text.h"

namespace sys {

QString moneyText(std::int64_t value) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the lowest 64-bit value is written too.
    std::uint64_t rest = negative ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    QString digits = QString::number(rest);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace sys
