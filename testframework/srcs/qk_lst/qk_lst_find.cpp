// SPDX-License-Identifier: MIT
// qk_lst_find: the first element whose item makes the predicate return
// non-null, or null.
#include "qk_lst.h"

extern "C" t_qk_lst_elem *qk_lst_find(t_qk_lst *lst, t_qk_lst_pred *f) {
    if (lst == nullptr || f == nullptr) return nullptr;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        if (f(elem->data) != nullptr) return elem;
    return nullptr;
}
