// SPDX-License-Identifier: MIT
// qk_lst_find_by_value: the first element whose item the comparison matches
// against `value` (nonzero result), or null.
#include "qk_lst.h"

extern "C" t_qk_lst_elem *qk_lst_find_by_value(t_qk_lst *lst, t_qk_lst_cmp *f, void *value) {
    if (lst == nullptr || f == nullptr) return nullptr;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        if (f(elem->data, value) != 0) return elem;
    return nullptr;
}
