// Internal to libqk: the suite's report line.
#pragma once

#include "suite.h"

namespace qk {

// ">>>> name.spec.c ----- [Ok !] ..F [FAIL] name -> reason", no line break.
void suite_print_result(t_suite *suite);

} // namespace qk
