// SPDX-License-Identifier: MIT
// qk_lst_del_elem: unlinks one element from its list, joining its neighbours,
// and deletes it (its item through delfn when given, its key always).
#include "qk_lst.h"

extern "C" void qk_lst_del_elem(t_qk_lst *lst, t_qk_lst_elem *elem, t_qk_lst_del_fn *delfn) {
    if (lst == nullptr || elem == nullptr) return;
    if (lst->len > 0) --lst->len;
    if (lst->elems == elem) lst->elems = elem->next;
    if (elem->prev != nullptr)
        qk_lst__link(elem->prev, elem->next);
    else if (elem->next != nullptr)
        elem->next->prev = nullptr;
    qk_lstelem_del(elem, delfn);
}
