// Start-up of the real window: a database without a catalog is told once, with how to build it,
// and retried only when the user comes back to the window; a later activation changes nothing.
#include "tests/sollux/sollux_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

void sendToWindow(QWidget* w, QEvent::Type type) {
    QEvent e(type);
    QApplication::sendEvent(w, &e);
}

TEST(SolluxStartup, MissingCatalogIsToldOnceAndRetriedWhenTheUserReturns) {
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    std::optional<sollux::Tdm> dm;
    sollux::TSolluxF form;
    dm.emplace();
    form.attach(*dm);
    ASSERT_TRUE(testsupport::showActive(form.window().widget()));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("sqdb-catalog")));
    EXPECT_EQ(form.c11cntL->caption(), QStringLiteral("c11cntL"));
    EXPECT_EQ(form.b12dtE->text(), QStringLiteral("b12dtE"));

    sendToWindow(form.window().widget(), QEvent::WindowActivate);  // after the error box closes
    EXPECT_EQ(dialogs.errors.size(), 1);

    sendToWindow(form.window().widget(), QEvent::WindowDeactivate);  // the user goes away ...
    sendToWindow(form.window().widget(), QEvent::WindowActivate);    // ... and comes back
    EXPECT_EQ(dialogs.errors.size(), 2);
}

TEST(SolluxStartup, LaterActivationsDoNotRepeatTheSetUp) {
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    testsupport::FixedClock clock{std::chrono::year(2022) / 10 / 20};
    testsupport::buildShippedCatalog();
    std::optional<sollux::Tdm> dm;
    sollux::TSolluxF form;
    dm.emplace();
    form.attach(*dm);
    ASSERT_TRUE(testsupport::showActive(form.window().widget()));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    form.b12dtE->setText(QStringLiteral("typed"));
    sendToWindow(form.window().widget(), QEvent::WindowDeactivate);
    sendToWindow(form.window().widget(), QEvent::WindowActivate);
    EXPECT_EQ(form.b12dtE->text(), QStringLiteral("typed"));
}

}  // namespace
