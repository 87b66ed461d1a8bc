// zq_lstdelone: releases one element: its content through del (when del is
// given), then the element itself, and sets *alst to null. The element's next
// is not followed. Null alst or *alst: nothing happens.
#include "libzq.h"

#include <cstdlib>

extern "C" void zq_lstdelone(t_zq_node **alst, void (*del)(void *content, size_t content_size)) {
    if (alst == nullptr || *alst == nullptr) return;
    if (del != nullptr) del((*alst)->content, (*alst)->content_size);
    std::free(*alst);
    *alst = nullptr;
}
