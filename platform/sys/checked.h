// Checked signed 32-bit integers: text to number, add, subtract, multiply.
// Errors name the text or the operation.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace sys {

// Reads an optional sign and decimal digits (blanks around are allowed) as a 32-bit integer;
// raises ConversionError naming the text when it is not one, or out of range.
std::int32_t toInt(const QString& text);
// Like toInt, without raising: nullopt when the text is not a 32-bit integer.
std::optional<std::int32_t> tryToInt(const QString& text);

// a + b, raising OverflowError (naming the operation and operands) outside the 32-bit range.
std::int32_t add(std::int32_t a, std::int32_t b);
// a - b, checked as add.
std::int32_t sub(std::int32_t a, std::int32_t b);
// a * b, checked as add.
std::int32_t mul(std::int32_t a, std::int32_t b);

}  // namespace sys
