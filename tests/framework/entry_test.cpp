// The entry helpers shared by every screen: the digit test and the date and month steps.
#include "tests/support/fixed_clock.h"
#include "tests/support/framework_fixture.h"

#include "platform/sys/errors.h"
#include "platform/ui/keys.h"

namespace {

using namespace std::chrono;

// Runs a bare form's entry helpers over tables of input: IsNum judges a text, while ucDt and
// ucDtMM rewrite the passed string in place. The clock stands at 2022/10/11, so a step from an
// empty field has a known result.
class EntryTest : public ::testing::Test {
protected:
    // Declared before form, so the dialogs and clock exist first and outlive it.
    testsupport::ScriptedDialogs dialogs;
    testsupport::FixedClock clock{year(2022) / October / 11};
    testsupport::BareForm form{framework::ProgramTraits{}};
};

TEST_F(EntryTest, IsNumAcceptsDigitsAndMinusOnly) {
    // Characters are judged, not the number as a whole: empty text and 1-2 pass, the full-width
    // digit fails.
    const std::vector<std::pair<QString, bool>> cases = {
        {"", true}, {"123", true}, {"-", true}, {"1-2", true}, {"-5", true},
        {"1.5", false}, {"+1", false}, {"1 ", false}, {"a", false}, {"１", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(form.IsNum(text), expected) << text.toStdString();
}

TEST_F(EntryTest, DateStepTable) {
    struct Case {
        QString in;
        int key;
        int shift;
        QString out;
    };
    // Up goes back, Down forward. Shift steps a month and cuts the day to fit, so 2022/03/31 gives
    // 02/28; adding Ctrl steps a day again. F3 only pads.
    const std::vector<Case> cases = {
        {"", ui::vk::Up, 0, "2022/10/10"},
        {"", ui::vk::Down, 0, "2022/10/12"},
        {"2022/03/31", ui::vk::Up, ui::ssShift, "2022/02/28"},
        {"2024/03/31", ui::vk::Up, ui::ssShift, "2024/02/29"},
        {"2022/01/31", ui::vk::Down, ui::ssShift, "2022/02/28"},
        {"2022/03/31", ui::vk::Up, ui::ssShift | ui::ssCtrl, "2022/03/30"},
        {"2022/12/31", ui::vk::Down, 0, "2023/01/01"},
        {"2022/1/5", ui::vk::Down, 0, "2022/01/06"},
        {"2022/1/5", ui::vk::F3, 0, "2022/01/05"},
    };
    for (const Case& c : cases) {
        QString s = c.in;
        form.ucDt(s, c.key, c.shift);
        EXPECT_EQ(s, c.out) << c.in.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(EntryTest, UnreadableDateIsToldAndKept) {
    // 2022/02/30 is well formed but no real day; it must not roll into March.
    for (const char* bad : {"2022/13/01", "2022/02/30", "abc"}) {
        QString s = QString::fromUtf8(bad);
        form.ucDt(s, ui::vk::Down, 0);
        EXPECT_EQ(s, QString::fromUtf8(bad));
        EXPECT_EQ(dialogs.messages.last(), QStringLiteral("日付を確認してください"));
    }
}

TEST_F(EntryTest, MonthStep) {
    const std::vector<std::tuple<QString, int, QString>> cases = {
        {"", ui::vk::Up, "2022/09"}, {"", ui::vk::Down, "2022/11"}, {"2022/01", ui::vk::Up, "2021/12"},
        {"2022/12", ui::vk::Down, "2023/01"}, {"2022/3", ui::vk::F5, "2022/03"},
    };
    for (const auto& [in, key, out] : cases) {
        QString s = in;
        form.ucDtMM(s, key);
        EXPECT_EQ(s, out) << in.toStdString();
    }
    // Unlike ucDt, which shows a message, ucDtMM throws, and the text must still be unchanged.
    QString bad = QStringLiteral("2022/13");
    EXPECT_THROW(form.ucDtMM(bad, ui::vk::Up), sys::ConversionError);
    EXPECT_EQ(bad, QStringLiteral("2022/13"));
}

}  // namespace
