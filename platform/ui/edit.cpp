// The edit: a line edit whose keys go to the key-down handler first, with its colour, alignment,
// masking and input mode.
#include "platform/ui/edit.h"

#include "platform/ui/widget_helpers.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace detail {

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

EditWidget::EditWidget(Edit& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setPaletteColor(this, QPalette::Base, colors::window());
    applyInputMode(this, mode);
}

void EditWidget::keyPressEvent(QKeyEvent* e) {
    const KeyResult r = deliverKey(owner_.onKeyDown, e, owner_.title());
    if (r == KeyResult::Passed) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The text a key's handler refused is selected, so the correction is typed over it.
    if (r == KeyResult::Failed && hasFocus()) selectAll();
    e->accept();
}

}  // namespace detail

Edit::Edit(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new detail::EditWidget(*this, parent), name) {}

void Edit::setText(const QString& t) { static_cast<QLineEdit*>(widget_)->setText(t); }

QString Edit::text() const { return static_cast<QLineEdit*>(widget_)->text(); }

void Edit::setMasked(bool on) {
    static_cast<QLineEdit*>(widget_)->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

bool Edit::masked() const { return static_cast<QLineEdit*>(widget_)->echoMode() == QLineEdit::Password; }

void Edit::setAlignment(TextAlign a) {
    static_cast<QLineEdit*>(widget_)->setAlignment(detail::qtAlignment(a) | Qt::AlignVCenter);
}

void Edit::setColor(const QColor& c) { detail::setPaletteColor(widget_, QPalette::Base, c); }

QColor Edit::color() const { return widget_->palette().color(QPalette::Base); }

void Edit::setInputMode(InputMode m) {
    auto* w = static_cast<detail::EditWidget*>(widget_);
    w->mode = m;
    detail::applyInputMode(w, m);
}

InputMode Edit::inputMode() const { return static_cast<detail::EditWidget*>(widget_)->mode; }

}  // namespace ui
