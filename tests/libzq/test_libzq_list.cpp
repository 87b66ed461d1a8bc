// SPDX-License-Identifier: MIT
// libzq singly linked list: order of visits, ownership (what is freed, and
// only once), the old list left intact by mapping, and a mapping failure that
// returns null without leaking (the sanitizer build checks leaks).
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Callbacks are plain function pointers, so they reach the test's record of
// calls through the payload.
struct Log {
    std::vector<int> ids;
    int fail_at = -1; // id on which the mapping function returns null
};

struct Payload {
    Log *log;
    int id;
};

t_zq_node *new_node(Log *log, int id) {
    auto *payload = static_cast<Payload *>(std::malloc(sizeof(Payload)));
    *payload = {log, id};
    auto *node = static_cast<t_zq_node *>(std::malloc(sizeof(t_zq_node)));
    node->content = payload;
    node->content_size = sizeof(Payload);
    node->next = reinterpret_cast<t_zq_node *>(uintptr_t{1}); // never followed
    return node;
}

Payload &payload(const t_zq_node *node) {
    return *static_cast<Payload *>(node->content);
}

// The list ids[0], ids[1], ... built with zq_lstadd.
t_zq_node *make_list(Log *log, const std::vector<int> &ids) {
    t_zq_node *list = nullptr;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        zq_lstadd(&list, new_node(log, *it));
    return list;
}

std::vector<int> ids_of(const t_zq_node *list) {
    std::vector<int> ids;
    for (; list != nullptr; list = list->next)
        ids.push_back(payload(list).id);
    return ids;
}

void record(t_zq_node *elem) {
    payload(elem).log->ids.push_back(payload(elem).id);
}

void record_and_free(void *content, size_t size) {
    EXPECT_EQ(size, sizeof(Payload));
    auto *p = static_cast<Payload *>(content);
    p->log->ids.push_back(p->id);
    std::free(p);
}

void free_content(void *content, size_t) {
    std::free(content);
}

void must_not_run(t_zq_node *) {
    ADD_FAILURE() << "called on an empty list";
}
void must_not_delete(void *, size_t) {
    ADD_FAILURE() << "deletion function called";
}

// A new element with ten times the id; null on the log's fail_at. Its next is
// left as malloc gives it: the map must link the elements itself.
t_zq_node *times_ten(t_zq_node *elem) {
    Payload &p = payload(elem);
    p.log->ids.push_back(p.id);
    if (p.id == p.log->fail_at) return nullptr;
    auto *out = static_cast<Payload *>(std::malloc(sizeof(Payload)));
    *out = {p.log, p.id * 10};
    auto *node = static_cast<t_zq_node *>(std::malloc(sizeof(t_zq_node)));
    node->content = out;
    node->content_size = sizeof(Payload);
    return node;
}

t_zq_node *must_not_map(t_zq_node *) {
    ADD_FAILURE() << "called on an empty list";
    return nullptr;
}

TEST(Lstadd, PutsTheElementInFront) {
    Log log;
    t_zq_node *list = nullptr;
    t_zq_node *first = new_node(&log, 1);
    zq_lstadd(&list, first);
    EXPECT_EQ(list, first);
    EXPECT_EQ(first->next, nullptr);

    zq_lstadd(&list, new_node(&log, 2));
    EXPECT_EQ(ids_of(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list->next, first);

    zq_lstadd(&list, nullptr); // nothing changes
    zq_lstadd(nullptr, first);
    EXPECT_EQ(ids_of(list), (std::vector<int>{2, 1}));
    zq_lstdel(&list, free_content);
}

TEST(Lstiter, VisitsEveryElementFirstToLast) {
    Log log;
    t_zq_node *list = make_list(&log, {1, 2, 3});
    zq_lstiter(list, record);
    EXPECT_EQ(log.ids, (std::vector<int>{1, 2, 3}));
    zq_lstiter(nullptr, must_not_run);
    zq_lstiter(list, nullptr);
    zq_lstdel(&list, free_content);
}

void free_node(t_zq_node *elem) {
    std::free(elem->content);
    std::free(elem);
}

TEST(Lstiter, TheFunctionMayFreeTheElement) {
    Log log;
    t_zq_node *list = make_list(&log, {1, 2, 3});
    zq_lstiter(list, free_node); // the sanitizer build catches a later read
}

TEST(Lstmap, EmptyListGivesNullAndCallsNothing) {
    EXPECT_EQ(zq_lstmap(nullptr, must_not_map), nullptr);
}

TEST(Lstmap, MapsInOrderAndLeavesTheOldListAlone) {
    Log log;
    t_zq_node *list = make_list(&log, {1, 2, 3});
    std::vector<t_zq_node *> old_nodes;
    for (t_zq_node *e = list; e != nullptr; e = e->next)
        old_nodes.push_back(e);

    t_zq_node *mapped = zq_lstmap(list, times_ten);
    EXPECT_EQ(log.ids, (std::vector<int>{1, 2, 3})); // first element first
    EXPECT_EQ(ids_of(mapped), (std::vector<int>{10, 20, 30}));
    for (t_zq_node *e = mapped; e != nullptr; e = e->next)
        for (t_zq_node *old : old_nodes)
            EXPECT_NE(e, old);

    EXPECT_EQ(ids_of(list), (std::vector<int>{1, 2, 3}));
    size_t k = 0;
    for (t_zq_node *e = list; e != nullptr; e = e->next, ++k)
        EXPECT_EQ(e, old_nodes[k]);

    zq_lstdel(&mapped, free_content);
    zq_lstdel(&list, free_content);
}

TEST(Lstmap, NullFromTheFunctionFreesWhatWasBuilt) {
    for (int fail_at : {1, 2, 3}) {
        SCOPED_TRACE(fail_at);
        Log log;
        log.fail_at = fail_at;
        t_zq_node *list = make_list(&log, {1, 2, 3});
        EXPECT_EQ(zq_lstmap(list, times_ten), nullptr);
        // Stops at the failure; the elements built before it are freed
        // (a leak fails the sanitizer build).
        std::vector<int> called;
        for (int id = 1; id <= fail_at; ++id)
            called.push_back(id);
        EXPECT_EQ(log.ids, called);
        EXPECT_EQ(ids_of(list), (std::vector<int>{1, 2, 3}));
        zq_lstdel(&list, free_content);
    }
    Log log;
    t_zq_node *list = make_list(&log, {1});
    EXPECT_EQ(zq_lstmap(list, nullptr), nullptr);
    zq_lstdel(&list, free_content);
}

// A long list maps and deletes without one stack frame per element.
TEST(Lstmap, LongListDoesNotExhaustTheStack) {
    Log log;
    constexpr int count = 1000000;
    t_zq_node *list = nullptr;
    for (int id = count; id >= 1; --id)
        zq_lstadd(&list, new_node(&log, id));
    log.ids.reserve(count);
    t_zq_node *mapped = zq_lstmap(list, times_ten);
    ASSERT_NE(mapped, nullptr);
    int n = 0;
    const t_zq_node *last = mapped;
    for (const t_zq_node *e = mapped; e != nullptr; e = e->next, ++n)
        last = e;
    EXPECT_EQ(n, count);
    EXPECT_EQ(payload(last).id, count * 10);
    zq_lstdel(&mapped, free_content);
    zq_lstdel(&list, free_content);
}

TEST(Lstdelone, ReleasesOneElementAndItsContent) {
    Log log;
    t_zq_node *list = make_list(&log, {1, 2});
    t_zq_node *second = list->next;
    t_zq_node *first = list;
    zq_lstdelone(&first, record_and_free);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(log.ids, (std::vector<int>{1})); // the rest is not followed
    EXPECT_EQ(payload(second).id, 2);

    zq_lstdelone(&first, must_not_delete); // already null
    zq_lstdelone(nullptr, must_not_delete);

    // Without a deletion function only the element is freed.
    void *content = second->content;
    zq_lstdelone(&second, nullptr);
    EXPECT_EQ(second, nullptr);
    std::free(content);
}

TEST(Lstdel, DeletesEveryElementFirstToLast) {
    Log log;
    t_zq_node *list = make_list(&log, {1, 2, 3});
    zq_lstdel(&list, record_and_free);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(log.ids, (std::vector<int>{1, 2, 3})); // once each, in order

    t_zq_node *empty = nullptr;
    zq_lstdel(&empty, must_not_delete);
    EXPECT_EQ(empty, nullptr);
    zq_lstdel(nullptr, must_not_delete);
}

} // namespace
