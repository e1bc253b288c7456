// Whether a grid's columns and a page's labels show their texts whole: the widest value of each
// column's kind, every shown cell and caption, and labels that keep a gap between them.
#pragma once

#include "platform/ui/controls.h"

#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace testsupport {

// The widest texts of the column kinds the grids show.
inline const QString kWidestAmount = QStringLiteral("-2147483648");  // amounts and balances
inline const QString kWidestDate = QStringLiteral("2022/10/11");
inline const QString kWidestMonth = QStringLiteral("2022/10");

// Fails the test for each (field, text) whose column in the grid is narrower than the cell text
// needs to show without being cut, in the grid's font and style.
void expectColumnsHold(const ui::DbGrid& grid, const std::vector<std::pair<QString, QString>>& widest);

// Fails the test for each column whose caption or a shown cell (the first rows) would be cut.
void expectGridShowsWhole(const ui::DbGrid& grid);

// The alignment of each column of a grid as data: "R" for right-aligned cells, "L" for the
// rest, in column order, with the field names: "DT:L UG:R ...". Empty for a grid without rows.
QString columnAlignments(const ui::DbGrid& grid);

// The texts a grid's first row shows, by field name ("UG=1,234"), in column order.
QString shownRow(const ui::DbGrid& grid, int row);

// Fails the test for each visible label under page whose text is wider than its room, and for
// each two labels on one line whose texts touch (less than 2 pixels apart).
void expectLabelsWhole(QWidget* page);

}  // namespace testsupport
