// Message boxes the programs show: a plain message with OK, a Yes/No question (はい(Y) and いいえ(N),
// Y and N their keys, Enter answering the default button the caller chooses) and the error box.
// Injectable, so tests script the answers.
#pragma once

#include <QString>

namespace ui {

// The button of a question that Enter presses.
enum class Answer { Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message box with OK; returns when it is answered.
    virtual void message(const QString& text) = 0;
    // A question with はい and いいえ, preset the button Enter presses; true for はい.
    virtual bool question(const QString& text, Answer preset) = 0;
    // A question whose default button is はい.
    bool question(const QString& text) { return question(text, Answer::Yes); }
    // The error box for a failure that ended an action.
    virtual void error(const QString& text) = 0;
};

// Real message boxes over Qt (parented to the active window).
class WindowDialogs : public Dialogs {
public:
    using Dialogs::question;
    void message(const QString& text) override;
    bool question(const QString& text, Answer preset) override;
    void error(const QString& text) override;
};

// Messages to standard output, errors to standard error, questions answered はい; for commands.
class TerminalDialogs : public Dialogs {
public:
    using Dialogs::question;
    void message(const QString& text) override;
    bool question(const QString& text, Answer preset) override;
    void error(const QString& text) override;
};

// The dialogs in use: WindowDialogs unless another was installed.
Dialogs& dialogs();
// Installs d (nullptr restores the window dialogs); the caller keeps d alive.
void setDialogs(Dialogs* d);

}  // namespace ui
