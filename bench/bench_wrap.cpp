// SPDX-License-Identifier: MIT
// Link-time wrappers (-Wl,--wrap=write,--wrap=malloc,...) that count what the
// library and the benchmark's own code do: write calls and bytes, and heap
// bytes outstanding with their peak. The C library's internal writes (those
// of dprintf and printf) are not seen here.
#include "bench_support.hpp"

#include <malloc.h>

extern "C" {
ssize_t __real_write(int fd, const void *buf, size_t n);
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
void __real_free(void *p);
}

namespace zqbench {
IoStats &io_stats() {
    static IoStats stats; // the benchmark runs on one thread
    return stats;
}
} // namespace zqbench

namespace {
void account(void *p, int sign) {
    if (p == nullptr) return;
    auto &s = zqbench::io_stats();
    s.heap_now += sign * static_cast<int64_t>(malloc_usable_size(p));
    if (s.heap_now > s.heap_peak) s.heap_peak = s.heap_now;
}
} // namespace

extern "C" {

ssize_t __wrap_write(int fd, const void *buf, size_t n) {
    auto &s = zqbench::io_stats();
    ++s.writes;
    ssize_t r = s.sink ? static_cast<ssize_t>(n) : __real_write(fd, buf, n);
    if (r > 0) s.bytes += static_cast<uint64_t>(r);
    return r;
}

void *__wrap_malloc(size_t size) {
    void *p = __real_malloc(size);
    account(p, 1);
    return p;
}

void *__wrap_calloc(size_t n, size_t size) {
    void *p = __real_calloc(n, size);
    account(p, 1);
    return p;
}

void *__wrap_realloc(void *p, size_t size) {
    account(p, -1);
    void *q = __real_realloc(p, size);
    account(q != nullptr ? q : p, 1);
    return q;
}

void __wrap_free(void *p) {
    account(p, -1);
    __real_free(p);
}

} // extern "C"
