// SPDX-License-Identifier: MIT
// warn_unregistered: the QK_TEST functions of the program that no suite of
// the root record uses, as a test's body or as a fixture. They would never
// run, and nothing else would say so.
//
// The root record knows the program's QK_TEST records when the program made
// it through the qk_create macro (see qk.h). A function recorded twice (a
// header that declares it with QK_TEST) counts once.
#include "qk/qk_run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool registered(t_qk *qk, t_test_fn *fn) {
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        if (suite->setup == fn || suite->teardown == fn) return true;
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            if (test->fn == fn || test->setup == fn || test->teardown == fn) return true;
        }
    }
    return false;
}

bool seen_before(const t_qk_body *const *begin, const t_qk_body *const *at) {
    for (const t_qk_body *const *p = begin; p < at; ++p)
        if (*p != nullptr && (*p)->fn == (*at)->fn) return true;
    return false;
}

} // namespace

namespace qk {

size_t warn_unregistered(t_qk *qk, const char *program, std::FILE *err) {
    if (qk == nullptr || qk->bodies == nullptr || qk->bodies_end <= qk->bodies) return 0;
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next)
        suite_register_tests(static_cast<t_suite *>(s->data));
    size_t total = static_cast<size_t>(qk->bodies_end - qk->bodies);
    auto **found = static_cast<const t_qk_body **>(std::malloc(total * sizeof(t_qk_body *)));
    size_t count = 0;
    for (const t_qk_body *const *at = qk->bodies; at < qk->bodies_end; ++at) {
        const t_qk_body *body = *at;
        if (body == nullptr || body->fn == nullptr || registered(qk, body->fn) ||
            seen_before(qk->bodies, at))
            continue;
        if (found != nullptr) found[count] = body;
        ++count;
    }
    if (found == nullptr) { // no room to sort them: their number alone
        if (count > 0)
            std::fprintf(err, "%s: warning: %zu test functions are never registered\n", program,
                         count);
        return count;
    }
    // In source order: a compiler may emit a file's records in any order.
    std::sort(found, found + count, [](const t_qk_body *a, const t_qk_body *b) {
        int by_file =
            std::strcmp(a->file != nullptr ? a->file : "", b->file != nullptr ? b->file : "");
        return by_file != 0 ? by_file < 0 : a->line < b->line;
    });
    for (size_t i = 0; i < count; ++i) {
        const t_qk_body *body = found[i];
        std::fprintf(err, "%s: warning: the test function ", program);
        print_name(err, body->name != nullptr ? body->name : "?");
        std::fprintf(err, " (");
        print_name(err, body->file != nullptr ? body->file : "?");
        std::fprintf(err, ":%d) is never registered: it does not run\n", body->line);
    }
    std::free(found);
    return count;
}

} // namespace qk
