// The conversion of typed and read values into stored values, shared by the statement builder
// and the bound-value path of bulk reads so that both store exactly the same rows.
#include "framework/values.h"

#include "platform/sys/checked.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"

namespace framework {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The text without blanks around it.
QString unblank(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    return text.mid(b, e - b);
}

// The bound value of a checked number text: an integer when it has no decimal part and fits in
// 64 bits, otherwise a real, as SQLite reads the same text as a literal.
db::Value numberValue(const QString& number) {
    if (!number.contains(QLatin1Char('.'))) {
        bool ok = false;
        qlonglong v = number.toLongLong(&ok);
        if (ok) return db::Value::of(static_cast<std::int64_t>(v));
    }
    return db::Value::ofReal(number.toDouble());
}

}  // namespace

bool isNumber(const QString& text) {
    const QString t = unblank(text);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    qsizetype digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (digits == 0) return false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        qsizetype decimals = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++decimals;
        if (decimals == 0) return false;
    }
    return i == t.size();
}

bool isWholeNumber(const QString& text) { return sys::tryToInt(text).has_value(); }

QString quoteLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString cutText(const QString& text, int len) {
    if (len <= 0 || text.size() <= len) return text;
    qsizetype n = len;
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

Converted convertValue(const QString& text, int kind, int len, const QString& column) {
    switch (kind) {
    case 1:  // a number of any kind
    case 3:  // a whole number within 32 bits
        if (text.isEmpty()) return {QStringLiteral("NULL"), db::Value::null()};
        // toInt tells digits beyond the 32-bit range from a text that is no number.
        if (kind == 3) return {text, db::Value::of(static_cast<std::int64_t>(sys::toInt(text, column)))};
        if (!isNumber(text)) throw sys::msg::notNumber(text, column);
        return {text, numberValue(unblank(text))};
    case 2: {  // a text, cut and quoted
        if (text.isEmpty()) return {QStringLiteral("NULL"), db::Value::null()};
        const QString cut = cutText(text, len);
        return {quoteLiteral(cut), db::Value::of(cut)};
    }
    default:
        return {text, db::Value::of(text)};
    }
}

}  // namespace framework
