// SPDX-License-Identifier: MIT
// qk_lst_init: a new empty list (len 0, no elements). The caller owns it and
// releases it with qk_lst_del; null when memory runs out.
#include "qk_lst.h"

#include <cstdlib>

extern "C" t_qk_lst *qk_lst_init(void) {
    auto *lst = static_cast<t_qk_lst *>(std::malloc(sizeof(t_qk_lst)));
    if (lst == nullptr) return nullptr;
    lst->len = 0;
    lst->elems = nullptr;
    return lst;
}
