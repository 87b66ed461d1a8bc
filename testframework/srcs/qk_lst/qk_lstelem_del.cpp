// SPDX-License-Identifier: MIT
// qk_lstelem_del: releases one element (its item through delfn when given,
// its key always) without touching its neighbours, which may still point to
// it: use it only on an element dropped with its list, or a popped one.
#include "qk_lst.h"

#include <cstdlib>

extern "C" void qk_lstelem_del(t_qk_lst_elem *elem, t_qk_lst_del_fn *delfn) {
    if (elem == nullptr) return;
    if (delfn != nullptr) delfn(elem->data);
    std::free(elem->key);
    elem->data = nullptr;
    elem->next = nullptr;
    elem->prev = nullptr;
    elem->parent = nullptr;
    elem->key = nullptr;
    std::free(elem);
}
