// zq_lstiter: calls f on every element from the first to the last. The next
// element is read before f runs, so f may free the element it is given.
#include "libzq.h"

extern "C" void zq_lstiter(t_zq_node *lst, void (*f)(t_zq_node *elem)) {
    if (f == nullptr) return;
    while (lst != nullptr) {
        t_zq_node *next = lst->next;
        f(lst);
        lst = next;
    }
}
