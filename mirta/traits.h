// Mirta's tables in bootstrap order with their example rows, and its differences in the shared
// operations.
#pragma once

#include "framework/record_form.h"

namespace mirta {

// Mirta's program traits; refresh steps of the example rows are left to the window.
framework::ProgramTraits programTraits();

}  // namespace mirta
