#!/bin/sh
# SPDX-License-Identifier: MIT
# header_clash.sh CC ARCHIVE INCLUDE_DIR WORK_DIR [LINK_FLAG...]: a C program that includes
# zq_printf.h and defines, as static functions of its own, every function
# name without the zq_ or qk_ prefix that the archive defines (the named
# steps' check_end, power_of_two, rem_flag...). It must compile with
# -Wall -Wextra -Werror (zq_printf.h declares none of those names), link
# against the archive and run: each call reaches the program's own function,
# and the printf family still prints. LINK_FLAGs go to the link (a sanitizer
# build's archive needs its runtime).
set -eu
cc=$1
archive=$2
include=$3
work=$4
shift 4
mkdir -p "$work"
names=$(nm -g --defined-only "$archive" | awk '$2 == "T" { print $3 }' |
    grep -vE '^(zq_|qk_|_Z)' | LC_ALL=C sort -u)
count=$(printf '%s\n' $names | grep -c .) || true
if [ "$count" -eq 0 ]; then
    echo "no unprefixed function name found in $archive: nothing to check"
    exit 1
fi
src=$work/header_clash.c
line() { printf '%s\n' "$1"; }
{
    line '#include "zq_printf.h"'
    line '#include <stdio.h>'
    line '#include <string.h>'
    k=1
    for name in $names; do
        line "static int $name(int x) { return x * $k; }"
        k=$((k + 1))
    done
    line 'int main(void) {'
    line '    long sum = 0;'
    for name in $names; do
        line "    sum += $name(1);"
    done
    line "    if (sum != (long)$count * ($count + 1) / 2) {"
    line '        printf("the program'\''s own functions were not the ones called\n");'
    line '        return 1;'
    line '    }'
    line '    char buf[64];'
    line '    int n = zq_snprintf(buf, sizeof buf, "%d|%.2f|%s", 42, 2.5, "ok");'
    line '    if (n != 10 || strcmp(buf, "42|2.50|ok") != 0) {'
    line '        printf("zq_snprintf printed \"%s\" (%d)\n", buf, n);'
    line '        return 1;'
    line '    }'
    line "    printf(\"$count functions of the program named like the archive's\\n\");"
    line '    return 0;'
    line '}'
} >"$src"
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror -I"$include" -I"$include/libzq" \
    "$src" "$archive" "$@" -o "$work/header_clash"
"$work/header_clash"
