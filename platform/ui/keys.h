// Virtual-key codes and shift states as the handlers receive them, and the one table that maps
// Qt keys to them.
#pragma once

#include <Qt>

namespace ui {

namespace vk {
constexpr int Back = 8, Tab = 9, Enter = 13, Escape = 27, Left = 37, Up = 38, Right = 39, Down = 40,
              F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
              F9 = 120, F10 = 121, F11 = 122, F12 = 123;
}

// Shift state flags.
enum Shift : int { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// The virtual-key code of a Qt key (Return and Enter are both 13); 0 for keys without one.
int virtualKey(int qtKey);
// The shift state of Qt modifiers.
int shiftState(Qt::KeyboardModifiers m);

}  // namespace ui
