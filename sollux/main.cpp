// Sollux: the weather and daylight log. Creates the main form, then the data module, and runs.
#include "sollux/sollux_form.h"

int main(int argc, char** argv) {
    return framework::runProgram<sollux::TSolluxF, sollux::Tdm>(
        argc, argv, QStringLiteral("Sollux 天気・日長記録: 毎日の天気・気温・湿度と、日の出・日の入りの時刻を計算値と並べて記録します。"));
}
