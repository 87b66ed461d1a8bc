// SPDX-License-Identifier: MIT
// qk_lst_count: how many items make the predicate return non-null. The
// predicate sees each element's item, not the element.
#include "qk_lst.h"

extern "C" size_t qk_lst_count(t_qk_lst *lst, t_qk_lst_pred *f) {
    if (lst == nullptr || f == nullptr) return 0;
    size_t n = 0;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        if (f(elem->data) != nullptr) ++n;
    return n;
}
