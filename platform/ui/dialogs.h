// Message boxes the programs show: a plain message with OK, a Yes/No question (はい/いいえ, はい
// the default that Enter answers) and the error box. Injectable, so tests script the answers.
#pragma once

#include <QString>

namespace ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message box with OK; returns when it is answered.
    virtual void message(const QString& text) = 0;
    // A question with はい and いいえ; true for はい.
    virtual bool question(const QString& text) = 0;
    // The error box for a failure that ended an action.
    virtual void error(const QString& text) = 0;
};

// Real message boxes over Qt (parented to the active window).
class WindowDialogs : public Dialogs {
public:
    void message(const QString& text) override;
    bool question(const QString& text) override;
    void error(const QString& text) override;
};

// Messages to standard output, errors to standard error, questions answered はい; for commands.
class TerminalDialogs : public Dialogs {
public:
    void message(const QString& text) override;
    bool question(const QString& text) override;
    void error(const QString& text) override;
};

// The dialogs in use: WindowDialogs unless another was installed.
Dialogs& dialogs();
// Installs d (nullptr restores the window dialogs); the caller keeps d alive.
void setDialogs(Dialogs* d);

}  // namespace ui
