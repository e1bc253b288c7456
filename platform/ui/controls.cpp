// The event boundary, colours, the program font, and the simple controls: the Control base,
// Panel, Label, Edit and Button, with the widgets behind them.
#include "platform/ui/controls.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QPainter>
#include <qdrawutil.h>
#include <QShortcutEvent>
#include <cstdio>
#include <exception>

namespace ui {

namespace {

// Gives only the horizontal half of an alignment. The callers add the vertical flag themselves:
// top for a label, centre for an edit.
Qt::Alignment qtAlignment(TextAlign a) {
    switch (a) {
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

// Works on a copy of the palette so that the other roles keep their colours. Without a colour
// group, setColor changes the active, inactive and disabled groups alike, so the colour also holds
// while the widget is disabled. The caller picks the role: Window for a panel, Base for an edit,
// WindowText for a label.
void setPaletteColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

}  // namespace

namespace detail {

// Runs inside the catch blocks of guarded, where a second exception would leave the event
// boundary. If the dialog itself throws, the text goes to stderr instead.
void showError(const QString& text) noexcept {
    try {
        dialogs().error(text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
}

}  // namespace detail

// Runs f and turns whatever it throws into a message, because an exception must not travel through
// Qt's event loop. The result is true only if f ran to its end, so a caller can skip the steps
// that depend on it, as deliverKey does. subject names the field to blame and may be empty.
bool guarded(const std::function<void()>& f, const QString& subject) {
    const QString unexpected = QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください");
    try {
        f();
        return true;
    } catch (const sys::Reported&) {
        // already told in its own message box
    } catch (sys::Error& e) {
        // A refused text or an overflow is about the field whose event ran, unless it says which.
        if (e.subject().isEmpty() && !subject.isEmpty() &&
            (dynamic_cast<sys::ConversionError*>(&e) || dynamic_cast<sys::OverflowError*>(&e)))
            e.setSubject(subject);
        detail::showError(e.text());
    } catch (const std::exception& e) {
        detail::showError(unexpected + QStringLiteral("\n詳細: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        detail::showError(unexpected);
    }
    // Reached after each of the catches, so an error that was already reported counts as a failure
    // too, only without a second box.
    return false;
}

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

// Qt tries the families in this order; the style hint and the fixed pitch guide its choice if none
// is installed. A size in pixels does not change with the screen's resolution, as one in points
// would.
QFont programFont(int px) {
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                   QStringLiteral("IPAGothic")});
    f.setPixelSize(px);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// ---------------------------------------------------------------------------------------------
// Helpers shared with the other control sources

namespace detail {

// Both branches set the attribute and the hints, so a widget can go from Closed back to another
// mode without keeping anything of the old one.
void applyInputMode(QWidget* w, InputMode m) {
    // Unchanged and half-width katakana both leave the input method to the user.
    if (m == InputMode::Closed) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    } else {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        w->setInputMethodHints(Qt::ImhNone);
    }
    // The input method has already asked a focused widget for its state, so it is told to ask
    // again. A widget without the focus is asked when it gets it.
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

// Offers a key to the program's handler before the widget sees it. The handler gets a local copy
// of the code: setting it to 0 gives Consumed. Any other value gives Passed, and the widget then
// works from the unchanged Qt event, so replacing one code by another does not change what is
// typed.
KeyResult deliverKey(const KeyHandler& handler, QKeyEvent* e, const QString& subject) {
    int key = virtualKey(e->key());
    // A key without a virtual-key code is not offered, since 0 already means consumed; calling an
    // empty handler would throw.
    if (!handler || key == 0) return KeyResult::Passed;
    const int shift = shiftState(e->modifiers());
    // A handler that failed ends the key's processing, as if it had consumed it.
    if (!guarded([&] { handler(key, shift); }, subject)) return KeyResult::Failed;
    return key == 0 ? KeyResult::Consumed : KeyResult::Passed;
}

// The panel ------------------------------------------------------------------------------------

PanelWidget::PanelWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // A child widget does not fill its own background by default; without this the Window colour
    // set here and by Panel::setColor would not show.
    setAutoFillBackground(true);
    setPaletteColor(this, QPalette::Window, colors::buttonFace());
}

// Paints from the outside in: the frame, then the inner bevel set in by the frame's width so that
// the two edges do not overlap, then the caption on top, centred on one line.
void PanelWidget::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    if (inner != Panel::Bevel::None)
        qDrawShadePanel(&p, frameRect().adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth()),
                        palette(), inner == Panel::Bevel::Lowered, 1);
    if (caption.isEmpty()) return;
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

// The edit -------------------------------------------------------------------------------------

EditWidget::EditWidget(Edit& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    // The Edit is still under construction here, because it creates this widget as an argument for
    // its base class. The constructor may keep the reference but must not use the Edit's members
    // yet.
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
    // Accepted for consumed and failed keys alike, so that the key does not go on to the parent
    // widget.
    e->accept();
}

// The button -----------------------------------------------------------------------------------

ButtonWidget::ButtonWidget(Button& owner, QWidget* parent) : QPushButton(parent) {
    // In a dialog an auto-default button could be pressed by Enter while the focus is elsewhere;
    // here Enter acts through keyPressEvent, on the focused button.
    setAutoDefault(false);
    // What the grids still hold is stored before the click's handler runs.
    connect(this, &QAbstractButton::clicked, this, [&owner] {
        // onClick is looked up at each click, so it may be assigned after construction. Storing
        // the edits and the handler share one guarded call: if postEdits throws, the error is
        // shown and onClick does not run on data that was not stored.
        if (owner.onClick) guarded([&owner] {
            owner.form().postEdits();
            owner.onClick();
        });
    });
}

// The keypad flag is masked out, so Enter on the numeric keypad counts as plain Enter, while
// Ctrl+Enter, for example, goes to Qt's handling. A disabled button still accepts the key but does
// nothing.
void ButtonWidget::keyPressEvent(QKeyEvent* e) {
    // Outside dialogs a push button takes only Space; Return and Enter press it too.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (isEnabled()) click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

// An access key shared by several widgets arrives as ambiguous and is left to Qt, since pressing
// one of them would be arbitrary.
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

// ---------------------------------------------------------------------------------------------
// Control

Control::Control(Form* form, QWidget* widget, const QString& name)
    : form_(form), widget_(widget), name_(name) {
    widget_->setObjectName(name);
    // The widget may go first with its parent (a panel destroyed before its children).
    QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
    // The form keeps track of its controls so that, if it goes first, it can clear their form_;
    // the destructor relies on this.
    form_->registerControl(this);
    // Qt leaves a child hidden when it is created under a parent that is already visible, so it is
    // shown explicitly. Otherwise it appears together with the parent.
    if (QWidget* parent = widget_->parentWidget(); parent && parent->isVisible()) widget_->show();
}

// Copes with either order of destruction. form_ is null if the form went first, and widget_ is
// null if the parent widget took this one with it, which makes the delete a no-op. Otherwise the
// delete emits destroyed while this object still exists, so the lambda connected in the
// constructor can write to widget_.
Control::~Control() {
    if (form_) form_->unregisterControl(this);
    delete widget_;
}

void Control::setBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
    detail::relayoutParentOf(widget_);
}

void Control::setAlign(Align a) { detail::setAlign(widget_, a); }

namespace {

// Keeps a widget's distance from its parent's right edge when the parent is resized.
class RightAnchor : public QObject {
public:
    // Being a child of w, the anchor is deleted with it, and Qt then drops the event filter. w
    // must have a parent.
    RightAnchor(QWidget* w, int margin) : QObject(w), widget_(w), margin_(margin) {
        w->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // With a margin of 20 and a widget 80 wide, a parent that grows from 400 to 500 moves the
        // widget's left edge from 300 to 400. Width and top stay as they are.
        if (watched == widget_->parentWidget() && e->type() == QEvent::Resize)
            widget_->move(widget_->parentWidget()->width() - margin_ - widget_->width(), widget_->y());
        // The parent must still handle its own resize, so the event is only observed.
        return false;
    }

private:
    QWidget* widget_;
    int margin_;
};

}  // namespace

void Control::setAnchorRight() {
    QWidget* parent = widget_->parentWidget();
    if (!parent) return;
    // QRect::right() is left + width - 1, hence the extra - 1: at left 300 and width 80 in a
    // parent of 400 it is 379, and the margin is 400 - 379 - 1 = 20. The margin is measured now,
    // so the bounds must be set before this call.
    new RightAnchor(widget_, parent->width() - widget_->geometry().right() - 1);
}

void Control::setVisible(bool v) {
    widget_->setVisible(v);
    detail::relayoutParentOf(widget_);
}

void Control::setFont(const QFont& f) { widget_->setFont(f); }

// The window's focusWidget is compared rather than hasFocus, because it also names the edit while
// the window is not active, as it may be just after a message box.
void Control::setFocus() {
    // An edit that holds the focus already (as after a message about its text) is not entered
    // again; its text is selected as on entering.
    if (auto* line = qobject_cast<QLineEdit*>(widget_); line && widget_->window()->focusWidget() == widget_)
        line->selectAll();
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::focused() const { return form_ && form_->focusedControl() == this; }

// A focus proxy is the widget that really takes the focus, so it is changed along with the
// control's own. Only the Tab bit changes: StrongFocus (11) becomes 10 when switched off, and the
// control can still be focused by a click.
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

// ---------------------------------------------------------------------------------------------
// Panel

Panel::Panel(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new detail::PanelWidget(parent), name) {}

// The caption is a plain field read by paintEvent, so the change shows only once a repaint is
// requested.
void Panel::setCaption(const QString& caption) {
    auto* w = static_cast<detail::PanelWidget*>(widget_);
    w->caption = caption;
    w->update();
}

QString Panel::caption() const { return static_cast<detail::PanelWidget*>(widget_)->caption; }

void Panel::setColor(const QColor& c) { setPaletteColor(widget_, QPalette::Window, c); }

void Panel::setBevelInner(Bevel b) {
    auto* w = static_cast<detail::PanelWidget*>(widget_);
    w->inner = b;
    const int m = b == Bevel::None ? 0 : 1;
    w->setContentsMargins(m, m, m, m);
    w->update();
}

Panel::Bevel Panel::bevelInner() const { return static_cast<detail::PanelWidget*>(widget_)->inner; }

// ---------------------------------------------------------------------------------------------
// Label

StatusBar::StatusBar(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new QStatusBar(parent), name) {
    static_cast<QStatusBar*>(widget_)->setSizeGripEnabled(false);
    widget_->setFocusPolicy(Qt::NoFocus);
}

// Without a timeout the message stays until another one replaces it.
void StatusBar::setText(const QString& text) { static_cast<QStatusBar*>(widget_)->showMessage(text); }

QString StatusBar::text() const { return static_cast<QStatusBar*>(widget_)->currentMessage(); }

Label::Label(Form& form, QWidget* parent, const QString& name, const QString& caption)
    : Control(&form, new QLabel(parent), name) {
    auto* label = static_cast<QLabel*>(widget_);
    // Captions are shown literally; Qt would otherwise guess from the content whether to render a
    // text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(caption);
}

void Label::setCaption(const QString& caption) {
    static_cast<QLabel*>(widget_)->setText(caption);
    fitCaption();
}

// Takes the present font size as the largest the caption may have. QFontInfo gives pixels even for
// a font set in points, where QFont::pixelSize() is -1. Set font and bounds first:
// Control::setFont and setBounds do not fit the caption again. Switching it off leaves the font as
// the last fit made it.
void Label::setShrinkToFit(bool on) {
    fitPx_ = on ? QFontInfo(widget_->font()).pixelSize() : 0;
    fitCaption();
}

void Label::fitCaption() {
    constexpr int kFloorPx = 8;
    if (fitPx_ <= 0) return;
    auto* label = static_cast<QLabel*>(widget_);
    const int room = label->contentsRect().width();
    QFont f = label->font();
    int px = fitPx_;
    // Starts again from the full size each time, so a shorter caption grows back. If the text
    // needs 120, 112, 105 and 97 pixels at sizes 16 to 13 and the room is 100, the loop stops at
    // 13. At the floor it ends without measuring, and a longer text is cut off.
    for (; px > kFloorPx; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= room) break;
    }
    f.setPixelSize(px);
    if (f != label->font()) label->setFont(f);
    // A smaller caption stands in the middle of the line rather than at its top.
    const Qt::Alignment vertical = px < fitPx_ ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | vertical);
}

QString Label::caption() const { return static_cast<QLabel*>(widget_)->text(); }

void Label::setTextColor(const QColor& c) { setPaletteColor(widget_, QPalette::WindowText, c); }

void Label::setAlignment(TextAlign a) {
    static_cast<QLabel*>(widget_)->setAlignment(qtAlignment(a) | Qt::AlignTop);
}

// ---------------------------------------------------------------------------------------------
// Edit

Edit::Edit(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new detail::EditWidget(*this, parent), name) {}

void Edit::setText(const QString& t) { static_cast<QLineEdit*>(widget_)->setText(t); }

QString Edit::text() const { return static_cast<QLineEdit*>(widget_)->text(); }

// Only the display changes; text() still returns what was typed.
void Edit::setMasked(bool on) {
    static_cast<QLineEdit*>(widget_)->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

bool Edit::masked() const { return static_cast<QLineEdit*>(widget_)->echoMode() == QLineEdit::Password; }

void Edit::setAlignment(TextAlign a) {
    static_cast<QLineEdit*>(widget_)->setAlignment(qtAlignment(a) | Qt::AlignVCenter);
}

void Edit::setColor(const QColor& c) { setPaletteColor(widget_, QPalette::Base, c); }

QColor Edit::color() const { return widget_->palette().color(QPalette::Base); }

void Edit::setInputMode(InputMode m) {
    auto* w = static_cast<detail::EditWidget*>(widget_);
    // Kept on the widget because the Qt attributes cannot be turned back into a mode: Unchanged
    // and HalfKatakana set the same ones.
    w->mode = m;
    detail::applyInputMode(w, m);
}

InputMode Edit::inputMode() const { return static_cast<detail::EditWidget*>(widget_)->mode; }

// ---------------------------------------------------------------------------------------------
// Button

Button::Button(Form& form, QWidget* parent, const QString& name, const QString& caption)
    : Control(&form, new detail::ButtonWidget(*this, parent), name) {
    // An ampersand in the caption marks the access key handled in ButtonWidget::event; caption()
    // returns the text with it.
    static_cast<QPushButton*>(widget_)->setText(caption);
}

QString Button::caption() const { return static_cast<QPushButton*>(widget_)->text(); }

// Goes through the clicked signal, so edits are stored and errors caught as for a user's click,
// and a disabled button does nothing.
void Button::click() { static_cast<QPushButton*>(widget_)->click(); }

// ---------------------------------------------------------------------------------------------
// BusyCursor

// Only a program with windows has a cursor; the commands run without one.
int runApplication(int argc, char** argv, const std::function<int()>& body) {
    // The application object lives only as long as body runs, so widgets must be created and
    // destroyed inside it.
    QApplication app(argc, argv);
    return body();
}

int runMessageLoop() { return QApplication::exec(); }

// The cast gives null both without an application object and with a plain QCoreApplication; in
// either case no cursor is touched.
BusyCursor::BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// Qt stacks override cursors, so nested objects each remove one entry. shown_ makes sure that only
// an entry pushed by this object's constructor is popped.
BusyCursor::~BusyCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
}

}  // namespace ui
