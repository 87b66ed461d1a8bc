// SPDX-License-Identifier: MIT
// Internal to libqk: the fields of a test's result, described once.
//
// A result is what the runner learns about a test: how it ended, its texts
// and its captured output. It lives in the test's record; a -j worker sends
// it to the runner through a pipe, and reset_result clears it before a run.
// All three read the tables below, so a new field of the result is one row
// here: kResultNumbers for a number, kResultTextFields for a text.
#pragma once

#include "test.h"

#include <cstddef>
#include <cstdint>
#include <sys/uio.h>

namespace qk {

// A number of the result: where it sits in t_test and how wide it is.
// `cleared`: reset_result zeroes it (the others are the test's settings,
// which the body may change and the result carries back).
struct ResultNumber {
    size_t offset;
    size_t size;
    bool cleared;
};

#define QK_RESULT_NUMBER_(field, cleared)                                               \
    ResultNumber { offsetof(t_test, field), sizeof(t_test::field), cleared }
inline constexpr ResultNumber kResultNumbers[] = {
    QK_RESULT_NUMBER_(is_fail, true),
    QK_RESULT_NUMBER_(sig, true),
    QK_RESULT_NUMBER_(timed_out, true),
    QK_RESULT_NUMBER_(fail_line, true),
    QK_RESULT_NUMBER_(ran, true),
    QK_RESULT_NUMBER_(skipped, true),
    QK_RESULT_NUMBER_(duration_us, true),
    QK_RESULT_NUMBER_(output_dropped, true),
    QK_RESULT_NUMBER_(expected_signum, false),
    QK_RESULT_NUMBER_(expects_exit, false),
    QK_RESULT_NUMBER_(exit_status, false),
};
#undef QK_RESULT_NUMBER_

inline constexpr size_t numbers_size() {
    size_t total = 0;
    for (const ResultNumber &number : kResultNumbers)
        total += number.size;
    return total;
}
inline constexpr size_t kResultNumbersSize = numbers_size();

// The texts of a result, in the order store_texts takes them; the output
// last (its length is output_len, it may hold NULs, and it is heap text of
// its own, not part of the `report` block).
enum ResultText {
    kResultCond,
    kResultMsg,
    kResultFile,
    kResultMore,
    kResultDetail,
    kResultOutput,
    kResultTexts
};
inline constexpr size_t kResultTextFields[kResultTexts] = {
    offsetof(t_test, last_assert_cond), offsetof(t_test, msg), offsetof(t_test, fail_file),
    offsetof(t_test, more_failures), offsetof(t_test, fail_detail), offsetof(t_test, output)};

// A result on the wire: this header, the numbers (kResultNumbersSize bytes
// in the table's order), then each text of len[i] bytes.
inline constexpr uint64_t kNoText = UINT64_MAX;
struct ResultHeader {
    uint64_t index;
    uint64_t len[kResultTexts]; // kNoText: none
};

// The pieces of a result as iovecs (header, numbers, the texts that have
// bytes) for one writev: the number of entries used. `header` and
// `numbers` are the caller's storage; the texts stay in the record.
inline constexpr int kResultIovMax = 2 + kResultTexts;
int encode_result(const t_test *test, uint64_t index, ResultHeader *header,
                  unsigned char (&numbers)[kResultNumbersSize], iovec (&iov)[kResultIovMax]);
// The result at the start of data[0..len) when it is whole: *size its bytes,
// *index its test. Filled into tests[*index] when that is below n (a
// garbled index is skipped). False when more bytes are needed.
bool decode_result(const char *data, size_t len, t_test **tests, size_t n, size_t *index,
                   size_t *size);

// The texts of a result into the test's `report` block (copied; the old
// ones go), and the failure's line when `file` is given.
void store_texts(t_test *test, const char *cond, const char *msg, const char *file, int line,
                 const char *more = nullptr, const char *detail = nullptr);
// Every field of the result back to none, before the test runs again.
void reset_result(t_test *test);

} // namespace qk
