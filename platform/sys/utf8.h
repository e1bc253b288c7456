// UTF-8 bytes looked at without decoding them: ASCII runs, one well-formed sequence, whether a
// text is UTF-8 throughout, and the extent of an ill-formed sequence.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace sys::utf8 {

// True when every byte is 7-bit ASCII (the same in UTF-8, CP932 and Latin-1).
bool isAscii(std::string_view bytes);
// The length of the ill-formed UTF-8 sequence at in (inLeft bytes): its first byte and the
// continuation bytes that follow it, no more than its first byte announces; a stray byte alone.
std::size_t illFormedLength(const char* in, std::size_t inLeft);
// The length of the run of ASCII bytes at the start of bytes.
std::size_t asciiRun(std::string_view bytes);
// The code point of the well-formed UTF-8 sequence at the start of bytes and its length, or a
// length of 0 when the sequence is not one (stray or missing continuation byte, overlong form,
// surrogate, beyond U+10FFFF).
std::pair<char32_t, std::size_t> sequence(std::string_view bytes);

// Whether bytes are well-formed UTF-8, and whether they hold a character beyond ASCII.
struct Scan {
    bool valid = true;
    bool beyondAscii = false;
};
Scan scan(std::string_view bytes);

}  // namespace sys::utf8
