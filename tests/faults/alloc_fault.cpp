// SPDX-License-Identifier: MIT
// Allocation fault injection and a log of heap calls for the code linked
// into this test program: the library's calls to malloc, calloc, realloc and
// free are routed here with the linker's --wrap, so gtest and the C library
// keep the real allocator.
#include "alloc_fault.hpp"

#include <cerrno>
#include <cstddef>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
void __real_free(void *p);
}

namespace zqtest {

namespace {
// The countdown is the test program's own state: the allocation with index
// `fail_at` (0-based) fails, and every one after it while `sticky` is set.
long g_fail_at = -1;
long g_seen = 0;
bool g_sticky = false;

bool g_logging = false;
HeapLog g_log{};

void log_call(HeapCall::Kind kind, void *in, void *out, size_t size) {
    if (!g_logging) return;
    if (g_log.count < HeapLog::kMaxLogged) g_log.calls[g_log.count] = {kind, in, out, size};
    ++g_log.count;
}

bool should_fail() {
    if (g_fail_at < 0) return false;
    long index = g_seen++;
    return index == g_fail_at || (g_sticky && index > g_fail_at);
}
} // namespace

void arm_alloc_failure(long fail_at, bool sticky) {
    g_fail_at = fail_at;
    g_seen = 0;
    g_sticky = sticky;
}

long disarm_alloc_failure() {
    long seen = g_seen;
    g_fail_at = -1;
    g_seen = 0;
    return seen;
}

void open_heap_log() {
    g_log.count = 0;
    g_logging = true;
}

HeapLog close_heap_log() {
    g_logging = false;
    return g_log;
}

} // namespace zqtest

extern "C" {

void *__wrap_malloc(size_t size) {
    void *out = nullptr;
    if (zqtest::should_fail())
        errno = ENOMEM;
    else
        out = __real_malloc(size);
    zqtest::log_call(zqtest::HeapCall::Malloc, nullptr, out, size);
    return out;
}

void *__wrap_calloc(size_t n, size_t size) {
    void *out = nullptr;
    if (zqtest::should_fail())
        errno = ENOMEM;
    else
        out = __real_calloc(n, size);
    zqtest::log_call(zqtest::HeapCall::Calloc, nullptr, out, n * size);
    return out;
}

void *__wrap_realloc(void *p, size_t size) {
    void *out = nullptr;
    if (zqtest::should_fail())
        errno = ENOMEM;
    else
        out = __real_realloc(p, size);
    zqtest::log_call(zqtest::HeapCall::Realloc, p, out, size);
    return out;
}

void __wrap_free(void *p) {
    zqtest::log_call(zqtest::HeapCall::Free, p, nullptr, 0);
    __real_free(p);
}

} // extern "C"
