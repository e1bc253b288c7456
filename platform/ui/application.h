// Running a program: the application, its message loop, and the busy cursor shown while a
// statement runs.
#pragma once

#include <functional>
#include <memory>

class QTranslator;

namespace ui {

// Qt's own texts (standard buttons, the print and file dialogs) in Japanese whatever the locale:
// Qt's Japanese translation (qtbase_ja.qm from Qt's translations folder, Debian's
// qt6-translations-l10n) installed into the running application while this lives.
class QtJapanese {
public:
    QtJapanese();
    ~QtJapanese();
    QtJapanese(const QtJapanese&) = delete;
    QtJapanese& operator=(const QtJapanese&) = delete;

    // False when the translation is not installed: Qt's texts stay English.
    bool loaded() const { return loaded_; }

private:
    std::unique_ptr<QTranslator> translator_;
    bool loaded_;
};

// Runs a program: initialises the application with Qt's Japanese texts, then runs body, which creates the windows and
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
