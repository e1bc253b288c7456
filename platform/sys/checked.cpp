// Checked signed 32-bit integers: reading them from text and the three operations, each raising
// an error that names the offending text or operation.
#include "platform/sys/checked.h"

#include "platform/sys/errors.h"

#include <limits>

namespace sys {

namespace {

// Raises OverflowError for "a op b".
[[noreturn]] void overflow(std::int32_t a, char op, std::int32_t b) {
    throw OverflowError(QStringLiteral("Integer overflow: %1 %2 %3").arg(a).arg(QLatin1Char(op)).arg(b));
}

}  // namespace

std::optional<std::int32_t> tryToInt(const QString& text) {
    qsizetype i = 0, end = text.size();
    while (i < end && text[i] == u' ') ++i;
    while (end > i && text[end - 1] == u' ') --end;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == end) return std::nullopt;
    // The magnitude may reach 2^31 for a negative number; beyond that the text is out of range.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    bool outOfRange = false;
    for (; i < end; ++i) {
        char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit) {
            outOfRange = true;
            magnitude = limit + 1;
        }
    }
    if (outOfRange || (!negative && magnitude == limit)) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t toInt(const QString& text) {
    if (std::optional<std::int32_t> v = tryToInt(text)) return *v;
    throw ConversionError(QStringLiteral("'%1' is not a valid integer").arg(text));
}

std::int32_t add(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) overflow(a, '+', b);
    return r;
}

std::int32_t sub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) overflow(a, '-', b);
    return r;
}

std::int32_t mul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflow(a, '*', b);
    return r;
}

}  // namespace sys
