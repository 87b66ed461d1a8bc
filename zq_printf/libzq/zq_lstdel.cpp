// SPDX-License-Identifier: MIT
// zq_lstdel: releases a whole list.
#include "libzq.h"

// Saves the next link before zq_lstdelone frees the element, and leaves the caller's list pointer
// null.
extern "C" void zq_lstdel(t_zq_node **alst, void (*del)(void *content, size_t content_size)) {
    if (alst == nullptr) return;
    t_zq_node *elem = *alst;
    while (elem != nullptr) {
        t_zq_node *next = elem->next;
        zq_lstdelone(&elem, del);
        elem = next;
    }
    *alst = nullptr;
}
