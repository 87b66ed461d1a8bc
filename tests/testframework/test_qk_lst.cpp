// SPDX-License-Identifier: MIT
// The framework's doubly linked list: order, links, parents, and what each
// operation hands its callbacks (items for searching, elements for visiting).
#include "qk_lst.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One letter per item lets a list be read back as a string with one character per element. The
// arrays are static, so lists holding them are deleted with a null delete function; a function
// that frees would be handed memory that never came from the heap.
char kA[] = "A", kB[] = "B", kC[] = "C", kD[] = "D";

// A list of the given items, in order.
t_qk_lst *make(std::vector<char *> items) {
    // The elements keep the given pointers, not copies of the text. The caller owns the list and
    // must release it with qk_lst_del, choosing there whether the items go too.
    t_qk_lst *lst = qk_lst_init();
    for (char *item : items) qk_lst_push(lst, qk_lst_create_elem(item));
    return lst;
}

// The items read forwards, and checked against the backward links.
std::string items(t_qk_lst *lst) {
    std::string forward;
    t_qk_lst_elem *last = nullptr;
    // An empty list skips the loop and yields "". Otherwise last ends on the tail, where the
    // backward walk starts.
    for (t_qk_lst_elem *e = lst->elems; e != nullptr; e = e->next) {
        EXPECT_EQ(e->prev, last) << "prev does not mirror next at " << static_cast<char *>(e->data);
        forward += static_cast<char *>(e->data);
        last = e;
    }
    std::string backward;
    // Each item goes in at the front, so visiting C, B, A still builds "ABC" and can be compared
    // with the forward text.
    for (t_qk_lst_elem *e = last; e != nullptr; e = e->prev)
        backward.insert(0, static_cast<char *>(e->data));
    EXPECT_EQ(forward, backward);
    // Characters stand for elements here, which holds only while each item is exactly one
    // character long; an item such as "key" would count as three.
    EXPECT_EQ(lst->len, forward.size()) << "len follows the pushes, pops and deletions";
    return forward;
}

TEST(QkLst, NewListIsEmpty) {
    t_qk_lst *lst = qk_lst_init();
    ASSERT_NE(lst, nullptr);
    EXPECT_EQ(lst->len, 0u);
    EXPECT_EQ(lst->elems, nullptr);
    EXPECT_EQ(qk_lst_len(lst), 0u);
    EXPECT_EQ(qk_lst_get(lst, 0), nullptr);
    EXPECT_EQ(qk_lst_pop(lst), nullptr);
    EXPECT_EQ(lst->elems, nullptr);
    qk_lst_del(lst, nullptr);
}

TEST(QkLst, CreatedElementIsUnlinked) {
    t_qk_lst_elem *e = qk_lst_create_elem(kA);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, kA);
    EXPECT_EQ(e->next, nullptr);
    EXPECT_EQ(e->prev, nullptr);
    EXPECT_EQ(e->parent, nullptr);
    EXPECT_EQ(e->key, nullptr);
    qk_lstelem_del(e, nullptr);
}

TEST(QkLst, LinkSetsWhicheverSideIsGiven) {
    t_qk_lst_elem *a = qk_lst_create_elem(kA), *b = qk_lst_create_elem(kB);
    // A null side is allowed: the call has just the given element to work on, whose outward link
    // must then be null.
    qk_lst__link(a, nullptr);
    EXPECT_EQ(a->next, nullptr);
    qk_lst__link(nullptr, b);
    EXPECT_EQ(b->prev, nullptr);
    qk_lst__link(a, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    // Here b->prev still points at a, which is released first, so releasing a single element must
    // not follow its links.
    qk_lstelem_del(a, nullptr);
    qk_lstelem_del(b, nullptr);
}

TEST(QkLst, PushKeepsInsertionOrderAndParents) {
    t_qk_lst *lst = make({kA, kB, kC});
    EXPECT_EQ(items(lst), "ABC");
    struct Row {
        size_t index;
        const char *item;
    };
    // Index 3 is one past the end and 1000 far beyond it; both must give null instead of the last
    // element.
    for (Row row : {Row{0, "A"}, Row{1, "B"}, Row{2, "C"}, Row{3, nullptr}, Row{1000, nullptr}}) {
        t_qk_lst_elem *e = qk_lst_get(lst, row.index);
        if (row.item == nullptr) {
            EXPECT_EQ(e, nullptr) << row.index;
            continue;
        }
        ASSERT_NE(e, nullptr) << row.index;
        EXPECT_STREQ(static_cast<char *>(e->data), row.item);
        EXPECT_EQ(e->parent, lst);
    }
    EXPECT_EQ(qk_lst_get(lst, 0)->prev, nullptr);
    EXPECT_EQ(qk_lst_get(lst, 2)->next, nullptr);
    EXPECT_EQ(qk_lst_get(lst, 1)->prev, qk_lst_get(lst, 0));
    EXPECT_EQ(qk_lst_len(lst), 3u);
    EXPECT_EQ(lst->len, 3u) << "len follows the pushes";
    qk_lst_del(lst, nullptr);
}

TEST(QkLst, PopDetachesTheLastElementAndHandsItBack) {
    t_qk_lst *lst = make({kA, kB, kC});
    // A popped element belongs to the caller. The list no longer reaches it, so qk_lst_del would
    // not release it and the test has to.
    t_qk_lst_elem *c = qk_lst_pop(lst);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data, kC);
    EXPECT_EQ(items(lst), "AB");
    EXPECT_EQ(qk_lst_get(lst, 1)->next, nullptr);
    qk_lstelem_del(c, nullptr);

    // Popping the only element must also clear the head, which would otherwise keep pointing at an
    // element the caller is about to release.
    t_qk_lst *one = make({kD});
    t_qk_lst_elem *d = qk_lst_pop(one);
    EXPECT_EQ(one->elems, nullptr);
    EXPECT_EQ(qk_lst_len(one), 0u);
    EXPECT_EQ(one->len, 0u);
    qk_lstelem_del(d, nullptr);
    qk_lst_del(one, nullptr);
    qk_lst_del(lst, nullptr);
}

std::vector<void *> g_deleted; // what the delete functions saw, per test

// The delete callback gets no context argument, so it records into a global. It frees nothing,
// because the items are static arrays.
void record_delete(void *data) { g_deleted.push_back(data); }

TEST(QkLst, DelElemRelinksNeighboursAndDeletesTheItem) {
    struct Row {
        size_t index;
        const char *left;
    };
    // The rows remove the head, an inner element and the tail of ABCD; index 1, for example, must
    // join A to C and leave "ACD".
    for (Row row : {Row{0, "BCD"}, Row{1, "ACD"}, Row{3, "ABC"}}) {
        g_deleted.clear();
        t_qk_lst *lst = make({kA, kB, kC, kD});
        t_qk_lst_elem *victim = qk_lst_get(lst, row.index);
        // Read before the deletion, since victim may not be touched afterwards.
        void *data = victim->data;
        victim->key = strdup("owned by the element"); // released with it (ASan checks)
        qk_lst_del_elem(lst, victim, record_delete);
        EXPECT_EQ(items(lst), row.left) << row.index;
        // Matters most for row 0: B becomes the head, and its prev pointed at the removed A.
        EXPECT_EQ(lst->elems->prev, nullptr);
        ASSERT_EQ(g_deleted.size(), 1u);
        EXPECT_EQ(g_deleted[0], data);
        qk_lst_del(lst, nullptr);
    }
    t_qk_lst *single = make({kA});
    qk_lst_del_elem(single, single->elems, nullptr);
    EXPECT_EQ(single->elems, nullptr);
    EXPECT_EQ(single->len, 0u);
    qk_lst_del(single, nullptr);
}

// Looks at the first character only. strchr also matches the terminating NUL, so an empty item
// would count as a vowel.
void *is_vowel(void *data) { return std::strchr("AEIOU", *static_cast<char *>(data)) ? data : nullptr; }
void *never(void *) { return nullptr; }
// Returns 1 on equal text, the reverse of strcmp's own zero.
int same_text(void *data, void *value) {
    return std::strcmp(static_cast<char *>(data), static_cast<char *>(value)) == 0;
}

TEST(QkLst, SearchesSeeItemsInOrder) {
    char kE[] = "E";
    // In B, A, C, E the vowels are at indexes 1 and 3: the count is 2 and the first match is index
    // 1.
    t_qk_lst *lst = make({kB, kA, kC, kE});
    EXPECT_EQ(qk_lst_count(lst, is_vowel), 2u);
    EXPECT_EQ(qk_lst_count(lst, never), 0u);
    ASSERT_NE(qk_lst_find(lst, is_vowel), nullptr);
    EXPECT_EQ(qk_lst_find(lst, is_vowel), qk_lst_get(lst, 1)) << "the first match";
    EXPECT_EQ(qk_lst_find(lst, never), nullptr);
    // A separate array with the same text as kC, so the match has to come from same_text and not
    // from equal pointers.
    char c[] = "C", z[] = "Z";
    EXPECT_EQ(qk_lst_find_by_value(lst, same_text, c), qk_lst_get(lst, 2));
    EXPECT_EQ(qk_lst_find_by_value(lst, same_text, z), nullptr);

    t_qk_lst *empty = qk_lst_init();
    EXPECT_EQ(qk_lst_count(empty, is_vowel), 0u);
    EXPECT_EQ(qk_lst_find(empty, is_vowel), nullptr);
    qk_lst_del(empty, nullptr);
    qk_lst_del(lst, nullptr);
}

std::string g_visited;
void visit(t_qk_lst_elem *e) { g_visited += static_cast<char *>(e->data); }
int add_one(t_qk_lst_elem *, int memo) { return memo + 1; }
void *keep_last(t_qk_lst_elem *e, void *) { return e->data; }
// The new element shares its item with the source, so at most one of the two lists may delete the
// items.
t_qk_lst_elem *copy_elem(t_qk_lst_elem *e) { return qk_lst_create_elem(e->data); }

TEST(QkLst, VisitsAndFoldsSeeElementsInOrder) {
    t_qk_lst *lst = make({kA, kB, kC});
    g_visited.clear();
    qk_lst_iter(lst, visit);
    EXPECT_EQ(g_visited, "ABC");
    EXPECT_EQ(qk_lst_reducei(lst, add_one, 0), 3);
    // The memo is passed from element to element: 10, 11, 12, 13.
    EXPECT_EQ(qk_lst_reducei(lst, add_one, 10), 13);
    EXPECT_EQ(qk_lst_reduce(lst, keep_last, nullptr), kC);

    t_qk_lst *empty = qk_lst_init();
    // With no elements the callback has nothing to work on, and the starting memo comes back
    // unchanged.
    EXPECT_EQ(qk_lst_reducei(empty, add_one, 7), 7);
    EXPECT_EQ(qk_lst_reduce(empty, keep_last, kD), kD);
    qk_lst_del(empty, nullptr);
    qk_lst_del(lst, nullptr);
}

TEST(QkLst, MapBuildsANewListAndLeavesTheSource) {
    t_qk_lst *lst = make({kA, kB, kC});
    t_qk_lst *copy = qk_lst_map(lst, copy_elem);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(items(copy), "ABC");
    EXPECT_EQ(items(lst), "ABC");
    EXPECT_NE(copy->elems, lst->elems);
    EXPECT_EQ(copy->elems->parent, copy);
    EXPECT_EQ(lst->elems->parent, lst);
    qk_lst_del(copy, nullptr);
    qk_lst_del(lst, nullptr);
}

TEST(QkLst, DelReleasesElementsKeysAndOnlyItemsItIsAskedTo) {
    g_deleted.clear();
    char *a = strdup("a"), *b = strdup("b");
    t_qk_lst *lst = make({a, b});
    qk_lst_get(lst, 0)->key = strdup("key");
    qk_lst_del(lst, nullptr); // items untouched: still usable below
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(b, "b");
    // The first list left the strings alone, so a second one can take the same pointers.
    t_qk_lst *owning = make({a, b});
    qk_lst_del(owning, std::free); // items released (ASan would report a leak otherwise)
}

TEST(QkLst, NullArgumentsHaveDefinedResults) {
    EXPECT_EQ(qk_lst_len(nullptr), 0u);
    EXPECT_EQ(qk_lst_get(nullptr, 0), nullptr);
    EXPECT_EQ(qk_lst_pop(nullptr), nullptr);
    EXPECT_EQ(qk_lst_count(nullptr, is_vowel), 0u);
    EXPECT_EQ(qk_lst_find(nullptr, is_vowel), nullptr);
    EXPECT_EQ(qk_lst_map(nullptr, copy_elem), nullptr);
    EXPECT_EQ(qk_lst_reducei(nullptr, add_one, 5), 5);
    // These calls return nothing to compare; getting past them without a crash is the check.
    qk_lst_push(nullptr, nullptr);
    qk_lst_iter(nullptr, visit);
    qk_lst_del_elem(nullptr, nullptr, nullptr);
    qk_lst_del(nullptr, nullptr);
    t_qk_lst *lst = make({kA});
    qk_lst_push(lst, nullptr);
    EXPECT_EQ(qk_lst_len(lst), 1u);
    qk_lst_del(lst, nullptr);
}

} // namespace
