// Column descriptions from the table catalog and the one conversion of a typed or read value into
// what a statement stores: NULL, a number, or a text literal cut to the column's length.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <optional>
#include <string_view>

namespace framework {

// One catalogued column of a table (a row of AAATST).
struct ColumnDef {
    QString name;             // CNAM
    QString kt;               // KT as written
    std::optional<int> ln;    // LN; nullopt when NULL
    int dpw = 0;              // DPW
    // Exactly "varchar" or "nchar": a text column, quoted and cut.
    bool isText() const { return kt == QLatin1String("varchar") || kt == QLatin1String("nchar"); }
    // A non-text column whose kind names an integer type ("int" in any case).
    bool isInteger() const { return !isText() && kt.contains(QLatin1String("int"), Qt::CaseInsensitive); }
    // The conversion kind of ucNul for this column (1 number, 2 text, 3 whole number).
    int conversionKind() const { return isText() ? 2 : (isInteger() ? 3 : 1); }
    // The length a text is cut to; 0 means no cut.
    int cutLength() const { return ln.value_or(0); }
};

// A value ready for a statement: as literal text and as a value to bind; both store alike.
struct Converted {
    QString literal;   // "NULL", the number as written, or a quoted text literal
    db::Value value;   // the same as a bound value
};

// Whether text is a number: blanks around, an optional sign, digits, optionally "." and digits.
bool isNumber(const QString& text);
// Whether text is a whole number within the signed 32-bit range (blanks around, optional sign).
bool isWholeNumber(const QString& text);
// The text as a quoted literal with every inner quote doubled.
QString quoteLiteral(const QString& text);
// Cuts text to at most len UTF-16 units without splitting a surrogate pair; len 0 leaves it whole.
QString cutText(const QString& text, int len);

// The conversion kind of a whole number within 64 bits: a column that holds sums (Bolk's
// subtotals), which 32 bits cannot hold; used by the CSV read, never by the statement builder.
inline constexpr int kWholeSum = 4;

// Converts one value for a column. kind 1: a number (empty -> NULL); kind 2: a text (empty ->
// NULL, else cut to len and quoted); kind 3: a whole 32-bit number (empty -> NULL); kWholeSum: a
// whole 64-bit number (empty -> NULL). Any other kind leaves the text unchanged. Raises sys::ConversionError naming the column and the text when a
// number is not one.
Converted convertValue(const QString& text, int kind, int len, const QString& column);

// Binds the value read as the UTF-8 bytes text to parameter index of st, stored exactly as
// convertValue(text) stores it (the usual values without making a QString), raising what it
// raises. The bytes must stay as they are until the statement has run.
void bindConverted(db::Statement& st, int index, std::string_view text, int kind, int len, const QString& column);

}  // namespace framework
