// The conversion of typed and read values into stored values, shared by the statement builder
// and the bound-value path of bulk reads so that both store exactly the same rows.
#include "framework/values.h"

#include "platform/sys/checked.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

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

// The value of text when it is a plain whole number: an optional minus and 1 to 18 digits,
// nothing else (no blanks, no plus); else nullopt.
std::optional<std::int64_t> plainWholeNumber(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == i || text.size() - i > 18) return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        v = v * 10 + (text[k] - '0');
    }
    return i == 1 ? -v : v;
}

// The first bytes of the valid UTF-8 text that hold at most len UTF-16 units, without
// splitting a character; len 0 keeps the whole text.
std::string_view cutUtf8(std::string_view text, int len) {
    // A character takes at least as many bytes as UTF-16 units.
    if (len <= 0 || text.size() <= static_cast<std::size_t>(len)) return text;
    std::size_t i = 0;
    int units = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const int u = bytes == 4 ? 2 : 1;
        if (units + u > len) break;
        units += u;
        i += bytes;
    }
    return text.substr(0, i);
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
    case kWholeSum: {  // a whole number within 64 bits
        if (text.isEmpty()) return {QStringLiteral("NULL"), db::Value::null()};
        const QString t = unblank(text);
        const qsizetype digits = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
        if (t.size() == digits || !std::all_of(t.begin() + digits, t.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; }))
            throw sys::msg::notWhole(text, column);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok) throw sys::msg::sumTooLarge(column);
        return {QString::number(v), db::Value::of(static_cast<std::int64_t>(v))};
    }
    case 2: {  // a text, cut and quoted
        if (text.isEmpty()) return {QStringLiteral("NULL"), db::Value::null()};
        const QString cut = cutText(text, len);
        return {quoteLiteral(cut), db::Value::of(cut)};
    }
    default:
        return {text, db::Value::of(text)};
    }
}

void bindConverted(db::Statement& st, int index, std::string_view text, int kind, int len, const QString& column) {
    switch (kind) {
    case 1:
    case 3:
    case kWholeSum:
        if (text.empty()) return st.bind(index, db::Value::null());
        if (const std::optional<std::int64_t> v = plainWholeNumber(text)) {
            if (kind != 3 || (*v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max()))
                return st.bind(index, db::Value::of(*v));
        }
        break;  // anything else is read as convertValue reads it
    case 2:
        if (text.empty()) return st.bind(index, db::Value::null());
        return st.bindText(index, cutUtf8(text, len));
    default:
        return st.bindText(index, text);
    }
    st.bind(index, convertValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kind, len, column).value);
}

}  // namespace framework
