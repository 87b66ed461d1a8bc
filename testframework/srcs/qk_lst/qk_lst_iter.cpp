// SPDX-License-Identifier: MIT
// qk_lst_iter: calls a function on every element in order. The next element
// is read after the call, so the callback may append to the list but must
// not delete the element it is given.
#include "qk_lst.h"

extern "C" void qk_lst_iter(t_qk_lst *lst, t_qk_lst_iter_fn *f) {
    if (lst == nullptr || f == nullptr) return;
    for (t_qk_lst_elem *elem = lst->elems; elem != nullptr; elem = elem->next) f(elem);
}
