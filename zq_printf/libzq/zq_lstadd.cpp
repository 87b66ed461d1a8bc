// SPDX-License-Identifier: MIT
// zq_lstadd: puts an element in front of a list.
#include "libzq.h"

extern "C" void zq_lstadd(t_zq_node **alst, t_zq_node *new_elem) {
    if (alst == nullptr || new_elem == nullptr) return;
    new_elem->next = *alst;
    *alst = new_elem;
}
