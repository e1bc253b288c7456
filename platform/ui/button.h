// The push button: a click handler, pressed also by Return, Enter and its access key.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A push button; "&R" in the caption makes Alt+R press it.
class Button : public Control {
public:
    Button(Form& form, QWidget* parent, const QString& name, const QString& caption);
    QString caption() const;
    // Presses the button as a click would.
    void click();
    Handler onClick;
};

}  // namespace ui
