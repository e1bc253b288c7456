// Mirta: until its window is built, prepares SQDB.DB in the current directory (its tables and
// example rows, from the catalog) and says that the window is not there yet.
#include "mirta/traits.h"
#include "framework/headless_form.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return framework::runInTerminal(mirta::programTraits(), [](framework::HeadlessForm& form) {
        try {
            form.uqCdb();
        } catch (const db::DatabaseError& e) {
            throw sys::Error(framework::RecordForm::startupFailureText(e.text()));
        }
        std::printf("Mirta: SQDB.DB is ready; the Mirta window is not built yet.\n");
        return 0;
    });
}
