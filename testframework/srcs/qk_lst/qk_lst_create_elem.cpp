// SPDX-License-Identifier: MIT
// qk_lst_create_elem: a new element holding `data`, linked to nothing. The
// element does not own `data`; null when memory runs out.
#include "qk_lst.h"

#include <cstdlib>

extern "C" t_qk_lst_elem *qk_lst_create_elem(void *data) {
    auto *elem = static_cast<t_qk_lst_elem *>(std::malloc(sizeof(t_qk_lst_elem)));
    if (elem == nullptr) return nullptr;
    elem->data = data;
    elem->next = nullptr;
    elem->prev = nullptr;
    elem->parent = nullptr;
    elem->key = nullptr;
    return elem;
}
