// zq_lstmap: a new list holding f of every element of lst, in the same order;
// lst is left as it was. f is called on the elements first to last and must
// return a new malloc'ed element (its content null or malloc'ed). The list is
// built in one pass rather than one stack frame per element, so a long list
// cannot exhaust the stack. When f returns null, what was built so far is
// freed, content included, and the result is null: nothing leaks.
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
