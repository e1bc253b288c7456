// Helpers the control sources share, private to platform/ui: palette colours, text alignment, the
// input method state of a field, and the delivery of a key to a key-down handler.
#pragma once

#include "platform/ui/control.h"

#include <QPalette>

class QKeyEvent;
class QLineEdit;

namespace ui::detail {

// Sets one colour role of w's palette.
void setPaletteColor(QWidget* w, QPalette::ColorRole role, const QColor& c);
// The horizontal Qt alignment of a text alignment.
Qt::Alignment qtAlignment(TextAlign a);
// Applies an input mode to a line edit: closed turns the input method off.
void applyInputMode(QWidget* w, InputMode m);
// Makes a line edit hold one line: each line break (CR LF, CR or LF) typed, pasted or set becomes
// one space.
void keepOneLine(QLineEdit* e);
// What a key-down handler did with a key.
enum class KeyResult { Passed, Consumed, Failed };
// Delivers a key press to a key-down handler; Passed when the key goes on to the control. A
// refusal is shown as being about subject when it names no field.
KeyResult deliverKey(const KeyHandler& handler, QKeyEvent* e, const QString& subject = QString());

}  // namespace ui::detail
