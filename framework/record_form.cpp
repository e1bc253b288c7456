// The base of the three programs' main forms: the shared framework state and operations.
#include "framework/record_form.h"
