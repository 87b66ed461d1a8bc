// SPDX-License-Identifier: MIT
// zq_lstdelone: releases one element of a list.
#include "libzq.h"

#include <cstdlib>

extern "C" void zq_lstdelone(t_zq_node **alst, void (*del)(void *content, size_t content_size)) {
    if (alst == nullptr || *alst == nullptr) return;
    if (del != nullptr) del((*alst)->content, (*alst)->content_size);
    std::free(*alst);
    *alst = nullptr;
}
