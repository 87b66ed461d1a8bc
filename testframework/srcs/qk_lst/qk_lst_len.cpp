// SPDX-License-Identifier: MIT
// qk_lst_len: the number of elements, counted by walking the list (the
// record's `len` field is never maintained).
#include "qk_lst.h"

extern "C" size_t qk_lst_len(t_qk_lst *lst) {
    if (lst == nullptr) return 0;
    size_t n = 0;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next) ++n;
    return n;
}
