// SPDX-License-Identifier: MIT
// A directive record as a zq_printf call makes it, for tests that drive the
// parser, the writers and the conversion steps directly. The record and its
// output buffer are one block, released with zq_clean_all.
#pragma once

#include "zq_printf.h"
#include "zq_steps.h"

#include <cstdlib>

namespace zqtest {

inline t_data *new_record() {
    auto *list = static_cast<t_data *>(std::malloc(sizeof(t_data) + ZQ_BUF_SIZE));
    if (list == nullptr) std::abort();
    list->ret = 0;
    list->fd = 1;
    list->error = 0;
    list->used = 0;
    list->buf = reinterpret_cast<char *>(list + 1);
    zq_clean_list(list);
    return list;
}

} // namespace zqtest
