/* SPDX-License-Identifier: MIT */
#pragma once

#include <cstddef>

namespace zqtest {

// From now on, the allocation with index fail_at (0-based) made by the
// library fails with ENOMEM; with sticky, every later one fails too.
void arm_alloc_failure(long fail_at, bool sticky);

// Stops failing; returns how many allocations were seen since arming.
long disarm_alloc_failure();

// One heap call of the code linked into this program, as the wrappers saw it.
struct HeapCall {
    enum Kind : unsigned char { Malloc, Calloc, Realloc, Free } kind;
    void *in;  // realloc's and free's pointer
    void *out; // the allocation's result
    size_t size;
};

// The heap calls made while the log is open; the first kMaxLogged are kept
// in order, `count` has them all.
struct HeapLog {
    static constexpr int kMaxLogged = 64;
    HeapCall calls[kMaxLogged];
    long count;
};

// Opens a fresh log; closing it returns what it saw. The wrappers write the
// log with no allocation of their own, so a signal handler may call them.
void open_heap_log();
HeapLog close_heap_log();

} // namespace zqtest
