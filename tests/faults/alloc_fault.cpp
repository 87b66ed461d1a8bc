// Allocation fault injection for the code linked into this test program:
// the library's calls to malloc, calloc and realloc are routed here with the
// linker's --wrap, so gtest and the C library keep the real allocator.
#include "alloc_fault.hpp"

#include <cerrno>
#include <cstddef>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
}

namespace zqtest {

namespace {
// The countdown is the test program's own state: the allocation with index
// `fail_at` (0-based) fails, and every one after it while `sticky` is set.
long g_fail_at = -1;
long g_seen = 0;
bool g_sticky = false;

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

} // namespace zqtest

extern "C" {

void *__wrap_malloc(size_t size) {
    if (zqtest::should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_malloc(size);
}

void *__wrap_calloc(size_t n, size_t size) {
    if (zqtest::should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_calloc(n, size);
}

void *__wrap_realloc(void *p, size_t size) {
    if (zqtest::should_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_realloc(p, size);
}

} // extern "C"
