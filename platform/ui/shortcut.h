// A key combination of the whole window (Alt+Z, say): it runs its handler whichever control has
// the focus, an edit included, and the key goes no further.
#pragma once

#include "platform/ui/control.h"

#include <memory>

class QShortcut;

namespace ui {

class Form;

// Implements: a letter or key with Shift, Alt and Ctrl (the shift states of the handlers) bound to
// a handler run inside the event boundary. Not implemented: sequences of several keys.
class Shortcut {
public:
    // key is the virtual-key code ('Z'), shift a combination of ssShift, ssAlt and ssCtrl.
    Shortcut(Form& form, int key, int shift, Handler handler);
    ~Shortcut();
    Shortcut(const Shortcut&) = delete;
    Shortcut& operator=(const Shortcut&) = delete;

private:
    std::unique_ptr<QShortcut> shortcut_;
    Handler handler_;
};

}  // namespace ui
