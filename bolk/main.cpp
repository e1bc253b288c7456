// Bolk: bank accounts and cash. Creates the main form, then the data module, and runs.
#include "bolk/bolk_form.h"

int main(int argc, char** argv) {
    return framework::runProgram<bolk::TBolkF, bolk::Tdm>(
        argc, argv, QStringLiteral("Bolk 口座・現金出納: 銀行口座と現金の出入りを残高とともに記録し、残高を集計します。"));
}
