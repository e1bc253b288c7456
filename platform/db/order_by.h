// The ORDER BY clause of a plain SELECT split off its text, so that the same rows can be read in
// the opposite order. Pure text: nothing here asks SQLite.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {

// A plain SELECT that ends in its ORDER BY clause: the text before the clause, and each term of
// the clause without its direction, with whether it sorts descending.
struct OrderedSelect {
    QString head;
    std::vector<std::pair<QString, bool>> terms;
    qsizetype listBegin = 0;  // where the select list begins, after SELECT (and ALL)
};

// Whether c may stand in an SQL word: a keyword or an identifier written without quotes.
bool isWordChar(QChar c);

// Splits sql into its head and ORDER BY terms when it is one SELECT whose top level ends in
// "ORDER BY term [ASC|DESC], ...", with no compound part, grouping, DISTINCT, window clause,
// LIMIT, semicolon or comment after the clause; nullopt for anything else. The split is only ever used to
// read the same rows in the opposite order, so nullopt merely keeps the forward reading.
std::optional<OrderedSelect> splitOrder(const QString& sql);

}  // namespace db
