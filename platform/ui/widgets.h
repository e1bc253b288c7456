// The Qt widgets behind the controls, and the helpers the control sources share; private to
// platform/ui (the programs see only controls.h).
#pragma once

#include "platform/ui/controls.h"

#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <map>
#include <vector>

namespace ui {
class QueryModel;
}

namespace ui::detail {

// Aligns w within its parent (None takes it out of the alignment) and lays the parent out again.
// Top children stack from the top in the order they were aligned, bottom children from the bottom,
// and the client child takes the rest; top and bottom children keep their height.
void setAlign(QWidget* w, Align a);
// Lays out w's parent again if w is aligned (after w changed size or visibility).
void relayoutParentOf(QWidget* w);

// The panel: a frame that draws its caption centred beneath its children.
class PanelWidget : public QFrame {
public:
    // A raised panel in the button face colour.
    explicit PanelWidget(QWidget* parent);
    QString caption;
    Panel::Bevel inner = Panel::Bevel::None;  // drawn just inside the raised outer bevel

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The edit: key-down events through the owner's handler before the line edit sees the key.
class EditWidget : public QLineEdit {
public:
    // An edit on the window colour whose keys go to owner's handler first.
    EditWidget(Edit& owner, QWidget* parent);
    InputMode mode = InputMode::Unchanged;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Edit& owner_;
};

// The button: clicks on Return and Enter when focused, and at once on its access key.
class ButtonWidget : public QPushButton {
public:
    // A button whose clicks run owner's onClick through the event boundary.
    ButtonWidget(Button& owner, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
};

// The owner-drawn tab strip of a page control.
class TabStrip : public QTabBar {
public:
    // A strip that takes the focus and draws its tabs through owner's onDrawTab.
    TabStrip(PageControl& owner, QWidget* parent);
    std::vector<QColor> drawnColors;  // the font colour of each tab's last drawing

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PageControl& owner_;
};

// The page control's tab widget, built over a TabStrip.
class PageWidget : public QTabWidget {
public:
    // A tab widget over a new TabStrip, which becomes its focus proxy.
    PageWidget(PageControl& owner, QWidget* parent);
    TabStrip* strip;
};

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
    // Sizes each column to its field's display width; only columns whose width changed unless force.
    void applyWidths(bool force);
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
    std::vector<int> appliedChars_;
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

// Shows text in the error box; a failure of the box itself goes to standard error.
void showError(const QString& text) noexcept;
// Applies an input mode to a line edit: closed turns the input method off.
void applyInputMode(QWidget* w, InputMode m);
// What a key-down handler did with a key.
enum class KeyResult { Passed, Consumed, Failed };
// Delivers a key press to a key-down handler; Passed when the key goes on to the control. A
// refusal is shown as being about subject when it names no field.
KeyResult deliverKey(const KeyHandler& handler, QKeyEvent* e, const QString& subject = QString());

}  // namespace ui::detail
