// UTF-8 bytes looked at without decoding them.
#include "platform/sys/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sys::utf8 {

// Walks UTF-8 text as raw bytes and reports where it stops being ASCII or well-formed. scan
// alternates asciiRun with sequence: the first skips plain stretches quickly, the second checks
// one multi-byte character and tells how far to advance. Nothing is kept between calls.
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads in[0] unconditionally, so inLeft must be at least 1. E3 81 41 gives 2: E3 announces three
// bytes, but 41 is no continuation byte.
std::size_t illFormedLength(const char* in, std::size_t inLeft) {
    const auto lead = static_cast<unsigned char>(in[0]);
    const std::size_t announced = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < announced && n < inLeft && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) ++n;
    return n;
}

std::size_t asciiRun(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        // The mask tests the top bit of all eight bytes at once, so byte order does not matter;
        // the loop below then finds the exact byte.
        if (word & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

std::pair<char32_t, std::size_t> sequence(std::string_view bytes) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    std::size_t n;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07, least = 0x10000;
    else return {0, 0};
    if (bytes.size() < n) return {0, 0};
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // least refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, n};
}

Scan scan(std::string_view bytes) {
    Scan result;
    std::size_t i = 0;
    while (true) {
        i += asciiRun(bytes.substr(i));
        if (i == bytes.size()) return result;
        const std::size_t n = sequence(bytes.substr(i)).second;
        if (n == 0) {
            result.valid = false;
            return result;
        }
        result.beyondAscii = true;
        i += n;
    }
}

}  // namespace sys::utf8
