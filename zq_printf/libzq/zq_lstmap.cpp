// SPDX-License-Identifier: MIT
// zq_lstmap: a new list mapped from another, in one pass (no frame per element).
#include "libzq.h"

#include <cstdlib>

namespace {

void free_built(t_zq_node *head) {
    while (head != nullptr) {
        t_zq_node *next = head->next;
        std::free(head->content);
        std::free(head);
        head = next;
    }
}

} // namespace

extern "C" t_zq_node *zq_lstmap(t_zq_node *lst, t_zq_node *(*f)(t_zq_node *elem)) {
    if (lst == nullptr || f == nullptr) return nullptr;
    t_zq_node *head = nullptr;
    t_zq_node **tail = &head; // the link the next mapped element goes into
    for (; lst != nullptr; lst = lst->next) {
        t_zq_node *mapped = f(lst);
        if (mapped == nullptr) {
            free_built(head);
            return nullptr;
        }
        mapped->next = nullptr; // the list is always well formed for free_built
        *tail = mapped;
        tail = &mapped->next;
    }
    return head;
}
