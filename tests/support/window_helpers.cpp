// Driving a program's real window offscreen.
#include "tests/support/window_helpers.h"

#include <QApplication>
#include <QLineEdit>

namespace testsupport {

void press(Qt::Key key, Qt::KeyboardModifiers mods) {
    typeKey(key, mods);
    QApplication::processEvents();
}

void type(const QString& text) {
    typeText(text);
    QApplication::processEvents();
}

void retype(const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->selectAll();
    type(text);
}

QString focusedName(const ui::Form& form) {
    const ui::Control* c = form.focusedControl();
    return c ? c->name() : QString();
}

}  // namespace testsupport
