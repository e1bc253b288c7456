// The event boundary: every handler of the controls runs inside it, and an exception that leaves
// a handler is shown in the error box instead of ending the program.
#pragma once

#include <QString>
#include <functional>

namespace ui {

// Runs f; an exception that leaves it is shown in the error box and swallowed, so the window
// stays usable. Every event handler of the controls runs through it. A conversion or overflow
// error that names no field is shown as being about subject (the caption of the field whose event
// ran), when one is given. The failure hooks run before a failure is shown. True when f ran to its end.
bool guarded(const std::function<void()>& f, const QString& subject = QString());

// Adds a hook that runs after a handler failed, before its failure is shown (a form shows its
// tables again after an action that was undone); gives the id that removes it.
int addFailureHook(std::function<void()> hook);
void removeFailureHook(int id);

namespace detail {

// Shows text in the error box; a failure of the box itself goes to standard error.
void showError(const QString& text) noexcept;

}  // namespace detail

}  // namespace ui
