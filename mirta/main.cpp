// Mirta: until its window is built, prepares SQDB.DB in the current directory (its tables and
// example rows, from the catalog) and says that the window is not there yet.
#include "mirta/traits.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

class Preparer : public framework::RecordForm {
public:
    Preparer() : RecordForm(mirta::programTraits()) {}

private:
    QString startupMarkerText() const override { return {}; }
    QString startupMarkerDesign() const override { return {}; }
    void startupSteps() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::TerminalDialogs terminal;
    ui::setDialogs(&terminal);
    framework::DataModule dm(mirta::programTraits().hasLookupQuery);
    Preparer form;
    form.attachDataModule(dm);
    try {
        form.uqCdb();
    } catch (const sys::Error& e) {
        terminal.error(e.text());
        return 2;
    } catch (const std::exception& e) {
        terminal.error(QString::fromUtf8(e.what()));
        return 2;
    }
    std::printf("Mirta: SQDB.DB is ready; the Mirta window is not built yet.\n");
    return 0;
}
