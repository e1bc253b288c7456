// Dialogs for tests: every message, question and error is recorded, with the button Enter would
// press on each question; questions are answered from a script (はい when the script is empty;
// an answer left out, std::nullopt, is Enter: the question's default button). Installed for the
// lifetime of the object.
#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <deque>
#include <optional>

namespace testsupport {

class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs() : previous_(&ui::dialogs()) { ui::setDialogs(this); }
    ~ScriptedDialogs() override { ui::setDialogs(previous_); }

    using ui::Dialogs::question;
    void message(const QString& text) override { messages << text; }
    bool question(const QString& text, ui::Answer preset) override {
        questions << text;
        presets << preset;
        if (answers.empty()) return true;
        const std::optional<bool> a = answers.front();
        answers.pop_front();
        return a.value_or(preset == ui::Answer::Yes);
    }
    void error(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList questions;
    QList<ui::Answer> presets;  // the default button of each question, in order
    QStringList errors;
    std::deque<std::optional<bool>> answers;

private:
    ui::Dialogs* previous_;
};

}  // namespace testsupport
