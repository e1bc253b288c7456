// The main window: registry of controls, activation event, focus moves in tab order, and the
// enter/exit events, which follow the control that holds the focus within the form.
#include "platform/ui/form.h"

#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/page_control.h"
#include "platform/ui/widget_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace ui {

namespace {

// The window: runs the form's activation handler, and stores the grids' edits before closing.
class FormWidget : public QWidget {
public:
    explicit FormWidget(Form& form) : form_(form) {}

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && form_.onActivate) guarded(form_.onActivate);
        if (e->type() == QEvent::WindowDeactivate && form_.onDeactivate) guarded(form_.onDeactivate);
        return QWidget::event(e);
    }

    // A key no control took comes up to the window.
    void keyPressEvent(QKeyEvent* e) override {
        if (detail::deliverKey(form_.onKeyDown, e) != detail::KeyResult::Passed) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }

    void closeEvent(QCloseEvent* e) override {
        // An edit that cannot be stored keeps the window open, the edit in its cell.
        bool stored = false;
        guarded([&] {
            form_.postEdits();
            stored = true;
        });
        if (!stored) {
            e->ignore();
            return;
        }
        QWidget::closeEvent(e);
    }

private:
    Form& form_;
};

}  // namespace

struct Form::Impl : QObject {
    QWidget* window = nullptr;
    std::vector<Control*> controls;  // in order of creation
    QHash<QString, Control*> byName;
    QHash<QWidget*, Control*> byWidget;
    std::vector<Control*> tabOrder;
    Control* focused = nullptr;  // the control the focus last moved to
    Control* active = nullptr;   // the control whose enter event ran and whose exit has not
    Control* exiting = nullptr;  // the control whose exit event is running
    Qt::FocusReason reason = Qt::OtherFocusReason;  // why the focus last came into the window
    bool dropPress = false;    // the mouse press that moved the focus was refused
    bool dropRelease = false;  // the release of a dropped press
    QMetaObject::Connection focusConnection;

    Control* controlOf(QWidget* w) const {
        for (; w; w = w->parentWidget()) {
            if (Control* c = byWidget.value(w)) return c;
            if (w->isWindow()) break;
        }
        return nullptr;
    }

    // Sees every event first: records why the focus comes into the window (a focus-in event
    // precedes the focus change it belongs to), and drops a mouse press whose focus move was
    // refused, with its release, so the click does not go on to a button, tab or grid cell.
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::FocusIn && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
            t != QEvent::MouseButtonRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != window) return false;
        if (t == QEvent::FocusIn) {
            reason = static_cast<QFocusEvent*>(e)->reason();
            return false;
        }
        if (t == QEvent::MouseButtonRelease) {
            const bool drop = dropRelease;
            dropRelease = false;
            return drop;
        }
        const bool drop = dropPress;
        dropPress = false;
        dropRelease = drop;
        return drop;
    }

    // The focus moved to now: when it is a control of this form other than the active one, the
    // active control exits, the pages that now contain the focus are entered, and the control
    // enters. A handler that moves the focus elsewhere ends the sequence, as the move started its
    // own; an edit whose exit failed takes the focus back. A page entered by a mouse click gets
    // what its enter handler proposes (the first field entered), and the focus then goes back to
    // the control the user clicked. Moves out of the window (a message box, another program)
    // change nothing.
    void focusMoved(QWidget* now) {
        Control* c = controlOf(now);
        if (!c || c == focused) return;
        focused = c;
        if (active == c) return;
        const Qt::FocusReason why = reason;
        Control* previous = active;
        if (previous && previous != exiting) {
            exiting = previous;
            const bool left = exit(*previous);
            exiting = nullptr;
            if (!left && focused == c && refuse(*previous, why)) return;
            if (focused != c) return;
        }
        active = c;
        for (Control* pc : controls) {
            auto* pages = dynamic_cast<PageControl*>(pc);
            if (!pages || !pages->onPageEnter) continue;
            for (int i = 0; i < pages->pageCount(); ++i) {
                QWidget* page = pages->page(i);
                const bool inNew = page->isAncestorOf(c->widget());
                const bool inOld = previous && previous->widget() && page->isAncestorOf(previous->widget());
                if (!inNew || inOld) continue;
                guarded([&] { pages->onPageEnter(i); });
                if (focused == c) continue;
                // The click's control takes the focus back, entered as by the click.
                QWidget* w = c->widget();
                if (why == Qt::MouseFocusReason && w && w->isVisible() && w->isEnabled() &&
                    window->isActiveWindow() && !exiting)
                    w->setFocus(Qt::MouseFocusReason);
                return;
            }
        }
        enter(*c, why);
    }

    // The exit of an edit (or a grid holding a refused cell text) failed and left the focus where
    // the move put it: the edit takes the focus back with its text selected (the grid into the
    // cell's editor), and a mouse press behind the move is dropped. False when the control can no
    // longer hold the focus (hidden or disabled with its page); the move then stands.
    bool refuse(Control& previous, Qt::FocusReason why) {
        auto* edit = dynamic_cast<Edit*>(&previous);
        auto* view = dynamic_cast<detail::GridView*>(previous.widget());
        QWidget* w = previous.widget();
        if ((!edit && !view) || !w || !w->isVisible() || !w->isEnabled()) return false;
        Control* target = focused;
        focused = &previous;
        if (view) {
            if (!view->focusEditor()) view->setFocus(Qt::OtherFocusReason);
            if (!view->isAncestorOf(w->window()->focusWidget()) && w->window()->focusWidget() != w) {
                focused = target;
                return false;
            }
            dropPress = why == Qt::MouseFocusReason;
            return true;
        }
        w->setFocus(Qt::OtherFocusReason);
        // After a message box the window may become active again only later; the edit is then the
        // one its activation gives the focus to.
        if (w->window()->focusWidget() != w) {
            focused = target;
            return false;
        }
        static_cast<QLineEdit*>(w)->selectAll();
        dropPress = why == Qt::MouseFocusReason;
        return true;
    }

    // Runs a control's exit event; false when an edit's exit handler failed, or a grid's cell editor
    // holds a text its column refuses.
    static bool exit(Control& c) {
        if (auto* edit = dynamic_cast<Edit*>(&c)) {
            if (edit->onExit) return guarded(edit->onExit, edit->title());
        } else if (auto* grid = dynamic_cast<DbGrid*>(&c)) {
            auto* view = dynamic_cast<detail::GridView*>(grid->widget());
            if (view && !view->acceptEditor()) return false;
            if (view) view->storePending();
            if (grid->onExit) guarded(grid->onExit);
        }
        return true;
    }

    // Runs a control's enter event; an edit entered by the keyboard or the program then shows its
    // text selected.
    void enter(Control& c, Qt::FocusReason why) {
        if (auto* edit = dynamic_cast<Edit*>(&c)) {
            if (edit->onEnter) guarded(edit->onEnter, edit->title());
            if (why != Qt::MouseFocusReason && focused == &c && edit->widget())
                static_cast<QLineEdit*>(edit->widget())->selectAll();
        } else if (auto* grid = dynamic_cast<DbGrid*>(&c)) {
            if (grid->onEnter) guarded(grid->onEnter);
        }
    }
};

Form::Form(const QString& name, const QString& caption) : impl_(std::make_unique<Impl>()) {
    QWidget* w = new FormWidget(*this);
    impl_->window = w;
    w->setObjectName(name);
    w->setWindowTitle(caption);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colors::buttonFace());
    w->setPalette(p);
    w->setAutoFillBackground(true);
    impl_->focusConnection = QObject::connect(
        qApp, &QApplication::focusChanged, w,
        [impl = impl_.get()](QWidget*, QWidget* now) { impl->focusMoved(now); });
    qApp->installEventFilter(impl_.get());
}

Form::~Form() {
    qApp->removeEventFilter(impl_.get());
    QObject::disconnect(impl_->focusConnection);
    for (Control* c : impl_->controls) c->form_ = nullptr;
    delete impl_->window;
}

QWidget* Form::widget() const { return impl_->window; }

QWidget* Form::client() const { return impl_->window; }

void Form::setClientBounds(int left, int top, int width, int height) {
    impl_->window->setGeometry(left, top, width, height);
}

void Form::setCaption(const QString& caption) { impl_->window->setWindowTitle(caption); }

void Form::show() {
    impl_->window->show();
    impl_->window->raise();
    impl_->window->activateWindow();
}

void Form::close() { impl_->window->close(); }

void Form::postEdits() {
    const std::vector<Control*> controls = impl_->controls;
    for (Control* c : controls) {
        if (auto* grid = dynamic_cast<DbGrid*>(c)) grid->post();
    }
}

Control* Form::focusedControl() const { return impl_->controlOf(QApplication::focusWidget()); }

void Form::setTabOrder(const std::vector<Control*>& order) {
    impl_->tabOrder = order;
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
}

void Form::focusNext(Control* from, bool forward) {
    const auto& order = impl_->tabOrder;
    const int n = static_cast<int>(order.size());
    if (n == 0) return;
    auto at = std::find(order.begin(), order.end(), from);
    int start = at != order.end() ? static_cast<int>(at - order.begin()) : (forward ? -1 : n);
    for (int step = 1; step <= n; ++step) {
        const int i = ((start + (forward ? step : -step)) % n + n) % n;
        Control* c = order[static_cast<std::size_t>(i)];
        if (c == from || !c->widget()) continue;
        if (c->tabStop() && c->widget()->isVisibleTo(impl_->window) && c->widget()->isEnabled()) {
            c->setFocus();
            return;
        }
    }
}

void Form::focusBack(Control* from) {
    QWidget* w = from->widget();
    if (!w) return;
    // The page that holds the control, and its page control.
    for (Control* c : impl_->controls) {
        auto* pages = dynamic_cast<PageControl*>(c);
        if (!pages) continue;
        for (int i = 0; i < pages->pageCount(); ++i) {
            QWidget* page = pages->page(i);
            if (!page->isAncestorOf(w)) continue;
            // The first tab stop of its page goes to the tab strip.
            const auto& order = impl_->tabOrder;
            auto at = std::find(order.begin(), order.end(), from);
            bool first = at != order.end();
            for (auto it = order.begin(); first && it != at; ++it) {
                QWidget* before = (*it)->widget();
                if (before && page->isAncestorOf(before) && (*it)->tabStop() && before->isVisibleTo(impl_->window) &&
                    before->isEnabled())
                    first = false;
            }
            if (first) {
                pages->focusTabs();
                return;
            }
        }
    }
    focusNext(from, false);
}

void Form::registerControl(Control* c) {
    impl_->controls.push_back(c);
    impl_->byName.insert(c->name(), c);
    impl_->byWidget.insert(c->widget(), c);
}

void Form::unregisterControl(Control* c) {
    std::erase(impl_->controls, c);
    std::erase(impl_->tabOrder, c);
    if (impl_->byName.value(c->name()) == c) impl_->byName.remove(c->name());
    impl_->byWidget.remove(impl_->byWidget.key(c));
    if (impl_->focused == c) impl_->focused = nullptr;
    if (impl_->active == c) impl_->active = nullptr;
}

Control* Form::findControl(const QString& name) const { return impl_->byName.value(name); }

}  // namespace ui
