#pragma once

namespace zqtest {

// From now on, the allocation with index fail_at (0-based) made by the
// library fails with ENOMEM; with sticky, every later one fails too.
void arm_alloc_failure(long fail_at, bool sticky);

// Stops failing; returns how many allocations were seen since arming.
long disarm_alloc_failure();

} // namespace zqtest
