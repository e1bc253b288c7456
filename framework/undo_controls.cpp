// The window's way to undo and redo: the bottom bar's button and the keys Alt+Z and Alt+Shift+Z.
#include "framework/entry_form.h"

#include "platform/ui/keys.h"

#include <algorithm>

namespace framework {

ui::Button* EntryForm::addUndoControls(QWidget* bar, int left, int top, int width, int height) {
    // Its access key is Alt+Z; a click stores what the grids still hold first, as the newest action.
    auto* button = make<ui::Button>(bar, QStringLiteral("undoBB"), QStringLiteral("元に戻す(&Z)"));
    button->setBounds(left, top, width, height);
    button->setAnchorRight();
    button->setTabStop(false);
    button->onClick = [this] { undoLast(false); };
    shortcuts_.push_back(std::make_unique<ui::Shortcut>(form_, 'Z', ui::ssAlt | ui::ssShift, [this] {
        form_.postEdits();
        undoLast(true);
    }));
    return button;
}

void EntryForm::reloadTables(const QStringList& tables) {
    const QString keptTable = stnm, keptTail = swh, keptStatement = sqw;
    for (const auto& [query, load] : gridLoads_) {
        if (!tables.contains(load.table, Qt::CaseInsensitive)) continue;
        db::Query& q = *query;
        const int row = q.recNo();
        swh = load.tail;
        reloadGrid(q, load.table, load.params);
        if (row >= 0 && q.recordCount() > 0) q.setRecNo(std::min(row, q.recordCount() - 1));
    }
    reloadHeaders(tables);
    stnm = keptTable;
    swh = keptTail;
    sqw = keptStatement;
}

void EntryForm::reloadHeaders(const QStringList&) {}

}  // namespace framework
