// Bolk's tables in bootstrap order with their example rows, and its differences in the shared
// operations.
#pragma once

#include "framework/record_form.h"

namespace bolk {

// Bolk's program traits; refresh steps of the example rows are left to the window.
framework::ProgramTraits programTraits();

}  // namespace bolk
