/* SPDX-License-Identifier: MIT
 * qk_lst: the doubly linked list that holds libqk's suites and tests.
 *
 * A list owns its elements; an element owns its `key`. The item behind an
 * element's `data` is released only by the delete function a caller hands to
 * the deleting operations. Order is insertion order, the list is linear
 * (never circular), and `prev` mirrors `next`.
 *
 * Searching and counting callbacks receive the item (`data`); visiting and
 * folding callbacks receive the element itself.
 *
 * Every operation accepts a null list or element and then does nothing (or
 * returns null / 0 / the starting value), so a failed allocation upstream
 * never turns into a crash here.
 */
#ifndef QK_LST_H
#define QK_LST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct s_qk_lst t_qk_lst;
typedef struct s_qk_lst_elem t_qk_lst_elem;

struct s_qk_lst_elem {
    void *data;            /* the item: a t_suite or a t_test in libqk */
    t_qk_lst_elem *next;   /* null at the last element */
    t_qk_lst_elem *prev;   /* null at the first element */
    t_qk_lst *parent;      /* the list the element was last pushed onto */
    char *key;             /* optional heap text owned by the element */
};

struct s_qk_lst {
    size_t len;            /* elements pushed and not popped or deleted since (qk_lst_len
                              counts the chain, also after a hand-made qk_lst__link) */
    t_qk_lst_elem *elems;  /* first element, null when empty */
};

typedef void *t_qk_lst_pred(void *data);                 /* non-null: match */
typedef int t_qk_lst_cmp(void *data, void *value);       /* nonzero: match */
typedef void t_qk_lst_iter_fn(t_qk_lst_elem *elem);
typedef t_qk_lst_elem *t_qk_lst_map_fn(t_qk_lst_elem *elem);
typedef void *t_qk_lst_reduce_fn(t_qk_lst_elem *elem, void *context);
typedef int t_qk_lst_reducei_fn(t_qk_lst_elem *elem, int memo);
typedef void t_qk_lst_del_fn(void *data);

/* A new empty list, or null when memory runs out. */
t_qk_lst *qk_lst_init(void);
/* A new element holding `data`, in no list yet; null when memory runs out. */
t_qk_lst_elem *qk_lst_create_elem(void *data);
/* elem1->next = elem2 and elem2->prev = elem1, for whichever is given. */
void qk_lst__link(t_qk_lst_elem *elem1, t_qk_lst_elem *elem2);
/* Appends `newelem` and makes `lst` its parent. */
void qk_lst_push(t_qk_lst *lst, t_qk_lst_elem *newelem);
/* Detaches the last element and hands it back (null for an empty list); the
 * caller owns it from then on, for example to release it with
 * qk_lstelem_del. Its own `prev` and `parent` are left as they were. */
t_qk_lst_elem *qk_lst_pop(t_qk_lst *lst);
/* The element at `index` counting from 0, or null past the end. */
t_qk_lst_elem *qk_lst_get(t_qk_lst *lst, size_t index);
/* The number of elements, counted by walking the list. */
size_t qk_lst_len(t_qk_lst *lst);
size_t qk_lst_count(t_qk_lst *lst, t_qk_lst_pred *f);
t_qk_lst_elem *qk_lst_find(t_qk_lst *lst, t_qk_lst_pred *f);
t_qk_lst_elem *qk_lst_find_by_value(t_qk_lst *lst, t_qk_lst_cmp *f, void *value);
/* Calls `f` on every element in order; `f` must not delete its element. */
void qk_lst_iter(t_qk_lst *lst, t_qk_lst_iter_fn *f);
/* A new list of the elements `fn` returns, in order (null results are
 * skipped); the source list is unchanged. Null when memory runs out. */
t_qk_lst *qk_lst_map(t_qk_lst *lst, t_qk_lst_map_fn *fn);
void *qk_lst_reduce(t_qk_lst *lst, t_qk_lst_reduce_fn *fn, void *context);
int qk_lst_reducei(t_qk_lst *lst, t_qk_lst_reducei_fn *fn, int memo);
/* Unlinks `elem` from `lst` (it must be one of its elements) and deletes it,
 * calling `delfn` on its item when `delfn` is given. */
void qk_lst_del_elem(t_qk_lst *lst, t_qk_lst_elem *elem, t_qk_lst_del_fn *delfn);
/* Deletes one element without touching its neighbours: only for an element
 * that is dropped together with its whole list, or a popped one. */
void qk_lstelem_del(t_qk_lst_elem *elem, t_qk_lst_del_fn *delfn);
/* Deletes every element (items through `delfn` when given) and the list. */
void qk_lst_del(t_qk_lst *lst, t_qk_lst_del_fn *delfn);

#ifdef __cplusplus
}
#endif

#endif
