// SPDX-License-Identifier: MIT
// qk_mock_call: a call of a mocked function, checked against the running
// test's script; and finish_mocks, the script's end with the test.
//
// A failure names the function, the call (counted from 1) and the argument,
// with both values as the parameter's type shows them, at the place where
// the test scripted what the call broke.
#include "mock/mock_script.hpp"
#include "qk_report.hpp"
#include "test/test_run.hpp"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers a call of a mocked function from the test's script, or leaves it to the real function.
// qk_mock_call numbers the call, checks the expectations stored under that number and returns 1
// when the script has dealt with the call, 0 when it has not. Message puts a mismatch into words
// and fail reports it. At the end of the test finish_mocks walks the run's list of used mocks,
// reports scripted calls that were not made and frees each script.
constexpr size_t kShown = 48; // bytes of a string shown in a failure

struct Message {
    char buf[512];
    size_t len = 0;
    [[gnu::format(printf, 2, 3)]] void add(const char *format, ...) {
        if (len >= sizeof buf) return;
        va_list ap;
        va_start(ap, format);
        int n = std::vsnprintf(buf + len, sizeof buf - len, format, ap);
        va_end(ap);
        // vsnprintf returns the length the whole text needs, not what it wrote, so len is held at
        // 511, the place of the null: with len 500 and n 20, the sum 520 does not fit and len
        // becomes 511.
        if (n > 0) len = len + static_cast<size_t>(n) < sizeof buf ? len + n : sizeof buf - 1;
    }
    void text(const char *s) {
        if (s == nullptr) return add("(null)");
        // Room for four characters for each of the 48 bytes, and the null.
        char shown[4 * kShown + 1];
        size_t n = std::strlen(s);
        char cut[kShown + 1];
        std::memcpy(cut, s, n < kShown ? n : kShown);
        cut[n < kShown ? n : kShown] = '\0';
        qk::escape_name(cut, shown, sizeof shown);
        add("\"%s\"%s", shown, n > kShown ? "..." : "");
    }
    // A value of `size` bytes, as its kind shows it.
    void value(const unsigned char *bytes, size_t size, int kind) {
        if (kind == QK_MOCK_SIGNED || kind == QK_MOCK_UNSIGNED) {
            unsigned long long u = 0;
            long long s = 0;
            switch (size) {
            // memcpy reads the value whatever the alignment of bytes. Both readings are made and
            // kind picks one: the byte 0xff shows as -1 or as 255.
            case 1: { int8_t v; uint8_t w; std::memcpy(&v, bytes, 1); std::memcpy(&w, bytes, 1); s = v; u = w; break; }
            case 2: { int16_t v; uint16_t w; std::memcpy(&v, bytes, 2); std::memcpy(&w, bytes, 2); s = v; u = w; break; }
            case 4: { int32_t v; uint32_t w; std::memcpy(&v, bytes, 4); std::memcpy(&w, bytes, 4); s = v; u = w; break; }
            case 8: { int64_t v; uint64_t w; std::memcpy(&v, bytes, 8); std::memcpy(&w, bytes, 8); s = v; u = w; break; }
            default: return hex(bytes, size);
            }
            return kind == QK_MOCK_SIGNED ? add("%lld", s) : add("%llu", u);
        }
        if (kind == QK_MOCK_FLOAT) {
            if (size == sizeof(float)) { float f; std::memcpy(&f, bytes, size); return add("%.9g", static_cast<double>(f)); }
            if (size == sizeof(double)) { double d; std::memcpy(&d, bytes, size); return add("%.17g", d); }
            if (size == sizeof(long double)) { long double d; std::memcpy(&d, bytes, size); return add("%.21Lg", d); }
        }
        // Chosen by size alone: on a 64-bit platform an 8-byte struct is shown as a pointer too.
        if (size == sizeof(void *)) {
            void *p;
            std::memcpy(&p, bytes, size);
            return add("%p", p);
        }
        hex(bytes, size);
    }
    void hex(const unsigned char *bytes, size_t size) {
        add("{");
        for (size_t i = 0; i < size && i < 32; ++i)
            add(i == 0 ? "%02x" : " %02x", bytes[i]);
        add(size > 32 ? " ...}" : "}");
    }
};

// Only finish_mocks passes fatal as false, because it still has mocks to clear after the failure.
void fail(t_test *test, const Message &m, const char *file, int line, bool fatal) {
    test_assert_prep(test, "mock", m.buf, test->expected_signum);
    test_fail_at(test, file, line, fatal ? 1 : 0);
    test->msg = nullptr; // the text lives in this frame
}

// The argument against its expectation: true when they agree.
bool agrees(const qk::MockValue &want, const void *arg) {
    if (!want.as_string) return std::memcmp(want.bytes, arg, want.size) == 0;
    // A string's arg points to the char pointer, not to the text, hence the extra dereference; a
    // null pointer agrees only with an expected null.
    const char *got = *static_cast<const char *const *>(arg);
    const char *text = reinterpret_cast<const char *>(want.bytes);
    if (got == nullptr || text == nullptr) return got == text;
    return std::strcmp(got, text) == 0;
}

} // namespace

extern "C" int qk_mock_call(t_qk_mock *mock, const void *const *args, void *ret) {
    if (mock == nullptr || mock->test == nullptr || mock->script == nullptr) return 0; // not scripted
    auto *script = static_cast<qk::MockScript *>(mock->script);
    t_test *test = mock->test;
    // Counted before any check on the script's length, so a mock that qk_mock_calls alone has tied
    // to the test counts its calls too.
    int call = mock->calls++;
    if (script->scripted == 0) return 0; // only counted: the real function
    // With 2 calls scripted, the third has call == 2 and is reported as call 3.
    if (call >= script->scripted) {
        Message m;
        m.add("%s() call %d was not scripted (the test scripted %d)", mock->name, call + 1,
              script->scripted);
        fail(test, m, script->file, script->line, true);
        return 0; // outside a run: the real function
    }
    const qk::MockValue *give = nullptr;
    for (size_t i = 0; i < script->used; ++i) {
        const qk::MockValue &v = script->values[i];
        if (v.call != call) continue;
        if (v.param < 0) {
            // Kept rather than returned at once, since an expectation for the same call may stand
            // later in the list.
            give = &v;
            continue;
        }
        const t_qk_mock_param &param = mock->params[v.param];
        if (agrees(v, args[v.param])) continue;
        Message m;
        m.add("%s() call %d: %s is ", mock->name, call + 1, param.name);
        if (v.as_string) {
            m.text(*static_cast<const char *const *>(args[v.param]));
            m.add(", expected ");
            m.text(reinterpret_cast<const char *>(v.bytes));
        } else {
            m.value(static_cast<const unsigned char *>(args[v.param]), param.size, param.kind);
            m.add(", expected ");
            m.value(v.bytes, v.size, param.kind);
        }
        fail(test, m, v.file, v.line, true);
        return 0;
    }
    if (mock->ret_size == 0) return 1; // a scripted call of a void function stays here
    // A call can have expectations but no return value: after one qk_mock_return and two
    // expectations for a parameter, the second call has its argument checked and then goes to the
    // real function.
    if (give == nullptr || ret == nullptr) return 0;
    // give->size equals ret_size, because qk_mock_return stores no value of another size.
    std::memcpy(ret, give->bytes, give->size);
    return 1;
}

namespace qk {

void finish_mocks(t_test *test) {
    RunContext *run = context(test);
    if (run == nullptr) return;
    bool check = test->is_fail == 0 && test->skipped == 0;
    while (t_qk_mock *mock = run->mocks) {
        // Unlinked first, as next_used is cleared below.
        run->mocks = mock->next_used;
        auto *script = static_cast<MockScript *>(mock->script);
        // Too many calls were already failed in qk_mock_call, so only too few are left to find.
        if (check && script != nullptr && mock->calls < script->scripted) {
            Message m;
            m.add("%s() was called %d time%s, the test scripted %d", mock->name, mock->calls,
                  mock->calls == 1 ? "" : "s", script->scripted);
            check = false; // one such failure a test
            fail(test, m, script->file, script->line, false);
        }
        if (script != nullptr) {
            for (size_t i = 0; i < script->used; ++i)
                std::free(script->values[i].bytes);
            std::free(script->values);
            std::free(script->expected);
            std::free(script);
        }
        // The mock outlives the test: without a script qk_mock_call returns 0 at once, and the
        // next use makes a new one with the count at 0.
        mock->script = nullptr;
        mock->test = nullptr;
        mock->next_used = nullptr;
        mock->calls = 0;
    }
}

} // namespace qk
