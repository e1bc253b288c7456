// Grouping the digits of a whole number by thousands for display.
#include "platform/sys/money_format.h"

namespace sys {

QString groupedThousands(const QString& text) {
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - start;
    if (digits <= 0) return text;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return text;
    QString out = text.left(start);
    out.reserve(text.size() + digits / 3);
    for (qsizetype i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out += QLatin1Char(',');
        out += text[start + i];
    }
    return out;
}

QString moneyText(std::int64_t value) { return groupedThousands(QString::number(value)); }

}  // namespace sys
