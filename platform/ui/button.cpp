// The push button: its click runs the handler through the event boundary after the form's grids
// stored their edits; Return, Enter and the access key press it at once; Esc moves back.
#include "platform/ui/button.h"

#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcutEvent>

namespace ui {

namespace detail {

// The button: clicks on Return and Enter when focused, and at once on its access key; Esc moves
// the focus back.
class ButtonWidget : public QPushButton {
public:
    // A button whose clicks run owner's onClick through the event boundary.
    ButtonWidget(Button& owner, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    Button& owner_;
};

ButtonWidget::ButtonWidget(Button& owner, QWidget* parent) : QPushButton(parent), owner_(owner) {
    setAutoDefault(false);
    // What the grids still hold is stored before the click's handler runs.
    connect(this, &QAbstractButton::clicked, this, [&owner] {
        if (owner.onClick) guarded([&owner] {
            owner.form().postEdits();
            owner.onClick();
        });
    });
}

void ButtonWidget::keyPressEvent(QKeyEvent* e) {
    // Outside dialogs a push button takes only Space; Return and Enter press it too.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (isEnabled()) click();
        e->accept();
        return;
    }
    // Esc goes back one control, as in the fields.
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) {
        owner_.form().focusBack(&owner_);
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

bool ButtonWidget::event(QEvent* e) {
    // The access key presses the button at once, leaving the focus where it is; Qt's own
    // handling would animate the press and click only after a delay.
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        if (isEnabled()) click();
        return true;
    }
    return QPushButton::event(e);
}

}  // namespace detail

Button::Button(Form& form, QWidget* parent, const QString& name, const QString& caption)
    : Control(&form, new detail::ButtonWidget(*this, parent), name) {
    static_cast<QPushButton*>(widget_)->setText(caption);
}

QString Button::caption() const { return static_cast<QPushButton*>(widget_)->text(); }

void Button::click() { static_cast<QPushButton*>(widget_)->click(); }

}  // namespace ui
