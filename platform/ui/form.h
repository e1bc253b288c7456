// The main window: the registry of its controls, activation and key events, and the focus moves
// in tab order with the enter and exit events of the controls.
#pragma once

#include "platform/ui/control.h"

#include <memory>
#include <vector>

namespace ui {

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
    // Moves the focus back as Esc does in a control without an Esc of its own (a button): to the
    // previous tab stop, or from the first tab stop of a page to the page control's tab strip.
    void focusBack(Control* from);
    // Controls register themselves here.
    void registerControl(Control* c);
    // Controls unregister themselves here when destroyed.
    void unregisterControl(Control* c);
    Control* findControl(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
