// Running a program: the application, its message loop, and the busy cursor shown while a
// statement runs.
#pragma once

#include <functional>

namespace ui {

// Runs a program: initialises the application, then runs body, which creates the windows and
// returns what runMessageLoop() returns; that is the process's exit status.
int runApplication(int argc, char** argv, const std::function<int()>& body);
// Runs the message loop until the last window closes; its exit status.
int runMessageLoop();

// Shows the busy cursor while alive (while a statement runs).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_;
};

}  // namespace ui
