// SPDX-License-Identifier: MIT
// qk_lst_pop: detaches the last element and hands it to the caller, who then
// owns it (release it with qk_lstelem_del); the list no longer reaches it.
#include "qk_lst.h"

extern "C" t_qk_lst_elem *qk_lst_pop(t_qk_lst *lst) {
    if (lst == nullptr || lst->elems == nullptr) return nullptr;
    t_qk_lst_elem *last = lst->elems;
    while (last->next != nullptr) last = last->next;
    if (lst->len > 0) --lst->len;
    if (last == lst->elems)
        lst->elems = nullptr;
    else if (last->prev != nullptr)
        last->prev->next = nullptr;
    return last;
}
