// SPDX-License-Identifier: MIT
// qk_lst_reduce and qk_lst_reducei: fold the elements in order, each call's
// result becoming the next call's accumulator; an empty list gives back the
// starting value.
#include "qk_lst.h"

extern "C" {

void *qk_lst_reduce(t_qk_lst *lst, t_qk_lst_reduce_fn *fn, void *context) {
    if (lst == nullptr || fn == nullptr) return context;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        context = fn(elem, context);
    return context;
}

int qk_lst_reducei(t_qk_lst *lst, t_qk_lst_reducei_fn *fn, int memo) {
    if (lst == nullptr || fn == nullptr) return memo;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next)
        memo = fn(elem, memo);
    return memo;
}

} // extern "C"
