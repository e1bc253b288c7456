// The push button: a click handler, pressed also by Return, Enter and its access key.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A push button; "&R" in the caption makes Alt+R press it; Return and Enter press it when focused;
// Esc moves the focus to the previous control (from a page's first control, to its tab strip).
class Button : public Control {
public:
    Button(Form& form, QWidget* parent, const QString& name, const QString& caption);
    QString caption() const;
    // Presses the button as a click would.
    void click();
    Handler onClick;
};

}  // namespace ui
