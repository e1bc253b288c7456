// Sollux: the weather and daylight log. Creates the main form, then the data module, and runs.
#include "sollux/sollux_form.h"

#include <QApplication>
#include <optional>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::optional<sollux::Tdm> dm;  // outlives the form, whose grids show its queries
    sollux::TSolluxF form;
    dm.emplace();
    form.attach(*dm);
    form.window().show();
    return app.exec();
}
