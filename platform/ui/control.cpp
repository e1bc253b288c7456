// The base of every control: registration with its form, placement, top/bottom/client alignment,
// the right anchor, focus and tab stops; and the programs' colours and font.
#include "platform/ui/control.h"

#include "platform/ui/form.h"

#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace ui {

namespace colors {
QColor yellow() { return QColor(255, 255, 0); }
QColor window() { return QColor(255, 255, 255); }
QColor buttonFace() { return QColor(240, 240, 240); }
QColor aqua() { return QColor(0, 255, 255); }
QColor red() { return QColor(255, 0, 0); }
QColor black() { return QColor(0, 0, 0); }
QColor fuchsia() { return QColor(255, 0, 255); }
QColor blue() { return QColor(0, 0, 255); }
}  // namespace colors

QFont programFont(int px) {
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                   QStringLiteral("IPAGothic")});
    f.setPixelSize(px);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

namespace detail {

namespace {

// Lays out the aligned children of one parent whenever the parent is resized.
class AlignLayout : public QObject {
public:
    explicit AlignLayout(QWidget* parent) : QObject(parent), parent_(parent) {
        parent->installEventFilter(this);
    }

    void set(QWidget* w, Align a) {
        auto found = std::find_if(items_.begin(), items_.end(),
                                  [w](const Item& i) { return i.widget == w; });
        if (a == Align::None) {
            if (found != items_.end()) items_.erase(found);
        } else if (found != items_.end()) {
            found->align = a;
        } else {
            items_.push_back({w, a});
        }
        relayout();
    }

    bool holds(const QWidget* w) const {
        return std::any_of(items_.begin(), items_.end(),
                           [w](const Item& i) { return i.widget == w; });
    }

    void relayout() {
        std::erase_if(items_, [](const Item& i) { return i.widget.isNull(); });
        QRect rest = parent_->contentsRect();
        for (const Item& i : items_) {
            if (i.align != Align::Top || i.widget->isHidden()) continue;
            const int h = i.widget->height();
            i.widget->setGeometry(rest.left(), rest.top(), rest.width(), h);
            rest.setTop(rest.top() + h);
        }
        for (const Item& i : items_) {
            if (i.align != Align::Bottom || i.widget->isHidden()) continue;
            const int h = i.widget->height();
            i.widget->setGeometry(rest.left(), rest.bottom() + 1 - h, rest.width(), h);
            rest.setBottom(rest.bottom() - h);
        }
        for (const Item& i : items_) {
            if (i.align != Align::Client || i.widget->isHidden()) continue;
            i.widget->setGeometry(rest.left(), rest.top(), rest.width(), std::max(0, rest.height()));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent_ && e->type() == QEvent::Resize) relayout();
        return false;
    }

private:
    struct Item {
        QPointer<QWidget> widget;
        Align align;
    };
    QWidget* parent_;
    std::vector<Item> items_;
};

AlignLayout* layoutOf(QWidget* parent, bool create) {
    for (QObject* child : parent->children()) {
        if (auto* layout = dynamic_cast<AlignLayout*>(child)) return layout;
    }
    return create ? new AlignLayout(parent) : nullptr;
}

// Aligns w within its parent (None takes it out of the alignment) and lays the parent out again.
// Top children stack from the top in the order they were aligned, bottom children from the bottom,
// and the client child takes the rest; top and bottom children keep their height.
void setAlign(QWidget* w, Align a) {
    QWidget* parent = w->parentWidget();
    if (!parent) return;
    if (AlignLayout* layout = layoutOf(parent, a != Align::None)) layout->set(w, a);
}

// Lays out w's parent again if w is aligned (after w changed size or visibility).
void relayoutParentOf(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent) return;
    if (AlignLayout* layout = layoutOf(parent, false); layout && layout->holds(w)) layout->relayout();
}

}  // namespace

}  // namespace detail

namespace {

// Keeps a widget's distance from its parent's right edge when the parent is resized.
class RightAnchor : public QObject {
public:
    RightAnchor(QWidget* w, int margin) : QObject(w), widget_(w), margin_(margin) {
        w->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_->parentWidget() && e->type() == QEvent::Resize)
            widget_->move(widget_->parentWidget()->width() - margin_ - widget_->width(), widget_->y());
        return false;
    }

private:
    QWidget* widget_;
    int margin_;
};

}  // namespace

Control::Control(Form* form, QWidget* widget, const QString& name)
    : form_(form), widget_(widget), name_(name) {
    widget_->setObjectName(name);
    // The widget may go first with its parent (a panel destroyed before its children).
    QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
    form_->registerControl(this);
    if (QWidget* parent = widget_->parentWidget(); parent && parent->isVisible()) widget_->show();
}

Control::~Control() {
    if (form_) form_->unregisterControl(this);
    delete widget_;
}

void Control::setBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
    detail::relayoutParentOf(widget_);
}

void Control::setAlign(Align a) { detail::setAlign(widget_, a); }

void Control::setAnchorRight() {
    QWidget* parent = widget_->parentWidget();
    if (!parent) return;
    new RightAnchor(widget_, parent->width() - widget_->geometry().right() - 1);
}

void Control::setVisible(bool v) {
    widget_->setVisible(v);
    detail::relayoutParentOf(widget_);
}

void Control::setFont(const QFont& f) { widget_->setFont(f); }

void Control::setFocus() {
    // An edit that holds the focus already (as after a message about its text) is not entered
    // again; its text is selected as on entering.
    if (auto* line = qobject_cast<QLineEdit*>(widget_); line && widget_->window()->focusWidget() == widget_)
        line->selectAll();
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::focused() const { return form_ && form_->focusedControl() == this; }

void Control::setTabStop(bool on) {
    for (QWidget* w : {widget_, widget_->focusProxy()}) {
        if (!w) continue;
        const int policy = w->focusPolicy();
        w->setFocusPolicy(static_cast<Qt::FocusPolicy>(on ? policy | Qt::TabFocus
                                                          : policy & ~Qt::TabFocus));
    }
}

bool Control::tabStop() const {
    const QWidget* w = widget_->focusProxy() ? widget_->focusProxy() : widget_;
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace ui
