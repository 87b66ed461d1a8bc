// SPDX-License-Identifier: MIT
// qk_lst__link: makes elem2 follow elem1; either side may be null, so the
// same call links into the middle, the start or the end of a list.
#include "qk_lst.h"

extern "C" void qk_lst__link(t_qk_lst_elem *elem1, t_qk_lst_elem *elem2) {
    if (elem1 != nullptr) elem1->next = elem2;
    if (elem2 != nullptr) elem2->prev = elem1;
}
