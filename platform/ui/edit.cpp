// The edit: a line edit whose keys go to the key-down handler first, with its colour, alignment,
// masking, input mode and length, holding one line, and keeping a proposal selected through the
// click that entered it.
#include "platform/ui/edit.h"

#include "platform/ui/widget_helpers.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <optional>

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
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Edit& owner_;
    // The text the field held when a click gave it the focus, until the click's press arrives
    // (the enter event runs between the two).
    std::optional<QString> clickedOver_;
    bool holdingProposal_ = false;  // the press left a proposal selected; its drag is ignored
};

EditWidget::EditWidget(Edit& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setPaletteColor(this, QPalette::Base, colors::window());
    applyInputMode(this, mode);
    keepOneLine(this);
}

void EditWidget::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (e->reason() == Qt::MouseFocusReason) clickedOver_ = text();
}

void EditWidget::focusOutEvent(QFocusEvent* e) {
    clickedOver_.reset();
    holdingProposal_ = false;
    QLineEdit::focusOutEvent(e);
}

void EditWidget::mousePressEvent(QMouseEvent* e) {
    // A click that entered the field places the caret, unless the enter event filled the field:
    // the proposal then stays selected, so typing replaces it.
    const bool filled = clickedOver_ && *clickedOver_ != text();
    clickedOver_.reset();
    if (filled && e->button() == Qt::LeftButton) {
        selectAll();
        holdingProposal_ = true;
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void EditWidget::mouseMoveEvent(QMouseEvent* e) {
    if (holdingProposal_) {
        e->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (holdingProposal_) {
        holdingProposal_ = false;
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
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

void Edit::setMaxLength(int n) { static_cast<QLineEdit*>(widget_)->setMaxLength(n > 0 ? n : 32767); }

int Edit::maxLength() const {
    const int n = static_cast<QLineEdit*>(widget_)->maxLength();
    return n == 32767 ? 0 : n;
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
