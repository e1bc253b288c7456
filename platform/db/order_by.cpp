// Splitting the ORDER BY clause off a SELECT: a small scan over the statement's text that skips
// literals, quoted names, comments and parentheses, and keeps the words of the top level.
#include "platform/db/order_by.h"

#include <QStringList>

namespace db {

namespace {

// A word of the statement outside parentheses, literals and comments, upper-cased.
struct TopWord {
    // Upper-cased for keyword tests only. Positions come from begin and end, half-open offsets
    // into the original text, because upper-casing can change a word's length.
    QString upper;
    qsizetype begin = 0;
    qsizetype end = 0;
};

}  // namespace

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Scans once, recording top-level words and commas by offset, then cuts the text at those offsets.
// Text that can't be split with certainty gives nullopt, never a partial result.
std::optional<OrderedSelect> splitOrder(const QString& sql) {
    std::vector<TopWord> words;
    std::vector<qsizetype> commas;
    qsizetype lastComment = -1;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled quote stands for the quote character itself, so 'it''s' is one
                    // literal. Brackets have no such escape and end at the first ].
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (i >= n) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            lastComment = i;
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            lastComment = i;
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) return std::nullopt;
            i = close + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char(';')) {
            // The end of the statement, or a second one: the terms would take it in.
            return std::nullopt;
        } else if (c == QLatin1Char(',') && depth == 0) {
            commas.push_back(i++);
        } else if (isWordChar(c)) {
            const qsizetype begin = i;
            while (i < n && isWordChar(sql[i])) ++i;
            // Words in parentheses are consumed but not kept, so the ORDER BY of a subquery or an
            // OVER (...) can't be mistaken for the statement's own.
            if (depth == 0) words.push_back(TopWord{sql.mid(begin, i - begin).toUpper(), begin, i});
        } else {
            ++i;
        }
    }
    // A statement that opens with WITH is turned down here too, since its first word isn't SELECT.
    if (depth != 0 || words.empty() || words.front().upper != QLatin1String("SELECT")) return std::nullopt;
    // Matched against bare top-level words, so an unquoted column named offset also refuses the
    // statement, while a LIMIT inside a subquery doesn't.
    static const QStringList refused = {QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                        QStringLiteral("GROUP"),  QStringLiteral("DISTINCT"),  QStringLiteral("WINDOW"),
                                        QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),    QStringLiteral("NULLS"),
                                        QStringLiteral("VALUES")};
    std::optional<std::size_t> order;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (refused.contains(words[w].upper)) return std::nullopt;
        if (words[w].upper == QLatin1String("ORDER") && w + 1 < words.size() && words[w + 1].upper == QLatin1String("BY"))
            order = w;
    }
    if (!order) return std::nullopt;
    const qsizetype termsBegin = words[*order + 1].end;
    // A comment among the terms would end up inside a term's text. Checking the last comment is
    // enough, as earlier ones matter only if it also lies there.
    if (lastComment >= termsBegin) return std::nullopt;

    OrderedSelect out;
    out.head = sql.left(words[*order].begin);
    // DISTINCT is already refused, so ALL is the only keyword skipped before the result columns.
    out.listBegin = words.size() > 1 && words[1].upper == QLatin1String("ALL") ? words[1].end : words[0].end;
    std::vector<qsizetype> bounds{termsBegin};
    for (qsizetype comma : commas)
        if (comma > termsBegin) bounds.push_back(comma + 1);
    // One past the end, as if a comma stood there, so the last term is cut like the others.
    // "SELECT a FROM t ORDER BY b DESC, c" has n = 34 and bounds 24, 32, 35, giving the ranges 24
    // to 31 and 32 to 34.
    bounds.push_back(n + 1);
    for (std::size_t t = 0; t + 1 < bounds.size(); ++t) {
        const qsizetype begin = bounds[t];
        const qsizetype end = bounds[t + 1] - 1;  // the comma, or the end of the text
        QString term = sql.mid(begin, end - begin).trimmed();
        bool desc = false;
        for (const TopWord& w : words) {
            if (w.begin < begin || w.end > end) continue;
            // Only a direction word with nothing but blanks after it counts: "b DESC" becomes b
            // with desc true. Without one the term is ascending.
            if (sql.mid(w.end, end - w.end).trimmed().isEmpty() &&
                (w.upper == QLatin1String("ASC") || w.upper == QLatin1String("DESC"))) {
                desc = w.upper == QLatin1String("DESC");
                term = sql.mid(begin, w.begin - begin).trimmed();
            }
        }
        // Catches a stray comma, a missing list and a lone DESC.
        if (term.isEmpty()) return std::nullopt;
        out.terms.emplace_back(term, desc);
    }
    return out;
}

}  // namespace db
