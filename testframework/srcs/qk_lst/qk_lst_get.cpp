// SPDX-License-Identifier: MIT
// qk_lst_get: the element at a 0-based position, or null past the end.
#include "qk_lst.h"

extern "C" t_qk_lst_elem *qk_lst_get(t_qk_lst *lst, size_t index) {
    if (lst == nullptr) return nullptr;
    t_qk_lst_elem *elem = lst->elems;
    while (elem != nullptr && index > 0) {
        elem = elem->next;
        --index;
    }
    return elem;
}
