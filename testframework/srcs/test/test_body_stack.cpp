// SPDX-License-Identifier: MIT
// A test's body on a stack of its own, for the leak check.
//
// LeakSanitizer scans the live part of every thread's stack for pointers. A
// body's frames lie below the frame of the check once the body has returned,
// and the check's own frames reuse those bytes: a dead slot that still holds
// the address of a lost block then sits inside a live frame, and the block
// counts as reachable. So when the program has LeakSanitizer, the set-up,
// the body and the teardown run on a stack mapped for them, and the test's
// process switches back to its first stack and unmaps that one before the
// check: no byte the body wrote on a stack is left. The registers come back
// from the context saved before the body started, so none of them keeps one
// of the body's values either.
//
// A program without LeakSanitizer runs its bodies where they always ran:
// the mapping would cost every test its first page faults for nothing.
#include "test/test_run.hpp"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <ucontext.h>
#define QK_HAS_UCONTEXT 1
#endif
#include <unistd.h>

// AddressSanitizer's fiber annotations and its shadow memory, when the
// program has them (weak: null in a program without the sanitizer). Told of
// the switch, the sanitizer knows which stack is in use, so a body that calls
// exit() or longjmp() is not taken for a stack overflow, and the shadow of
// the unmapped stack is left clean for whatever is mapped there next.
extern "C" {
void __sanitizer_start_switch_fiber(void **fake_stack_save, const void *bottom, size_t size)
    __attribute__((weak));
void __sanitizer_finish_switch_fiber(void *fake_stack_save, const void **bottom_old,
                                     size_t *size_old) __attribute__((weak));
void __asan_unpoison_memory_region(void const volatile *addr, size_t size) __attribute__((weak));
void __lsan_register_root_region(const void *p, size_t size) __attribute__((weak));
void __lsan_unregister_root_region(const void *p, size_t size) __attribute__((weak));
}

#if defined(QK_HAS_UCONTEXT)
namespace qk {

struct BodyStack {
    ucontext_t first; // the test's process before the body: where it comes back
    ucontext_t body;
    unsigned char *base = nullptr; // the mapping, its lowest page a guard
    size_t size = 0;
    t_test *test = nullptr;
    bool active = false; // the body's stack is in use
    volatile bool left = false; // set before the way back: getcontext returns twice
    void *fake_stack = nullptr;
    const void *first_bottom = nullptr; // the first stack, as the sanitizer knows it
    size_t first_size = 0;
    uintptr_t first_live = 0; // the lowest live byte of the first stack while the body runs
    const void *root = nullptr; // [root, root + root_size): that live part, a root region
    size_t root_size = 0;
};

namespace {

constexpr size_t kDefaultStack = 8u << 20;
constexpr size_t kLargestStack = 256u << 20;

// As large as the first stack may grow, so that a body that recurses deep
// behaves as it did there (a stack overflow still ends it by SIGSEGV).
size_t stack_size(size_t page) {
    rlimit limit{};
    size_t size = kDefaultStack;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        size = static_cast<size_t>(limit.rlim_cur);
    if (size < 16 * page) size = 16 * page;
    if (size > kLargestStack) size = kLargestStack;
    return (size + page - 1) / page * page;
}

// makecontext passes int arguments: the record's address in two halves.
void body_entry(unsigned high, unsigned low) {
    uintptr_t address = (static_cast<uintptr_t>(high) << 16 << 16) | low;
    auto *stack = reinterpret_cast<BodyStack *>(address);
    if (__sanitizer_finish_switch_fiber != nullptr)
        __sanitizer_finish_switch_fiber(nullptr, &stack->first_bottom, &stack->first_size);
    // Told of the switch, the sanitizer scans this stack alone: a body that
    // ends the process (exit) would have its check at exit take what only the
    // first stack's live frames hold (the runner's records) for leaks. Those
    // frames are a root region while the body runs.
    auto bottom = reinterpret_cast<uintptr_t>(stack->first_bottom);
    uintptr_t top = bottom + stack->first_size;
    if (__lsan_register_root_region != nullptr && stack->first_live > bottom &&
        stack->first_live < top) {
        stack->root = reinterpret_cast<const void *>(stack->first_live);
        stack->root_size = top - stack->first_live;
        __lsan_register_root_region(stack->root, stack->root_size);
    }
    t_test *test = stack->test;
    RunContext *run = context(test);
    if (test->setup != nullptr) test->setup(test);
    run->setup_done = 1;
    test->fn(test);
    end_test(test); // comes back through leave_body_stack
}

bool on_stack(const BodyStack *stack) {
    unsigned char here = 0;
    auto at = reinterpret_cast<uintptr_t>(&here);
    auto base = reinterpret_cast<uintptr_t>(stack->base);
    return at >= base && at < base + stack->size;
}

} // namespace

bool run_on_body_stack(t_test *test, size_t page) {
    BodyStack stack;
    stack.size = stack_size(page) + page;
    void *map = mmap(nullptr, stack.size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (map == MAP_FAILED) return false;
    stack.base = static_cast<unsigned char *>(map);
    if (mprotect(stack.base, page, PROT_NONE) != 0 || getcontext(&stack.body) != 0) {
        munmap(map, stack.size);
        return false;
    }
    stack.test = test;
    stack.body.uc_stack.ss_sp = stack.base;
    stack.body.uc_stack.ss_size = stack.size;
    stack.body.uc_link = nullptr; // the body never returns from body_entry
    auto address = reinterpret_cast<uintptr_t>(&stack);
    makecontext(&stack.body, reinterpret_cast<void (*)()>(body_entry), 2,
                static_cast<unsigned>(address >> 16 >> 16), static_cast<unsigned>(address));
    RunContext *run = context(test);
    run->body_stack = &stack;
    stack.active = true;
    stack.first_live = reinterpret_cast<uintptr_t>(&stack);
    if (__sanitizer_start_switch_fiber != nullptr)
        __sanitizer_start_switch_fiber(&stack.fake_stack, stack.base, stack.size);
    // getcontext and setcontext, not swapcontext: AddressSanitizer warns of
    // the latter on standard error, in every test.
    getcontext(&stack.first);
    if (!stack.left) setcontext(&stack.body);
    // Back from leave_body_stack, on the first stack.
    if (__sanitizer_finish_switch_fiber != nullptr)
        __sanitizer_finish_switch_fiber(stack.fake_stack, nullptr, nullptr);
    run->body_stack = nullptr;
    if (stack.root != nullptr && __lsan_unregister_root_region != nullptr)
        __lsan_unregister_root_region(stack.root, stack.root_size);
    if (__asan_unpoison_memory_region != nullptr)
        __asan_unpoison_memory_region(stack.base + page, stack.size - page);
    munmap(stack.base, stack.size);
    // What getcontext and makecontext stored: the body's start, nothing of its run.
    explicit_bzero(&stack.body, sizeof stack.body);
    return true;
}

void leave_body_stack(BodyStack *stack) {
    if (stack == nullptr || !stack->active || !on_stack(stack)) return;
    stack->active = false;
    stack->left = true;
    if (__sanitizer_start_switch_fiber != nullptr) // this stack dies: no fake stack to keep
        __sanitizer_start_switch_fiber(nullptr, stack->first_bottom, stack->first_size);
    setcontext(&stack->first); // saves nothing of the body's registers
    _exit(126);                // setcontext failed: the test ends with no result
}

} // namespace qk
#else
// A C library without getcontext and makecontext (musl): the body runs on
// the test process's own stack, and the check clears the dead stack instead.
namespace qk {

bool run_on_body_stack(t_test *, size_t) { return false; }

void leave_body_stack(BodyStack *) {}

} // namespace qk
#endif
