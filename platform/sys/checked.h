// Checked signed 32-bit integers: text to number, add, subtract, multiply.
// Errors say in Japanese what was refused.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace sys {

// Reads an optional sign and decimal digits (blanks around are allowed) as a 32-bit integer;
// raises ConversionError naming the text when it is not one, or saying the range when it is
// beyond it. subject (a field's caption) leads the message when given.
std::int32_t toInt(const QString& text, const QString& subject = QString());
// Like toInt, without raising: nullopt when the text is not a 32-bit integer.
std::optional<std::int32_t> tryToInt(const QString& text);

// a + b, raising OverflowError outside the 32-bit range (its subject is set by who knows the field).
std::int32_t add(std::int32_t a, std::int32_t b);
// a - b, checked as add.
std::int32_t sub(std::int32_t a, std::int32_t b);
// a * b, checked as add.
std::int32_t mul(std::int32_t a, std::int32_t b);

}  // namespace sys
