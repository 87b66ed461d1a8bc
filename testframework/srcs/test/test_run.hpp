// Internal to libqk: what a running test shares between its body's helpers
// (test_assert_prep, test_fail) and the runner, and the records a child sends
// its parent over the report pipe.
//
// Every record carries the test's whole state (texts capped at kTextMax), so
// the parent only keeps the latest: the last prepared assertion is known even
// when the test then crashes. A record fits one pipe write of at most
// PIPE_BUF bytes, so records from a test's own forks never interleave.
#pragma once

#include "test.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>

namespace qk {

struct RunContext {
    std::jmp_buf jump; // test_fail jumps here to end the body
    int report_fd;     // write end of the report pipe in the child; -1 in-process
};

inline constexpr size_t kTextMax = 1024;
inline constexpr uint8_t kMagic = 0x51;

enum RecordKind : uint8_t {
    kRecordPrep = 1, // an assertion was prepared
    kRecordDone = 2, // the body ended: returned or failed an assertion
};

enum RecordFlags : uint8_t {
    kHasCond = 1,
    kHasMsg = 2,
};

struct RecordHead {
    uint8_t magic;
    uint8_t kind;
    uint8_t flags;
    uint8_t is_fail;
    int32_t expected_signum;
    uint16_t cond_len;
    uint16_t msg_len;
};

// Sends the test's state (child side); errors are ignored: a lost record
// shows up in the parent as a test that never reported.
void send_record(int fd, RecordKind kind, const t_test *test);

} // namespace qk

namespace qk {

// What the parent learned from one isolated run.
struct Outcome {
    int start_errno = 0;    // nonzero: the test could not be started (pipe, fork)
    bool timed_out = false; // the runner killed it at its time limit
    int status = 0;         // waitpid status of the child
    bool got_report = false;
    bool got_done = false;  // the body ended through the runner, not by exit or a signal
    bool corrupt = false;   // the report pipe carried something that is not a record
    // The latest state the child reported.
    bool is_fail = false;
    int expected_signum = 0;
    bool has_cond = false;
    bool has_msg = false;
    char cond[kTextMax + 1]; // valid only with has_cond
    char msg[kTextMax + 1];  // valid only with has_msg
    // Captured standard output (kept only when asked), malloc'ed.
    char *output = nullptr;
    size_t output_len = 0;
};

// Runs the test's body in a child process of its own process group, with
// standard output captured, and waits at most timeout_ms for it.
void run_isolated(t_test *test, int timeout_ms, bool keep_output, Outcome *out);

// The child's side: never returns.
[[noreturn]] void run_child(t_test *test, int report_fd, int out_fd, int parent_pid);

} // namespace qk
