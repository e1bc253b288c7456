// A framework form without a window, for the commands: its start-up hooks do nothing, and the
// messages of its operations go to the terminal.
#pragma once

#include "framework/record_form.h"

#include <functional>

namespace framework {

class HeadlessForm : public RecordForm {
public:
    explicit HeadlessForm(ProgramTraits traits) : RecordForm(std::move(traits)) {}

protected:
    QString startupMarkerText() const override { return {}; }
    QString startupMarkerDesign() const override { return {}; }
    void startupSteps() override {}
};

// Runs action on a headless form with the program's traits and its own data module, messages
// and questions on the terminal. Returns action's status, or 2 after printing a failure.
int runInTerminal(const ProgramTraits& traits, const std::function<int(HeadlessForm&)>& action);

}  // namespace framework
