// Checked signed 32-bit integers: reading them from text and the three operations, each raising
// an error that names the offending text.
#include "platform/sys/checked.h"

#include "platform/sys/messages.h"

#include <limits>

namespace sys {

namespace {

// Raises OverflowError for a result outside the 32-bit range.
[[noreturn]] void overflow() { throw msg::overflow(); }

enum class Read { Ok, NotNumber, OutOfRange };

// Reads text as tryToInt does, telling a text beyond the range from one that is no number.
Read readInt(const QString& text, std::int32_t& out) {
    qsizetype i = 0, end = text.size();
    while (i < end && text[i] == u' ') ++i;
    while (end > i && text[end - 1] == u' ') --end;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == end) return Read::NotNumber;
    // The magnitude may reach 2^31 for a negative number; beyond that the text is out of range.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    bool outOfRange = false;
    for (; i < end; ++i) {
        char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return Read::NotNumber;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit) {
            outOfRange = true;
            magnitude = limit + 1;
        }
    }
    if (outOfRange || (!negative && magnitude == limit)) return Read::OutOfRange;
    out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return Read::Ok;
}

}  // namespace

std::optional<std::int32_t> tryToInt(const QString& text) {
    std::int32_t v = 0;
    if (readInt(text, v) != Read::Ok) return std::nullopt;
    return v;
}

std::int32_t toInt(const QString& text, const QString& subject) {
    std::int32_t v = 0;
    switch (readInt(text, v)) {
    case Read::Ok: return v;
    case Read::OutOfRange: throw msg::tooLarge(subject);
    case Read::NotNumber: break;
    }
    throw msg::notWhole(text, subject);
}

std::int32_t add(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

std::int32_t sub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) overflow();
    return r;
}

std::int32_t mul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

}  // namespace sys
