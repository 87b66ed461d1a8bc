// SPDX-License-Identifier: MIT
// qk_create: a new root record. It borrows `name` (and later `desc`) without
// copying and owns its suites; release it with qk_del. Null when memory runs
// out.
#include "qk.h"

#include <cstdlib>

// The header's qk_create macro notes the caller's QK_TEST records; the plain
// function knows of none.
#undef qk_create

extern "C" t_qk *qk_create(const char *name) {
    auto *qk = static_cast<t_qk *>(std::malloc(sizeof(t_qk)));
    if (qk == nullptr) return nullptr;
    qk->suites = qk_lst_init();
    if (qk->suites == nullptr) {
        std::free(qk);
        return nullptr;
    }
    qk->name = name;
    qk->desc = nullptr;
    qk->bodies = nullptr;
    qk->bodies_end = nullptr;
    return qk;
}
