// SPDX-License-Identifier: MIT
// zq_lstiter: calls a function on every element of a list.
#include "libzq.h"

extern "C" void zq_lstiter(t_zq_node *lst, void (*f)(t_zq_node *elem)) {
    if (f == nullptr) return;
    while (lst != nullptr) {
        t_zq_node *next = lst->next;
        f(lst);
        lst = next;
    }
}
