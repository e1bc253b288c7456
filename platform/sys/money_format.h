// Amounts as a finance program shows them: whole numbers grouped by thousands ("-1,234,567"),
// while what is stored, written or copied stays the plain number.
#pragma once

#include <QString>

namespace sys {

// text with a comma between each group of three digits when it is a whole number (an optional
// "-" and decimal digits only); any other text (empty, a decimal, a word) comes back unchanged.
QString groupedThousands(const QString& text);

}  // namespace sys
