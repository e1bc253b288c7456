// Whether a grid's columns are wide enough for the widest value of their kind to show whole.
#pragma once

#include "platform/ui/controls.h"

#include <QString>
#include <utility>
#include <vector>

namespace testsupport {

// The widest texts of the column kinds the grids show.
inline const QString kWidestAmount = QStringLiteral("-2147483648");  // amounts and balances
inline const QString kWidestDate = QStringLiteral("2022/10/11");
inline const QString kWidestMonth = QStringLiteral("2022/10");

// Fails the test for each (field, text) whose column in the grid is narrower than the cell text
// needs to show without being cut, in the grid's font and style.
void expectColumnsHold(const ui::DbGrid& grid, const std::vector<std::pair<QString, QString>>& widest);

}  // namespace testsupport
