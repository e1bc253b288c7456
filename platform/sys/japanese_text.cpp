// Whether bytes read as UTF-8 or as code page 932 look like Japanese text.
#include "platform/sys/japanese_text.h"

#include "platform/sys/utf8.h"

#include <cstddef>

namespace sys {

namespace {

// The characters of three or four UTF-8 bytes that Japanese text uses.
bool japaneseRange(char32_t c) {
    return (c >= 0x2000 && c <= 0x33FF)      // general punctuation, symbols, arrows, ①, box drawing,
                                             // CJK punctuation, kana, enclosed CJK, ㍉
           || (c >= 0x3400 && c <= 0x9FFF)   // CJK ideographs
           || (c >= 0xF900 && c <= 0xFAFF)   // CJK compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)   // CJK compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)   // full-width and half-width forms
           || c >= 0x10000;                  // CJK extensions beyond the first plane, and the rest
}

// The characters of two UTF-8 bytes that code page 932 holds.
bool cp932TwoByte(char32_t c) {
    switch (c) {
    case 0xA7: case 0xA8: case 0xB0: case 0xB1: case 0xB4: case 0xB6: case 0xD7: case 0xF7:
        return true;
    default:
        break;
    }
    return (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x3B1 && c <= 0x3C9) || c == 0x401 ||
           (c >= 0x410 && c <= 0x44F) || c == 0x451;
}

}  // namespace

bool plausibleUtf8Japanese(std::string_view utf8) {
    bool japanese = false;
    std::size_t i = 0;
    while (true) {
        i += utf8::asciiRun(utf8.substr(i));
        if (i >= utf8.size()) return japanese;
        const auto [c, n] = utf8::sequence(utf8.substr(i));
        if (n == 0) return false;
        if (japaneseRange(c)) japanese = true;
        else if (!cp932TwoByte(c)) return false;
        i += n;
    }
}

bool plausibleCp932Japanese(std::string_view bytes) {
    std::size_t common = 0;
    std::size_t rare = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x81 && b <= 0x9F) {
            ++common;
            ++i;
        } else if (b >= 0xE0 && b <= 0xFC) {
            ++rare;
            ++i;
        }
    }
    return rare * 4 <= common;
}

}  // namespace sys
