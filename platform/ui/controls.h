// The window controls the programs use, as thin wrappers that own their Qt widget: Form, Panel,
// Label, Edit, Button, StatusBar, PageControl (with its pages) and DbGrid, plus the event boundary
// that shows an exception leaving a handler in the error box.
//
// Implemented: absolute placement and top/bottom/client alignment, captions, colours, fonts in
// pixels, the input mode of an edit (closed turns the input method off; half-width katakana leaves
// it on, since Linux input methods cannot be forced into that mode), enter/exit/key-down events
// with virtual-key codes, access keys on buttons, focus moves in tab order, owner-drawn tabs, a
// grid bound to a Query with the current row shared both ways and in-cell editing (per-column
// conversion and read-only columns; an edit is stored before anything uses the query), panels
// with a raised outer and an optional inner bevel.
// Not implemented: menus, mouse events for the programs (a click only moves the focus, presses a
// button or picks a grid cell), resizing layouts beyond alignment.
#pragma once

#include "platform/db/database.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QFont;

namespace ui {

using Handler = std::function<void()>;
// A key-down handler: key is the virtual-key code (set it to 0 to consume the key), shift the
// shift state flags of keys.h.
using KeyHandler = std::function<void(int& key, int shift)>;

// Runs f; an exception that leaves it is shown in the error box and swallowed, so the window
// stays usable. Every event handler of the controls runs through it. A conversion or overflow
// error that names no field is shown as being about subject (the caption of the field whose event
// ran), when one is given. True when f ran to its end.
bool guarded(const std::function<void()>& f, const QString& subject = QString());

// Colours of the original platform.
namespace colors {
QColor yellow();      // clYellow
QColor window();      // clWindow
QColor buttonFace();  // clBtnFace
QColor aqua();        // clAqua
QColor red();         // clRed
QColor black();       // clBlack
QColor fuchsia();     // clFuchsia (magenta captions)
QColor blue();        // clBlue (section titles)
}

// The programs' fixed-pitch font ("ＭＳ ゴシック", falling back to IPAGothic) at px pixels.
QFont programFont(int px);

enum class Align { None, Top, Bottom, Client };
enum class TextAlign { Left, Center, Right };
// The input method state a field sets when it gets the focus.
enum class InputMode {
    Unchanged,     // leaves the input method as the user has it
    Closed,        // switches it off: digits and dates are typed as they are
    HalfKatakana,  // keeps it available (Linux input methods cannot be forced to half-width katakana)
};

class Form;

// Base of all controls: a name, a Qt widget, focus.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    QWidget* widget() const { return widget_; }
    // The form the control belongs to.
    Form& form() const { return *form_; }

    // Places the control at (left, top) with the given size, in its parent's coordinates.
    void setBounds(int left, int top, int width, int height);
    // Aligns the control to its parent's top, bottom or the rest (client); height for top/bottom.
    void setAlign(Align a);
    // Keeps the control's present distance from its parent's right edge when the parent resizes.
    void setAnchorRight();
    void setVisible(bool v);
    void setFont(const QFont& f);
    // Moves the keyboard focus to the control; an edit shows its text selected (Edit).
    void setFocus();
    bool focused() const;
    // Whether Tab and Enter moves stop at it.
    void setTabStop(bool on);
    bool tabStop() const;

protected:
    Control(Form* form, QWidget* widget, const QString& name);
    Form* form_;
    QWidget* widget_;
    QString name_;

private:
    friend class Form;  // a form that goes first detaches its controls
};

// A panel: caption (centred text), colour, a raised outer bevel and an optional inner bevel;
// a parent for other controls.
class Panel : public Control {
public:
    enum class Bevel { None, Raised, Lowered };
    Panel(Form& form, QWidget* parent, const QString& name);
    void setCaption(const QString& caption);
    QString caption() const;
    void setColor(const QColor& c);
    // The bevel drawn inside the raised outer one (none at first).
    void setBevelInner(Bevel b);
    Bevel bevelInner() const;
};

// A static text.
class Label : public Control {
public:
    Label(Form& form, QWidget* parent, const QString& name, const QString& caption);
    void setCaption(const QString& caption);
    QString caption() const;
    void setTextColor(const QColor& c);
    void setAlignment(TextAlign a);
    // Shrinks the font (from the size set last, down to a readable floor) whenever the caption
    // would not fit the label's width, so that a long number shows whole; call after setFont and
    // setBounds.
    void setShrinkToFit(bool on);

private:
    void fitCaption();
    int fitPx_ = 0;  // the pixel size the caption shrinks from; 0 when it does not
};

// A single-line edit with enter, exit and key-down events.
// Entered by the keyboard or by a move of the program, it shows its whole text selected once
// onEnter has run, so typing replaces the text and Enter keeps it; a mouse click places the caret.
// An exception leaving onExit refuses the leaving: it is shown once, the focus stays (or goes back)
// in the edit with its text selected, nothing of the move runs on (no page or control is entered,
// a mouse press that moved the focus does nothing more), unless onExit moved the focus itself.
// An exception leaving onKeyDown consumes the key and selects the text as well.
class Edit : public Control {
public:
    Edit(Form& form, QWidget* parent, const QString& name);
    void setText(const QString& t);
    QString text() const;
    void setAlignment(TextAlign a);
    void setColor(const QColor& c);
    QColor color() const;
    void setInputMode(InputMode m);
    InputMode inputMode() const;
    // The caption the user knows the field by (運用益, 日付): messages about its text name it.
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }
    // Shows the text as one mark a character (a password), or plainly again.
    void setMasked(bool on);
    bool masked() const;

    Handler onEnter;
    Handler onExit;
    KeyHandler onKeyDown;

private:
    QString title_;
};

// A status bar: one line of text along the bottom of the window.
class StatusBar : public Control {
public:
    StatusBar(Form& form, QWidget* parent, const QString& name);
    void setText(const QString& text);
    QString text() const;
};

// A push button; "&R" in the caption makes Alt+R press it.
class Button : public Control {
public:
    Button(Form& form, QWidget* parent, const QString& name, const QString& caption);
    QString caption() const;
    // Presses the button as a click would.
    void click();
    Handler onClick;
};

// A page control: a tab strip that takes the focus (Left and Right then switch tabs) and draws
// its own captions through onDrawTab; each page is a parent for controls.
class PageControl : public Control {
public:
    PageControl(Form& form, QWidget* parent, const QString& name);
    // Adds a page with a caption; returns its widget, the parent for its controls.
    QWidget* addPage(const QString& name, const QString& caption);
    int pageCount() const;
    QString pageCaption(int index) const;
    QWidget* page(int index) const;
    int activeIndex() const;
    void setActiveIndex(int index);
    // Focuses the tab strip.
    void focusTabs();

    // Draws one tab: the painter hooks of the owner-drawn tabs.
    struct TabCanvas {
        QColor fontColor;
        QColor brushColor;
    };
    // Called for each tab before drawing: (index, rect, active, canvas). The control then fills
    // rect (inside the style's outline) with canvas.brushColor and writes the caption at 6 px
    // right and 3 px down in fontColor.
    std::function<void(int index, const QRect& rect, bool active, TabCanvas& canvas)> onDrawTab;
    // Called when the focus comes into a page from outside it by the keyboard or a move of the
    // program, not by a mouse click inside the page: (index).
    std::function<void(int index)> onPageEnter;
    // The font colour the last drawing used for each tab (for tests).
    QColor drawnTabColor(int index) const;
};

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
    // Makes a field's cells read-only, or editable again.
    void setColumnReadOnly(const QString& field, bool readOnly);
    // Shows a field's cells as one "*" a character (a password); its cell editor shows the text.
    void setColumnMasked(const QString& field);
    // Stores the open cell editor's text and the pending row; raises what storing raises.
    void post();
    // Closes the open cell editor without storing it and drops the edits not stored yet.
    void discardEdits();
    // Whether edits are held that are not stored yet.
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

// The main window: caption, client size and position, button-face background, activation event,
// and the focus moves in tab order.
class Form {
public:
    Form(const QString& name, const QString& caption);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    QWidget* widget() const;
    // The client area's parent widget for top-level controls.
    QWidget* client() const;
    void setClientBounds(int left, int top, int width, int height);
    void setCaption(const QString& caption);
    void show();
    void close();
    // Runs each time the window becomes the active window.
    Handler onActivate;
    // Runs each time the window stops being the active window.
    Handler onDeactivate;
    // A key-down that no control of the window consumed (the edits, grids and tab strip pass on
    // the keys they do not use).
    KeyHandler onKeyDown;

    // The control that has the focus, or nullptr.
    Control* focusedControl() const;
    // Stores the edits every grid of the form still holds; raises what storing raises.
    void postEdits();
    // Sets the tab order: a list of tab stops across the form, in order.
    void setTabOrder(const std::vector<Control*>& order);
    // Moves the focus to the next (or previous) tab stop after from that is visible and enabled.
    void focusNext(Control* from, bool forward = true);
    // Controls register themselves here.
    void registerControl(Control* c);
    // Controls unregister themselves here when destroyed.
    void unregisterControl(Control* c);
    Control* findControl(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs a program: initialises the application, then runs body, which creates the windows and
// returns what runMessageLoop() returns; that is the process's exit status.
int runApplication(int argc, char** argv, const std::function<int()>& body);
// Runs the message loop until the last window closes; its exit status.
int runMessageLoop();

// Shows the busy cursor while alive (while a statement runs).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_;
};

}  // namespace ui
