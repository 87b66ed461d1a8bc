/* libzq: string, memory, character and singly linked list utilities. */
#ifndef LIBZQ_H
#define LIBZQ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t zq_strlen(const char *str);
char *zq_strdup(const char *str);
char *zq_strjoin(const char *s1, const char *s2);
char *zq_strnew(uint64_t size);
char *zq_strchr(const char *s, int c);
void zq_bzero(void *block, size_t count);

#ifdef __cplusplus
}
#endif

#endif
