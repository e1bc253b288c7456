// Whether bytes read as UTF-8 or as code page 932 look like Japanese text: what decides the
// encoding of a text file that carries no byte-order mark.
#pragma once

#include <string_view>

namespace sys {

// True when the valid UTF-8 bytes hold at least one character of the ranges Japanese text uses
// (CJK ideographs, kana, CJK and general punctuation and symbols, full- and half-width forms, the
// supplementary planes) and every other character beyond ASCII is one code page 932 holds
// (° × ÷ § ¶ ± ¨ ´, Greek, Cyrillic). Half-width katakana written in code page 932 that happen to
// be valid UTF-8 read as Latin, Greek or Arabic letters and fail this.
bool plausibleUtf8Japanese(std::string_view utf8);

// True when the bytes, read as code page 932, look like Japanese text: its two-byte characters
// outside the first rows (JIS level 2 kanji, the vendor extensions, the user-defined area: lead
// bytes 0xE0 and above) are at most a quarter of those inside them (symbols, kana, level 1
// kanji). UTF-8 Japanese read as code page 932 turns nearly every character into a level 2
// kanji. Whether each sequence is valid is not looked at here.
bool plausibleCp932Japanese(std::string_view bytes);

}  // namespace sys
