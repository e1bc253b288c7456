// The Qt key to virtual-key table and the shift state flags, one case a line.
#include "platform/ui/keys.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One row of the table: qtKey goes into ui::virtualKey and the result must equal expected. An
// expected 0 stands for a key that has no virtual-key code, as with Shift, Comma and F13.
struct KeyCase {
    const char* name;
    int qtKey;
    int expected;
};

// Names the case in test output.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class VirtualKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Runs once for each KeyCase below, so a wrong mapping fails under its own case name and leaves
// the other cases running.
TEST_P(VirtualKeyTest, MapsQtKey) {
    EXPECT_EQ(ui::virtualKey(GetParam().qtKey), GetParam().expected);
}

// The function keys are checked at both ends and inside: F1 and F12 through the named constants,
// F5 as the number 116, and F13, one past the end, as 0. Return and KeypadEnter share one code, as
// do Tab and Backtab. The closing lambda turns name into the test's suffix, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeyTest,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, ui::vk::Enter},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, ui::vk::Enter},
                      KeyCase{"Escape", Qt::Key_Escape, ui::vk::Escape},
                      KeyCase{"Tab", Qt::Key_Tab, ui::vk::Tab},
                      KeyCase{"Backtab", Qt::Key_Backtab, ui::vk::Tab},
                      KeyCase{"Backspace", Qt::Key_Backspace, ui::vk::Back},
                      KeyCase{"Left", Qt::Key_Left, ui::vk::Left},
                      KeyCase{"Up", Qt::Key_Up, ui::vk::Up},
                      KeyCase{"Right", Qt::Key_Right, ui::vk::Right},
                      KeyCase{"Down", Qt::Key_Down, ui::vk::Down},
                      KeyCase{"F1", Qt::Key_F1, ui::vk::F1},
                      KeyCase{"F5", Qt::Key_F5, 116},
                      KeyCase{"F12", Qt::Key_F12, ui::vk::F12},
                      KeyCase{"F13", Qt::Key_F13, 0},
                      KeyCase{"A", Qt::Key_A, 'A'},
                      KeyCase{"R", Qt::Key_R, 'R'},
                      KeyCase{"Z", Qt::Key_Z, 'Z'},
                      KeyCase{"Digit0", Qt::Key_0, '0'},
                      KeyCase{"Digit9", Qt::Key_9, '9'},
                      KeyCase{"Space", Qt::Key_Space, 32},
                      KeyCase{"PageUp", Qt::Key_PageUp, 33},
                      KeyCase{"PageDown", Qt::Key_PageDown, 34},
                      KeyCase{"End", Qt::Key_End, 35},
                      KeyCase{"Home", Qt::Key_Home, 36},
                      KeyCase{"Insert", Qt::Key_Insert, 45},
                      KeyCase{"Delete", Qt::Key_Delete, 46},
                      KeyCase{"Shift", Qt::Key_Shift, 0},
                      KeyCase{"Comma", Qt::Key_Comma, 0},
                      KeyCase{"Kana", Qt::Key_Hiragana_Katakana, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// One modifier set and the flags that ui::shiftState must give for it.
struct ShiftCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int expected;
};

// Names the case in test output.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftStateTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftStateTest, MapsModifiers) {
    EXPECT_EQ(ui::shiftState(GetParam().modifiers), GetParam().expected);
}

// Flags combine by OR, so Shift with Control gives ssShift | ssCtrl. Meta and keypad add nothing:
// alone, Meta gives ssNone, and the keypad modifier together with Shift gives plain ssShift.
INSTANTIATE_TEST_SUITE_P(
    Table, ShiftStateTest,
    ::testing::Values(
        ShiftCase{"None", Qt::NoModifier, ui::ssNone},
        ShiftCase{"Shift", Qt::ShiftModifier, ui::ssShift},
        ShiftCase{"Alt", Qt::AltModifier, ui::ssAlt},
        ShiftCase{"Control", Qt::ControlModifier, ui::ssCtrl},
        ShiftCase{"ShiftControl", Qt::ShiftModifier | Qt::ControlModifier, ui::ssShift | ui::ssCtrl},
        ShiftCase{"All", Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier,
                  ui::ssShift | ui::ssAlt | ui::ssCtrl},
        ShiftCase{"MetaIgnored", Qt::MetaModifier, ui::ssNone},
        ShiftCase{"KeypadIgnored", Qt::KeypadModifier | Qt::ShiftModifier, ui::ssShift}),
    [](const ::testing::TestParamInfo<ShiftCase>& p) { return std::string(p.param.name); });

}  // namespace
