// The Qt table view behind a data grid and its cell delegate, private to platform/ui: the form
// reaches the view to store a grid's edits when the grid loses the focus.
#pragma once

#include "platform/ui/db_grid.h"

#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <map>
#include <vector>

namespace ui {
class QueryModel;
}

namespace ui::detail {

// The grid's table view: follows the query's cursor, moves it, paints through onDrawCell and
// stores the edited row when the current row changes, before its key handler runs and before
// anything else reads or reopens the query (the query's post hook).
class GridView : public QTableView {
public:
    // A view over a new QueryModel of query, listening to the query until destroyed.
    GridView(DbGrid& owner, db::Query& query, QWidget* parent);
    ~GridView() override;

    // Stores the open cell editor's text and the model's pending row; a failure is shown in the
    // error box. False when a refused text is still pending (its cell is then opened again).
    bool storePending();
    // As storePending, but a failure is raised instead of shown.
    void post();
    // Closes the open cell editor without storing it and drops the pending row's edits.
    void discard();
    // Makes the view's current row the query's current row, keeping the column.
    void followQuery();
    // Sizes each column to its width (widthOf); only columns whose width changed unless force.
    void applyWidths(bool force);
    // The width a column needs: its field's display width in digits, at least its caption's and,
    // in a money column, that of the widest grouped amount of that many characters.
    int widthOf(int column) const;
    // The width a cell needs to show text whole, as the item delegate lays it out.
    int cellWidth(const QString& text) const;
    // The input mode of a column's cell editor.
    InputMode modeOf(int column) const;
    // Puts the focus back into the cell whose text was refused, with its editor open, once the
    // events under way are handled.
    void reopenRefused();

    DbGrid& owner;
    db::Query& query;
    QueryModel* model;
    std::map<int, QColor> rowColors;
    QHash<QString, InputMode> modes;  // by lower-case field name
    InputMode defaultMode = InputMode::Unchanged;
    QSet<QString> masked;             // lower-case names of fields shown masked
    int preferredColumn = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyboardSearch(const QString& search) override;

private:
    void commitEditor();

    bool following_ = false;
    bool posting_ = false;
    int cursorListener_ = 0;
    int postListener_ = 0;
    std::vector<int> appliedWidths_;
};

// Paints a grid cell over the background onDrawCell chooses, and opens cell editors in the
// column's input mode.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridView& view);
    // Paints the cell over onDrawCell's colour and records it as the row's colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A line edit in the column's input mode.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    // The cell's text, one "*" a character in a masked column.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    GridView& view_;
};

}  // namespace ui::detail
