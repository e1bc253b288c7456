// Code page 932 text converted to and from QString or UTF-8 with the characters of glibc iconv
// "CP932", at table speed.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Conversion between QString or UTF-8 and code page 932 bytes (glibc "CP932": 0x8160 is U+FF5E,
// NEC and IBM extensions such as ① included). Each character is asked of iconv once and then
// taken from a table, so long texts convert at table speed with iconv's characters exactly.
class Cp932 {
public:
    Cp932();
    ~Cp932();
    Cp932(const Cp932&) = delete;
    Cp932& operator=(const Cp932&) = delete;

    // The text of bytes, or nullopt when they hold a sequence invalid in code page 932.
    std::optional<QString> decode(std::string_view bytes);
    // Appends the UTF-8 of bytes to out; false (out then holds a part) when they hold a sequence
    // invalid in code page 932.
    bool decodeUtf8(std::string_view bytes, std::string& out);
    // Appends the bytes of text to out; a character that code page 932 cannot hold is written
    // as '?' and the result is false.
    bool encode(const QString& text, std::string& out);
    // The same for text given as UTF-8 bytes (valid UTF-8).
    bool encodeUtf8(std::string_view utf8, std::string& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};


}  // namespace sys
