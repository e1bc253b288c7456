// Offscreen helpers for window tests: showing a window until it is active, typing into the
// focused widget, and rendering a widget to a PNG file to look at.
#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace testsupport {

// Shows w's window, activates it and waits until it is the active window; false on timeout.
bool showActive(QWidget* w);
// Presses and releases key on the widget that has the focus; false when no widget has it.
bool typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text into the widget that has the focus; false when no widget has it.
bool typeText(const QString& text);
// Renders w as it looks now into a PNG file at path; false when the file cannot be written.
bool renderToPng(QWidget* w, const QString& path);

}  // namespace testsupport
