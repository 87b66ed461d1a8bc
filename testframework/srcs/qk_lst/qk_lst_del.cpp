// SPDX-License-Identifier: MIT
// qk_lst_del: releases every element (items through delfn when given) and the
// list record itself.
#include "qk_lst.h"

#include <cstdlib>

extern "C" void qk_lst_del(t_qk_lst *lst, t_qk_lst_del_fn *delfn) {
    if (lst == nullptr) return;
    t_qk_lst_elem *elem = lst->elems;
    while (elem != nullptr) {
        t_qk_lst_elem *next = elem->next;
        qk_lstelem_del(elem, delfn);
        elem = next;
    }
    std::free(lst);
}
