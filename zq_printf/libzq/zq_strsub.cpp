// zq_strsub: a new string (from zq_strnew) of the len characters of s that
// begin at start, which the caller frees. Null when s is null or empty, when
// the range passes the end of s, or when allocation fails.
#include "libzq.h"

#include <cstring>

extern "C" char *zq_strsub(const char *s, uint32_t start, uint64_t len) {
    if (s == nullptr || *s == '\0') return nullptr;
    const uint64_t size = std::strlen(s);
    // start + len > size, written so that it cannot overflow
    if (start > size || len > size - start) return nullptr;
    char *sub = zq_strnew(len);
    if (sub == nullptr) return nullptr;
    std::memcpy(sub, s + start, static_cast<size_t>(len));
    return sub;
}
