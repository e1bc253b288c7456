// Mirta: the investment ledger. Creates the main form, then the data module, and runs.
#include "mirta/mirta_form.h"

int main(int argc, char** argv) {
    return framework::runProgram<mirta::TMirtaF, mirta::Tdm>(
        argc, argv, QStringLiteral("Mirta 運用記録: 投資口座の日々と月々の運用成績を記録し、36か月の運用予測を立てます。"));
}
