// SPDX-License-Identifier: MIT
// qk_mock_return, qk_mock_expect and qk_mock_calls: what a test body tells
// a mock, kept in the mock's script for the running test (mock_script.hpp).
#include "mock/mock_script.hpp"
#include "test/test_run.hpp"

#include <cstdlib>
#include <cstring>

namespace qk {

// Stores what a test gives a mock, each value under the number of the call it is for. The first
// use in a test makes the script and links the mock into run->mocks, where finish_mocks later
// finds it. Return values and each parameter's expectations are numbered apart, so the second
// return value and the second expectation for parameter 0 both belong to call 1. A value that
// cannot be stored is dropped and uses up no number.
MockScript *mock_script(t_test *test, t_qk_mock *mock) {
    RunContext *run = context(test);
    if (mock == nullptr || run == nullptr) return nullptr;
    if (mock->test == test && mock->script != nullptr) return static_cast<MockScript *>(mock->script);
    auto *script = static_cast<MockScript *>(std::calloc(1, sizeof(MockScript)));
    // At least one element, since calloc may return null for zero and that would pass for lack of
    // memory.
    int *expected = static_cast<int *>(
        std::calloc(static_cast<size_t>(mock->param_count > 0 ? mock->param_count : 1), sizeof(int)));
    if (script == nullptr || expected == nullptr) {
        std::free(script);
        std::free(expected);
        return nullptr;
    }
    script->expected = expected;
    mock->script = script;
    mock->test = test;
    mock->calls = 0;
    mock->next_used = run->mocks;
    run->mocks = mock;
    return script;
}

} // namespace qk

namespace {

// On true the script owns value.bytes; on false the caller still does and frees it.
bool append(qk::MockScript *script, const qk::MockValue &value) {
    if (script->used == script->cap) {
        size_t cap = script->cap != 0 ? 2 * script->cap : 8;
        void *grown = std::realloc(script->values, cap * sizeof(qk::MockValue));
        // A failed realloc leaves the old array valid, so the script keeps what it had.
        if (grown == nullptr) return false;
        script->values = static_cast<qk::MockValue *>(grown);
        script->cap = cap;
    }
    script->values[script->used++] = value;
    return true;
}

// A copy of `size` bytes, or of the string at `text` with its null.
unsigned char *copy_of(const void *bytes, size_t size) {
    // Never asks for 0 bytes, so null always means that memory ran out.
    auto *copy = static_cast<unsigned char *>(std::malloc(size != 0 ? size : 1));
    if (copy != nullptr && size != 0) std::memcpy(copy, bytes, size);
    return copy;
}

void note_place(qk::MockScript *script, const char *file, int line, int call) {
    script->file = file;
    script->line = line;
    // The furthest call counts: after three return values, a first expectation leaves scripted at
    // 3.
    if (call + 1 > script->scripted) script->scripted = call + 1;
}

} // namespace

extern "C" {

void qk_mock_return(t_test *test, t_qk_mock *mock, const void *value, size_t size,
                    const char *file, int line) {
    qk::MockScript *script = qk::mock_script(test, mock);
    // The size check keeps the later memcpy into the caller's ret within ret_size.
    if (script == nullptr || value == nullptr || size != mock->ret_size) return;
    qk::MockValue v{copy_of(value, size), size, -1, script->returns, 0, file, line};
    if (v.bytes == nullptr || !append(script, v)) return std::free(v.bytes);
    note_place(script, file, line, script->returns++);
}

void qk_mock_expect(t_test *test, t_qk_mock *mock, int param, const void *value, int as_string,
                    const char *file, int line) {
    qk::MockScript *script = qk::mock_script(test, mock);
    if (script == nullptr || value == nullptr || param < 0 || param >= mock->param_count) return;
    size_t size = mock->params[param].size;
    qk::MockValue v{nullptr, size, param, script->expected[param], as_string != 0, file, line};
    if (as_string != 0) {
        const char *text = *static_cast<const char *const *>(value);
        // A null text leaves bytes null, which agrees takes as an expected null pointer.
        if (text != nullptr && (v.bytes = copy_of(text, std::strlen(text) + 1)) == nullptr) return;
    } else if ((v.bytes = copy_of(value, size)) == nullptr) {
        return;
    }
    if (!append(script, v)) return std::free(v.bytes);
    note_place(script, file, line, script->expected[param]++);
}

// Asking is itself a use: on a mock not yet tied to the test it returns 0 and starts the count
// from there.
int qk_mock_calls(t_test *test, t_qk_mock *mock) {
    return qk::mock_script(test, mock) != nullptr ? mock->calls : 0;
}

} // extern "C"
