// Dialogs for tests: every message, question and error is recorded; questions are answered from
// a script (はい when the script is empty). Installed for the lifetime of the object.
#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace testsupport {

class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs() : previous_(&ui::dialogs()) { ui::setDialogs(this); }
    ~ScriptedDialogs() override { ui::setDialogs(previous_); }

    void message(const QString& text) override { messages << text; }
    bool question(const QString& text) override {
        questions << text;
        if (answers.empty()) return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void error(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList questions;
    QStringList errors;
    std::deque<bool> answers;

private:
    ui::Dialogs* previous_;
};

}  // namespace testsupport
