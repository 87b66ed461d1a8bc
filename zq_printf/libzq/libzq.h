/* SPDX-License-Identifier: MIT
 * libzq: string, memory, character and singly linked list utilities.
 *
 * A plain C header. Strings are NUL-terminated bytes. Every function that
 * returns a new string, block or element allocates it with malloc; the caller
 * owns it and releases it with free (or zq_memdel, zq_lstdel). No function
 * frees its arguments except zq_memdel, zq_lstdelone and zq_lstdel. A null
 * argument is accepted only where the comment says so.
 */
#ifndef LIBZQ_H
#define LIBZQ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Output: s and a newline through zq_putchar; null writes nothing. */
void zq_putendl(const char *s);

/* Character class: 1 for space, \t, \n, \v, \f, \r; else 0 (any int). */
int32_t zq_isspace(int32_t c);

/* Memory. */
/* Stores the byte (unsigned char)c into n bytes; returns destination. */
void *zq_memset(void *destination, int c, size_t n);
/* Copies up to n bytes; after copying the byte (unsigned char)c returns the
 * address just past it in dst; null when it was not met in n bytes. */
void *zq_memccpy(void *dst, const void *src, int32_t c, uint64_t n);
/* n zero bytes (a unique block even for 0); null when allocation fails. */
void *zq_memalloc(uint64_t size);
/* Frees *ap and sets it to null; nothing when ap or *ap is null. */
void zq_memdel(void **ap);
void zq_bzero(void *block, size_t count); /* count zero bytes */

/* Strings in place. The destination of a copy must have room; a copy
 * returns its destination. */
/* Bytes before the NUL, for a string shorter than INT32_MAX bytes. */
int32_t zq_strlen(const char *str);
char *zq_strcpy(char *str1, const char *str2);
char *zq_strcat(char *destination, const char *append);
/* Overwrites every byte before the NUL with NUL; null does nothing. */
void zq_strclr(char *s);
/* f on the address of each character in order; nothing if s or f is null. */
void zq_striter(char *s, void (*f)(char *));
/* The first (char)c in s, the NUL included for 0; null when s lacks it. */
char *zq_strchr(const char *s, int c);

/* New strings (null when allocation fails, and as noted). */
char *zq_strnew(uint64_t size); /* size + 1 NULs; null for UINT64_MAX */
char *zq_strdup(const char *str);
char *zq_strndup(const char *s, uint64_t n); /* at most n; s read no further */
/* null if either is null or the joined length would pass INT_MAX */
char *zq_strjoin(const char *s1, const char *s2);
/* len characters from start; null if s is null or empty or the range passes
 * the end. */
char *zq_strsub(const char *s, uint32_t start, uint64_t len);
/* f of each character; null if s or f is null. */
char *zq_strmap(const char *s, char (*f)(char));

/* Comparison. */
/* 0 exactly when equal; otherwise the difference of the first differing
 * characters taken as signed bytes. */
int32_t zq_strcmp(const char *s1, const char *s2);
/* 1 when equal, else 0; 0 when either is null. */
int32_t zq_strequ(const char *s1, const char *s2);
/* 1 when the first n positions are equal (or both end first), else 0; 0
 * when either is null. Neither is read past its NUL. */
int32_t zq_strnequ(const char *s1, const char *s2, uint64_t n);

/*
 * Singly linked list. An element and its content are owned by the list:
 * zq_lstdelone and zq_lstdel hand the content to the caller's deletion
 * function and free the element. A list is a pointer to its first element;
 * the empty list is null.
 */
typedef struct s_zq_node {
    void *content;
    size_t content_size;
    struct s_zq_node *next;
} t_zq_node;

/* Puts new_elem in front of *alst; nothing if either is null. */
void zq_lstadd(t_zq_node **alst, t_zq_node *new_elem);
/* f on each element, first to last (f may free the element it is given);
 * nothing if f is null. */
void zq_lstiter(t_zq_node *lst, void (*f)(t_zq_node *elem));
/*
 * A new list of f applied to each element, same order; the old list is left
 * as it was. f must return a new element allocated with malloc whose content
 * is null or allocated with malloc. When f returns null (or f is null) the
 * elements built so far are freed with their content and the result is null.
 */
t_zq_node *zq_lstmap(t_zq_node *lst, t_zq_node *(*f)(t_zq_node *elem));
/* del on the element's content and size (when del is non-null), frees the
 * element and sets *alst to null; nothing when alst or *alst is null. */
void zq_lstdelone(t_zq_node **alst, void (*del)(void *content, size_t content_size));
/* zq_lstdelone on every element, first to last, then *alst = null. */
void zq_lstdel(t_zq_node **alst, void (*del)(void *content, size_t content_size));

#ifdef __cplusplus
}
#endif

#endif
