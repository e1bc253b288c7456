// A framework form without a window, for the commands.
#include "framework/headless_form.h"

#include "platform/ui/dialogs.h"

#include <exception>

namespace framework {

// Runs one command's action against the framework without a window: the global dialogs are
// swapped, a data module and form live just for the action, and what it throws becomes a message
// and a status.
int runHeadless(const ProgramTraits& traits, ui::Dialogs& dialogs, const std::function<int(HeadlessForm&)>& action) {
    ui::Dialogs& previous = ui::dialogs();
    ui::setDialogs(&dialogs);
    int status = 2;
    {
        // Declared before the form, which keeps a pointer to it, so the form is destroyed first;
        // both are gone before the earlier dialogs return.
        DataModule dm(traits.hasLookupQuery);
        HeadlessForm form(traits);
        form.attachDataModule(dm);
        try {
            status = action(form);
        } catch (const sys::Reported&) {
            // already told
        } catch (const sys::Error& e) {
            dialogs.error(e.text());
        } catch (const std::exception& e) {
            dialogs.error(QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください\n詳細: ") +
                          QString::fromUtf8(e.what()));
        }
    }
    ui::setDialogs(&previous);
    return status;
}

int runInTerminal(const ProgramTraits& traits, const std::function<int(HeadlessForm&)>& action) {
    ui::TerminalDialogs terminal;
    return runHeadless(traits, terminal, action);
}

int rebuildCatalog(HeadlessForm& form, const QString& folder, const QString& database) {
    form.setDefinitionFolder(folder);
    form.dm().csq.setDatabase(database);
    // A failure raised here skips the return below, so under runHeadless it ends as 2, while
    // refused lines give 1.
    form.uqTst(3);
    return form.rebuildProblems().isEmpty() ? 0 : 1;
}

}  // namespace framework
