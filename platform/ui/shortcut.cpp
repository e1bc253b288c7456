// The window's key combinations over QShortcut, their handlers run inside the event boundary.
#include "platform/ui/shortcut.h"

#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace ui {

Shortcut::Shortcut(Form& form, int key, int shift, Handler handler) : handler_(std::move(handler)) {
    int modifiers = 0;
    if (shift & ssShift) modifiers |= Qt::SHIFT;
    if (shift & ssAlt) modifiers |= Qt::ALT;
    if (shift & ssCtrl) modifiers |= Qt::CTRL;
    // Qt's codes for letters equal their capital ASCII codes, so 'Z' with ssAlt becomes Qt::ALT |
    // 'Z', which is Alt+Z.
    shortcut_ = std::make_unique<QShortcut>(QKeySequence(modifiers | key), form.widget());
    shortcut_->setContext(Qt::WindowShortcut);
    // Holding the keys down runs the handler once, not repeatedly.
    shortcut_->setAutoRepeat(false);
    QObject::connect(shortcut_.get(), &QShortcut::activated, [this] {
        if (handler_) guarded(handler_);
    });
}

// Defined here, where QShortcut is a complete type, as unique_ptr needs for deleting it.
Shortcut::~Shortcut() = default;

}  // namespace ui
