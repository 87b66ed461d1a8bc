// SPDX-License-Identifier: MIT
// qk_lst_push: appends an element at the end; the list takes ownership.
// Appending walks the whole list, which holds one element per suite or test.
#include "qk_lst.h"

extern "C" void qk_lst_push(t_qk_lst *lst, t_qk_lst_elem *newelem) {
    if (lst == nullptr || newelem == nullptr) return;
    newelem->parent = lst;
    ++lst->len;
    if (lst->elems == nullptr) {
        lst->elems = newelem;
        return;
    }
    t_qk_lst_elem *last = lst->elems;
    while (last->next != nullptr) last = last->next;
    qk_lst__link(last, newelem);
}
