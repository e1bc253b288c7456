// The status bar: a Qt status bar without size grip that never takes the focus.
#include "platform/ui/status_bar.h"

#include <QStatusBar>

namespace ui {

StatusBar::StatusBar(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new QStatusBar(parent), name) {
    static_cast<QStatusBar*>(widget_)->setSizeGripEnabled(false);
    widget_->setFocusPolicy(Qt::NoFocus);
}

void StatusBar::setText(const QString& text) { static_cast<QStatusBar*>(widget_)->showMessage(text); }

QString StatusBar::text() const { return static_cast<QStatusBar*>(widget_)->currentMessage(); }

}  // namespace ui
