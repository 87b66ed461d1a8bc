// SPDX-License-Identifier: MIT
// qk_lst_map: a new list holding, in order, the elements the function returns
// for each element of the source; the source is untouched. The function must
// return fresh elements (an element belongs to one list); null results are
// skipped. The caller owns the new list; null when memory runs out.
#include "qk_lst.h"

extern "C" t_qk_lst *qk_lst_map(t_qk_lst *lst, t_qk_lst_map_fn *fn) {
    if (lst == nullptr || fn == nullptr) return nullptr;
    t_qk_lst *out = qk_lst_init();
    if (out == nullptr) return nullptr;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        qk_lst_push(out, fn(elem));
    return out;
}
