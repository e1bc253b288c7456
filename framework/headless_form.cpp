// A framework form without a window, for the commands.
#include "framework/headless_form.h"

#include "platform/ui/dialogs.h"

#include <exception>

namespace framework {

int runInTerminal(const ProgramTraits& traits, const std::function<int(HeadlessForm&)>& action) {
    ui::TerminalDialogs terminal;
    ui::setDialogs(&terminal);
    DataModule dm(traits.hasLookupQuery);
    HeadlessForm form(traits);
    form.attachDataModule(dm);
    int status = 2;
    try {
        status = action(form);
    } catch (const sys::Reported&) {
        // already told
    } catch (const sys::Error& e) {
        terminal.error(e.text());
    } catch (const std::exception& e) {
        terminal.error(QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください\n詳細: ") +
                       QString::fromUtf8(e.what()));
    }
    ui::setDialogs(nullptr);
    return status;
}

}  // namespace framework
