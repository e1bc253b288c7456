// The Qt table view behind a data grid and its cell delegate, private to platform/ui: the form
// reaches the view to store a grid's edits when the grid loses the focus.
#pragma once

#include "platform/ui/db_grid.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <exception>
#include <map>
#include <vector>

namespace ui {
class QueryModel;
}

class QLineEdit;

namespace ui::detail {

// The grid's table view: follows the query's cursor, moves it, paints through onDrawCell and
// stores the edited row when the current row changes, before its key handler runs and before
// anything else reads or reopens the query (the query's post hook). A text the cell editor commits
// is checked by the column's converter first: a refused one is told once (again only when a button
// or the window's closing needs the grid's edits), and the editor stays open on it, its text
// selected, until it is corrected or Esc abandons it (the cell shows its value again).
class GridView : public QTableView {
public:
    // A view over a new QueryModel of query, listening to the query until destroyed.
    GridView(DbGrid& owner, db::Query& query, QWidget* parent);
    ~GridView() override;

    // Stores the open cell editor's text and the model's pending row; a failure is shown in the
    // error box (a refused editor text only once). False when a refused text is still pending or
    // open in the editor (its cell is then opened again or keeps its editor).
    bool storePending();
    // Checks the open cell editor's text; false when its column refuses it, which is told unless
    // this very text was told already. True without an open editor.
    bool acceptEditor();
    // Whether the model holds edits not stored yet, or the open cell editor a text the cell lacks.
    bool holdsEdit() const;
    // Puts the focus back into the open cell editor with its text selected; false without one.
    bool focusEditor();
    // As storePending, but a failure is raised instead of shown.
    void post();
    // Closes the open cell editor without storing it and drops the pending row's edits.
    void discard();
    // Makes the view's current row the query's current row, keeping the column.
    void followQuery();
    // Sizes each column to its width (widthOf); only columns whose width changed unless force.
    void applyWidths(bool force);
    // The width a column needs: its field's display width in digits, at least its caption's,
    // in a money column that of the widest grouped amount of that many characters, the widest
    // value declared for its field (widest), and in a text column the longest text shown since
    // the query was last opened.
    int widthOf(int column);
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
    QHash<QString, int> maxLengths;   // the most characters a field's cell editor takes, by lower-case name
    QHash<QString, QString> widest;   // the widest value of a field's kind, by lower-case name
    int preferredColumn = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyboardSearch(const QString& search) override;

private:
    void commitEditor();
    // The open cell editor and its index, or nullptr.
    QWidget* openEditor(QModelIndex* at = nullptr) const;
    // Checks a cell editor's text for the cell at; as acceptEditor.
    bool acceptText(QLineEdit* line, const QModelIndex& at);

    // The editor text last refused and told, with the refusal; cleared when the editor closes.
    struct Refusal {
        QPointer<QWidget> editor;
        QString text;
        std::exception_ptr error;
    };
    Refusal refusal_;
    bool following_ = false;
    bool posting_ = false;
    int cursorListener_ = 0;
    int postListener_ = 0;
    // The widest text a text column has shown in the rows on screen since the last reopening.
    int shownTextWidth(int column);

    std::vector<int> appliedWidths_;
    std::vector<int> shownTextWidths_;
};

// Paints a grid cell over the background onDrawCell chooses, and opens cell editors in the
// column's input mode.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridView& view);
    // Paints the cell over onDrawCell's colour and records it as the row's colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A line edit in the column's input mode, holding one line.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    // The editor stays open while its window only lost the activation (a message box shows).
    bool eventFilter(QObject* object, QEvent* event) override;

protected:
    // The cell's text, one "*" a character in a masked column.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    GridView& view_;
};

}  // namespace ui::detail
