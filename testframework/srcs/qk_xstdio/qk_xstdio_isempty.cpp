// SPDX-License-Identifier: MIT
// qk_isemptyfile: 1 when a file holds no bytes, 0 when it holds some, -1 when
// it cannot be opened or measured (neither answer would be true then).
#include "qk.h"

#include <cstdio>
#include <sys/stat.h>

extern "C" int qk_isemptyfile(const char *path) {
    if (path == nullptr) return -1;
    FILE *file = std::fopen(path, "r");
    if (file == nullptr) return -1;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) { // a directory opens, but has no size to tell
        std::fclose(file);
        return -1;
    }
    long saved_offset = std::ftell(file);
    long end = -1;
    if (saved_offset >= 0 && std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
    int result = -1;
    if (end == 0) {
        result = 1;
    } else if (end > 0) {
        std::fseek(file, saved_offset, SEEK_SET);
        result = 0;
    }
    std::fclose(file);
    return result;
}
