// Bolk started on a ready database in a temporary directory, its window shown and active,
// today's date fixed and the dialogs scripted.
#pragma once

#include "bolk/bolk_form.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shipped_catalog.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_helpers.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace testsupport {

class BolkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the form and the data module and shows the window; start-up runs on activation.
    void start();
    // Closes the program, runs statements on the database and starts it again.
    void restartWith(const QStringList& sql);
    // The rows of a statement on the program's own connection, values joined by "|".
    QStringList rows(const QString& sql);
    // The focused control's name.
    QString focused() const { return focusedName(form->window()); }
    // From the first field of the tab shown, through the tab strip to the tab at index, landing
    // on its first control.
    void toTab(int from, int index);
    // The error boxes shown so far, for a failure message.
    std::string errors() const { return dialogs.errors.join(QLatin1Char('\n')).toStdString(); }
    // A refused registration was told once: as the message when one is given, else as one error
    // box that contains errorPart.
    void expectTold(const char* message, const char* errorPart) {
        if (*message) {
            EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(message)});
        } else {
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errors[0].contains(QString::fromUtf8(errorPart))) << dialogs.errors[0].toStdString();
        }
    }

    std::unique_ptr<TempDir> dir;
    ScriptedDialogs dialogs;
    FixedClock clock{std::chrono::year(2022) / std::chrono::October / std::chrono::day(20)};
    std::optional<bolk::Tdm> dm;
    std::unique_ptr<bolk::TBolkF> form;
};

}  // namespace testsupport
