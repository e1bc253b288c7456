// The texts of the conversion and overflow failures the user reads, in one place: each names the
// text that was refused, says why, and says what to type instead.
#pragma once

#include "platform/sys/errors.h"

#include <QString>

namespace sys::msg {

// "(-2147483648 から 2147483647)": the range of the whole numbers the programs store.
QString wholeRange();
// "abc は整数ではありません。半角の数字で入力してください"
ConversionError notWhole(const QString& text, const QString& subject = QString());
// A whole number typed beyond the 32-bit range: "値が大きすぎます (-2147483648 から 2147483647)。…"
ConversionError tooLarge(const QString& subject = QString());
// A whole number beyond the 64-bit range, in a column that holds sums:
// "値が大きすぎます (-9223372036854775808 から 9223372036854775807)。…"
ConversionError sumTooLarge(const QString& subject = QString());
// The same words for a sum, difference or product that leaves the range.
OverflowError overflow(const QString& subject = QString());
// "abc は数値ではありません。…" (a number that may have decimals).
ConversionError notNumber(const QString& text, const QString& subject = QString());
// "2022/13/01 は日付ではありません。…"
ConversionError notDate(const QString& text, const QString& subject = QString());
// "2022/13 は年月ではありません。…"
ConversionError notMonth(const QString& text, const QString& subject = QString());
// "abc は小数一桁の数値ではありません。…" (a temperature such as 21.0).
ConversionError notOneDecimal(const QString& text, const QString& subject = QString());

}  // namespace sys::msg
