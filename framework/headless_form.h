// A framework form without a window, for the commands: its start-up hooks do nothing, and the
// messages of its operations go to the terminal.
#pragma once

#include "framework/record_form.h"

#include <functional>

namespace ui {
class Dialogs;
}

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
// and questions going to dialogs (the dialogs in use before come back afterwards). Returns
// action's status, or 2 after telling a failure there.
int runHeadless(const ProgramTraits& traits, ui::Dialogs& dialogs, const std::function<int(HeadlessForm&)>& action);

// runHeadless with the messages and questions on the terminal.
int runInTerminal(const ProgramTraits& traits, const std::function<int(HeadlessForm&)>& action);

// Rebuilds the table catalog of the database file database from the definition files in folder:
// 0 when every line was stored, 1 when some were refused (the form's rebuildProblems() lists
// them); raises the failure that left the catalog as it was.
int rebuildCatalog(HeadlessForm& form, const QString& folder, const QString& database);

}  // namespace framework
