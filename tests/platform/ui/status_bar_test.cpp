// The status bar: aligned along the bottom of its parent, holding one line of text, never a
// tab stop.
#include "platform/ui/controls.h"
#include "tests/support/qt_printers.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(StatusBar, LiesAlongTheBottomAndKeepsItsText) {
    ui::Form form(QStringLiteral("F"), QStringLiteral("status"));
    form.setClientBounds(0, 0, 400, 300);
    ui::StatusBar bar(form, form.client(), QStringLiteral("StatusBar1"));
    bar.setBounds(0, 0, 0, 19);
    bar.setAlign(ui::Align::Bottom);
    form.show();
    EXPECT_EQ(bar.widget()->geometry(), QRect(0, 281, 400, 19));
    EXPECT_EQ(bar.text(), QString());
    bar.setText(QStringLiteral("読込中"));
    EXPECT_EQ(bar.text(), QStringLiteral("読込中"));
    EXPECT_EQ(bar.widget()->focusPolicy(), Qt::NoFocus);
}

}  // namespace
