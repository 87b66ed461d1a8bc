// SPDX-License-Identifier: MIT
// A test's result: storing its texts, clearing it, and its form on a
// worker's pipe, all read from the tables of test_result.hpp.
//
// The texts are kept in the test's `report` block, which the test owns;
// `last_assert_cond`, `msg`, `fail_file`, `more_failures` and `fail_detail`
// then point into it. The captured output is a heap text of its own (`output`, freed here or
// by test_del).
#include "test/test_result.hpp"
#include "test/test_run.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// Returns a reference into the record itself, so assigning through it sets the field. `i` is a
// ResultText index and must stay below kResultTexts.
const char *&text_at(t_test *test, int i) {
    return *reinterpret_cast<const char **>(reinterpret_cast<char *>(test) +
                                            qk::kResultTextFields[i]);
}
const char *text_at(const t_test *test, int i) {
    return *reinterpret_cast<const char *const *>(reinterpret_cast<const char *>(test) +
                                                  qk::kResultTextFields[i]);
}

} // namespace

namespace qk {

// Sizes the texts first, then packs them one after another behind the block's size header. With an
// 8-byte size_t, cond "a == b" and file "t.c" need 7 + 4 bytes: cond lands at offset 8, file at
// 15, and any block of at least 19 bytes is reused.
void store_texts(t_test *test, const char *cond, const char *msg, const char *file, int line,
                 const char *more, const char *detail) {
    // kResultOutput is the index of the output and so also the number of texts before it. The
    // arguments are held here because the loop below clears the fields they may have been read
    // from.
    const char *texts[kResultOutput] = {cond, msg, file, more, detail};
    for (int i = 0; i < kResultOutput; ++i)
        text_at(test, i) = nullptr;
    test->fail_line = 0;
    size_t sizes[kResultOutput] = {};
    size_t total = 0;
    bool inside = false; // a text already in the block: copy into a new one
    char *old = test->report;
    size_t capacity = report_capacity(old);
    for (int i = 0; i < kResultOutput; ++i) {
        if (texts[i] == nullptr) continue;
        sizes[i] = std::strlen(texts[i]) + 1;
        total += sizes[i];
        // Writing into the old block could overwrite such a text before it is copied.
        inside = inside || (old != nullptr && texts[i] >= old && texts[i] < old + capacity);
    }
    // The old block stays with the test, ready for the next result.
    if (total == 0) return;
    char *block = old;
    if (block == nullptr || inside || capacity < kReportHeader + total) {
        block = new_report(kReportHeader + total);
        if (block == nullptr) return; // the texts are left out, not the verdict
    }
    char *at = block + kReportHeader;
    for (int i = 0; i < kResultOutput; ++i) {
        if (texts[i] == nullptr) continue;
        std::memcpy(at, texts[i], sizes[i]);
        text_at(test, i) = at;
        at += sizes[i];
    }
    if (file != nullptr) test->fail_line = line;
    // Freed only after the copying, since the sources may lie in the old block.
    if (block != old) {
        std::free(old);
        test->report = block;
    }
}

// Keeps the `report` block for reuse and only drops the pointers into it. The loop stops before
// the output, whose pointer is still needed for the free.
void reset_result(t_test *test) {
    auto *bytes = reinterpret_cast<unsigned char *>(test);
    for (const ResultNumber &number : kResultNumbers)
        if (number.cleared) std::memset(bytes + number.offset, 0, number.size);
    for (int i = 0; i < kResultOutput; ++i)
        text_at(test, i) = nullptr;
    std::free(test->output);
    test->output = nullptr;
    test->output_len = 0;
    test->run = nullptr;
}

// Copies only the numbers: the iovecs point at the caller's storage and the test's own texts, so
// all of these must stay unchanged until the write is done.
int encode_result(const t_test *test, uint64_t index, ResultHeader *header,
                  unsigned char (&numbers)[kResultNumbersSize], iovec (&iov)[kResultIovMax]) {
    *header = ResultHeader{};
    header->index = index;
    const auto *bytes = reinterpret_cast<const unsigned char *>(test);
    size_t at = 0;
    for (const ResultNumber &number : kResultNumbers) {
        std::memcpy(numbers + at, bytes + number.offset, number.size);
        at += number.size;
    }
    iov[0] = {header, sizeof *header};
    iov[1] = {numbers, sizeof numbers};
    int count = 2;
    for (int i = 0; i < kResultTexts; ++i) {
        const char *text = text_at(test, i);
        // The output's length comes from output_len because strlen would stop at a NUL inside it.
        header->len[i] = text == nullptr        ? kNoText
                         : i == kResultOutput ? test->output_len
                                              : std::strlen(text);
        // An empty text gets no iovec, yet its length 0 still tells it apart from a null one, sent
        // as kNoText.
        if (header->len[i] != kNoText && header->len[i] > 0)
            iov[count++] = {const_cast<char *>(text), static_cast<size_t>(header->len[i])};
    }
    return count;
}

// Returns false before touching the test or the out parameters, so the caller can retry with a
// longer buffer.
bool decode_result(const char *data, size_t len, t_test **tests, size_t n, size_t *index,
                   size_t *size) {
    constexpr size_t fixed = sizeof(ResultHeader) + kResultNumbersSize;
    if (len < fixed) return false;
    ResultHeader header;
    std::memcpy(&header, data, sizeof header);
    size_t total = fixed;
    for (uint64_t text_len : header.len)
        if (text_len != kNoText) total += static_cast<size_t>(text_len);
    if (len < total) return false;
    *size = total;
    *index = static_cast<size_t>(header.index);
    // *size is already set, so the caller can step over this result to the next.
    if (header.index >= n) return true; // garbled: dropped
    t_test *test = tests[header.index];
    // Frees the output of an earlier result before the fields are overwritten.
    reset_result(test);
    auto *bytes = reinterpret_cast<unsigned char *>(test);
    const char *at = data + sizeof header;
    for (const ResultNumber &number : kResultNumbers) {
        std::memcpy(bytes + number.offset, at, number.size);
        at += number.size;
    }
    // The texts, each NUL-terminated in a copy.
    char *copies[kResultTexts] = {};
    for (int i = 0; i < kResultTexts; ++i) {
        if (header.len[i] == kNoText) continue;
        auto text_len = static_cast<size_t>(header.len[i]);
        copies[i] = static_cast<char *>(std::malloc(text_len + 1));
        if (copies[i] != nullptr) {
            std::memcpy(copies[i], at, text_len);
            copies[i][text_len] = '\0';
        }
        // Advances even when the allocation failed, so that the later texts are still read from
        // their right places.
        at += text_len;
    }
    // fail_line is passed by value, because store_texts zeroes the field and sets it again only
    // when there is a file.
    store_texts(test, copies[kResultCond], copies[kResultMsg], copies[kResultFile],
                test->fail_line, copies[kResultMore], copies[kResultDetail]);
    for (int i = 0; i < kResultOutput; ++i)
        std::free(copies[i]);
    // The output's copy is handed to the test instead of being copied again; an empty one is freed
    // and leaves the null set by reset_result.
    if (copies[kResultOutput] != nullptr && header.len[kResultOutput] > 0) {
        test->output = copies[kResultOutput];
        test->output_len = static_cast<size_t>(header.len[kResultOutput]);
    } else {
        std::free(copies[kResultOutput]);
    }
    return true;
}

} // namespace qk
