// The status bar: one line of text along the bottom of the window.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A status bar: one line of text along the bottom of the window.
class StatusBar : public Control {
public:
    StatusBar(Form& form, QWidget* parent, const QString& name);
    void setText(const QString& text);
    QString text() const;
};

}  // namespace ui
