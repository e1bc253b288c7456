// The edit: a single-line field with enter, exit and key-down events, its input mode and a
// caption that messages name it by.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A single-line edit with enter, exit and key-down events.
// Entered by the keyboard or by a move of the program, it shows its whole text selected once
// onEnter has run, so typing replaces the text and Enter keeps it; a mouse click places the caret,
// unless onEnter filled the field (a proposal), whose text the click then leaves selected.
// It holds one line: a line break typed or pasted into it becomes a space.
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
    // The most characters (UTF-16 units) the field takes, as its column stores; 0 for no limit.
    void setMaxLength(int n);
    int maxLength() const;

    Handler onEnter;
    Handler onExit;
    KeyHandler onKeyDown;

private:
    QString title_;
};

}  // namespace ui
