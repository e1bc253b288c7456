// Sollux's data module: the shared connection and queries plus the two grid queries.
#pragma once

#include "framework/data_module.h"

namespace sollux {

class Tdm : public framework::DataModule {
public:
    Tdm();
    db::Query q1;  // ATNKI, shown by dg1
    db::Query q2;  // ATNHD, shown by dg2
};

}  // namespace sollux
