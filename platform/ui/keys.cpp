// The one table that turns Qt keys into the virtual-key codes and shift states the handlers get.
#include "platform/ui/keys.h"

namespace ui {

// Maps Qt key codes and modifier flags to plain integers with two independent functions that keep
// no state. Letters, digits and F1 to F12 are contiguous runs in Qt, so the offset from a run's
// start gives the code: Qt::Key_F5 becomes 112 + 4 = 116. Other keys go through the switch.
int virtualKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;  // Qt reports Shift+Tab as Backtab
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// The flags combine by OR, so Shift with Ctrl gives 1 | 4 = 5; other modifiers, such as Meta, are
// dropped.
int shiftState(Qt::KeyboardModifiers m) {
    int s = ssNone;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

}  // namespace ui
