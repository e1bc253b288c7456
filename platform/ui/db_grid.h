// The data grid: a Query shown in titled columns, its current row shared with the query's
// cursor, painted per row, with in-cell editing stored into the query's update table.
#pragma once

#include "platform/db/database.h"
#include "platform/ui/control.h"

#include <QString>
#include <utility>
#include <vector>

namespace ui {

// A data grid showing a Query: titled columns sized by their display width in characters, the
// current row shared with the query's cursor both ways, painted through onDrawCell, in-cell
// editing stored into the query's update table when the grid leaves the edited row, before its
// key handler runs, before any button's click handler and the window's closing, and before
// anything reads, moves or reopens the query. A text a column's converter refuses is shown in
// the error box and stays in its cell, opened again for correction; nothing is stored. The
// query must outlive the grid.
class DbGrid : public Control {
public:
    DbGrid(Form& form, QWidget* parent, const QString& name, db::Query& query);
    // The grid's columns: field name and title (empty title shows the field name), in order.
    // Fields not listed are not shown. Columns follow the query's display widths.
    void setColumns(const std::vector<std::pair<QString, QString>>& columns);
    // The title a field's column shows (the field's name when it has none).
    QString columnTitle(const QString& field) const;
    // Input mode of the cell editor per field; fields not named take the grid's input mode.
    void setColumnInputMode(const QString& field, InputMode m);
    // Input mode of the cells of fields not named above (Unchanged at first).
    void setInputMode(InputMode m);
    // The input mode a field's cell editor takes.
    InputMode columnInputMode(const QString& field) const;
    // Turns an edited cell's text into the stored value; raises sys::ConversionError to refuse it.
    using Converter = std::function<db::Value(const QString& text)>;
    // The conversion of a field's edits (an empty converter removes it); without one a text is
    // stored as text and the empty text as NULL.
    void setColumnConverter(const QString& field, Converter converter);
    // The caption messages name a field's column by, where its title is the field's own name
    // (SD told as 区分); without one they name it by its title.
    void setColumnCaption(const QString& field, const QString& caption);
    // Makes a field's cells read-only, or editable again.
    void setColumnReadOnly(const QString& field, bool readOnly);
    // How a field's cells are shown: text left-aligned (at first), numbers right-aligned, money
    // right-aligned and grouped by thousands; the cell editor, the stored value and a copied cell
    // (Ctrl+C) keep the text as stored.
    void setColumnFormat(const QString& field, CellFormat format);
    CellFormat columnFormat(const QString& field) const;
    // The widest value of a field's kind, as stored ("-2147483648" for a 32-bit rate): its column
    // is at least as wide as that value shown, above the display width.
    void setColumnWidest(const QString& field, const QString& text);
    // Shows the cells in font f; the titles keep the font the grid had.
    void setCellFont(const QFont& f);
    // Whether every column shows whole in the grid's width, with no sideways scrolling.
    bool columnsFit() const;
    // The most characters a field's cell editor takes, as its column stores (0: no limit).
    void setColumnMaxLength(const QString& field, int n);
    // Shows a field's cells as one "*" a character (a password); its cell editor shows the text.
    void setColumnMasked(const QString& field);
    // Makes the grid as high as shows whole rows under its caption row and its horizontal scroll
    // bar (then always shown), at most maxHeight pixels; call once its font and columns are set.
    void fitWholeRows(int maxHeight);
    // Stores the open cell editor's text and the pending row; raises what storing raises.
    void post();
    // Closes the open cell editor without storing it and drops the edits not stored yet.
    void discardEdits();
    // Whether edits are held that are not stored yet (a refused text in the cell editor included).
    bool hasPendingEdit() const;
    // Selects a column by field name (the cell cursor goes there).
    void selectColumn(const QString& field);
    QString selectedField() const;
    db::Query& query() const;

    // Before each cell is painted: (row, column index, current row?) -> background to use,
    // or an invalid colour for the default.
    std::function<QColor(int row, int col, bool currentRow)> onDrawCell;
    // The background the last painting used for a row (for tests).
    QColor drawnRowColor(int row) const;

    Handler onEnter;
    Handler onExit;
    KeyHandler onKeyDown;
};

}  // namespace ui
