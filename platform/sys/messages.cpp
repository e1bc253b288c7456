// The texts of the conversion and overflow failures the user reads.
#include "platform/sys/messages.h"

namespace sys::msg {

namespace {

const QString kTypeDigits = QStringLiteral("半角の数字で入力してください");

// The refused text as the message shows it; an empty one reads as a blank field.
QString shown(const QString& text) { return text.isEmpty() ? QStringLiteral("(空欄)") : text; }

}  // namespace

QString wholeRange() { return QStringLiteral("(-2147483648 から 2147483647)"); }

ConversionError notWhole(const QString& text, const QString& subject) {
    return ConversionError(subject, QStringLiteral("%1 は整数ではありません").arg(shown(text)), kTypeDigits);
}

ConversionError tooLarge(const QString& subject) {
    return ConversionError(subject, QStringLiteral("値が大きすぎます ") + wholeRange(),
                           QStringLiteral("範囲内の値に直してください"));
}

ConversionError sumTooLarge(const QString& subject) {
    return ConversionError(subject, QStringLiteral("値が大きすぎます (-9223372036854775808 から 9223372036854775807)"),
                           QStringLiteral("範囲内の値に直してください"));
}

OverflowError overflow(const QString& subject) {
    return OverflowError(subject, QStringLiteral("値が大きすぎます ") + wholeRange(),
                         QStringLiteral("計算の結果が範囲内に収まるよう値を直してください"));
}

ConversionError notNumber(const QString& text, const QString& subject) {
    return ConversionError(subject, QStringLiteral("%1 は数値ではありません").arg(shown(text)), kTypeDigits);
}

ConversionError notDate(const QString& text, const QString& subject) {
    return ConversionError(subject, QStringLiteral("%1 は日付ではありません").arg(shown(text)),
                           QStringLiteral("2022/10/11 のように年/月/日で入力してください"));
}

ConversionError notMonth(const QString& text, const QString& subject) {
    return ConversionError(subject, QStringLiteral("%1 は年月ではありません").arg(shown(text)),
                           QStringLiteral("2022/10 のように年/月で入力してください"));
}

ConversionError notOneDecimal(const QString& text, const QString& subject) {
    return ConversionError(subject, QStringLiteral("%1 は小数一桁の数値ではありません").arg(shown(text)),
                           QStringLiteral("21.0 のように入力してください"));
}

}  // namespace sys::msg
