// SPDX-License-Identifier: MIT
// qk_add_cases: the tests a program declared with QK_TEST_CASE (and its
// tables, fixtures and once-per-suite functions), added to a root record.
//
// The records come from the linker's array of the "qk_cases" section: one
// object's after another in link order, but within an object in whatever
// order the compiler emitted them. So they are sorted: files in the order
// they first appear, then by line; suites are made in the order their first
// test comes. A suite that the root record has already (by name) takes the
// tests too. The root record owns everything added; the records themselves
// stay constant data of the program. A second test of a name the suite has
// is refused by suite_add_test, which counts it: qk_main then stops.
#include "qk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Entry {
    const t_qk_case *record;
    size_t file_rank; // the place of the record's file among the files, by first appearance
};

bool before(const Entry &a, const Entry &b) {
    if (a.file_rank != b.file_rank) return a.file_rank < b.file_rank;
    if (a.record->line != b.record->line) return a.record->line < b.record->line;
    return a.record < b.record; // two records on one line: a total order all the same
}

bool same_text(const char *a, const char *b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

t_suite *find_suite(t_qk *qk, const char *name) {
    for (t_qk_lst_elem *e = qk->suites->elems; e != nullptr; e = e->next) {
        auto *suite = static_cast<t_suite *>(e->data);
        if (same_text(suite->name, name)) return suite;
    }
    return nullptr;
}

bool has_test(const t_suite *suite, const char *name) {
    for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next)
        if (same_text(static_cast<t_test *>(e->data)->name, name)) return true;
    return false;
}

// The suite named `name`, made (with nothing to register later) when the
// root record has none.
t_suite *suite_for(t_qk *qk, const char *name) {
    t_suite *suite = find_suite(qk, name);
    if (suite != nullptr) return suite;
    suite = qk_add_suite(qk, name != nullptr ? name : "", nullptr);
    if (suite != nullptr) suite->registered = 1;
    return suite;
}

struct Adder {
    t_qk *qk;
    int added = 0;
    bool out_of_memory = false;
    bool duplicate = false;

    t_test *add(t_suite *suite, const char *name, const t_qk_case *record, void *user) {
        bool taken = has_test(suite, name);
        t_test *test = suite_register(suite, name, record->fn);
        if (test == nullptr) { // the suite refused a second name (and counts it), or no memory
            if (taken)
                duplicate = true;
            else
                out_of_memory = true;
            return nullptr;
        }
        test->timeout = record->timeout;
        test->expected_signum = record->signal;
        test->disabled = record->disabled != 0 || std::strncmp(record->name, "DISABLED_", 9) == 0;
        if (user != nullptr) test->user = user;
        ++added;
        return test;
    }

    void add_rows(t_suite *suite, const t_qk_case *record) {
        const auto *first = static_cast<const char *>(record->table);
        const auto *name_at = reinterpret_cast<const char *>(record->row_name);
        size_t name_offset = static_cast<size_t>(name_at - first);
        size_t base = std::strlen(record->name);
        for (size_t i = 0; i < record->rows; ++i) {
            const char *row = first + i * record->row_size;
            const char *row_name = nullptr;
            std::memcpy(&row_name, row + name_offset, sizeof row_name);
            char number[32];
            if (row_name == nullptr) {
                std::snprintf(number, sizeof number, "%zu", i);
                row_name = number;
            }
            size_t len = base + 1 + std::strlen(row_name) + 1;
            char small[128];
            char *full = len <= sizeof small ? small : static_cast<char *>(std::malloc(len));
            if (full == nullptr) {
                out_of_memory = true;
                return;
            }
            std::snprintf(full, len, "%s/%s", record->name, row_name);
            add(suite, full, record, const_cast<char *>(row));
            if (full != small) std::free(full);
        }
    }
};

} // namespace

extern "C" int qk_add_cases(t_qk *qk, const t_qk_case *const *begin, const t_qk_case *const *end) {
    if (qk == nullptr || begin == nullptr || end == nullptr || end <= begin) return 0;
    size_t n = static_cast<size_t>(end - begin);
    auto *entries = static_cast<Entry *>(std::malloc(n * sizeof(Entry)));
    auto **files = static_cast<const char **>(std::malloc(n * sizeof(const char *)));
    if (entries == nullptr || files == nullptr) {
        std::free(entries);
        std::free(files);
        errno = ENOMEM;
        return -1;
    }
    size_t count = 0;
    size_t file_count = 0;
    for (const t_qk_case *const *at = begin; at < end; ++at) {
        const t_qk_case *record = *at;
        if (record == nullptr) continue; // a header's anchor
        size_t rank = 0;
        while (rank < file_count && !same_text(files[rank], record->file))
            ++rank;
        if (rank == file_count) files[file_count++] = record->file;
        entries[count++] = Entry{record, rank};
    }
    std::sort(entries, entries + count, before);

    Adder adder{qk};
    // The suites in order; then fixtures and once-per-suite functions,
    // before the tests: a test takes its suite's fixture when it is added.
    for (size_t i = 0; i < count && !adder.out_of_memory; ++i)
        adder.out_of_memory = suite_for(qk, entries[i].record->suite) == nullptr;
    for (size_t i = 0; i < count && !adder.out_of_memory; ++i) {
        const t_qk_case *record = entries[i].record;
        if (record->kind != QK_CASE_FIXTURE && record->kind != QK_CASE_ONCE) continue;
        t_suite *suite = suite_for(qk, record->suite);
        if (suite == nullptr) {
            adder.out_of_memory = true;
        } else if (record->kind == QK_CASE_FIXTURE) {
            suite_set_fixture(suite, record->fn, record->teardown);
        } else {
            suite_set_once(suite, record->once_setup, record->once_teardown);
        }
    }
    for (size_t i = 0; i < count && !adder.out_of_memory; ++i) {
        const t_qk_case *record = entries[i].record;
        if (record->kind != QK_CASE_TEST && record->kind != QK_CASE_TABLE) continue;
        t_suite *suite = suite_for(qk, record->suite);
        if (suite == nullptr)
            adder.out_of_memory = true;
        else if (record->kind == QK_CASE_TEST)
            adder.add(suite, record->name, record, nullptr);
        else
            adder.add_rows(suite, record);
    }
    std::free(entries);
    std::free(files);
    if (adder.out_of_memory) {
        errno = ENOMEM;
        return -1;
    }
    if (adder.duplicate) {
        errno = EEXIST;
        return -1;
    }
    return adder.added;
}
