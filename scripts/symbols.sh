#!/bin/sh
# SPDX-License-Identifier: MIT
# The names a shared library exports, against the committed list.
#
#   scripts/symbols.sh list   LIB.so             prints the exported names, sorted
#   scripts/symbols.sh check  LIB.so LIST        fails, with a diff, when they differ
#   scripts/symbols.sh update LIB.so LIST        rewrites LIST from the library
#
# `make update-symbols` runs the update for both libraries after a build.
set -eu

usage() { echo "usage: $0 list LIB | check LIB LIST | update LIB LIST" >&2; exit 2; }

list() {
    # Defined dynamic symbols only; the version suffix, if any, stays.
    nm -D --defined-only "$1" | awk 'NF >= 3 { print $3 }' | LC_ALL=C sort -u
}

[ $# -ge 2 ] || usage
cmd=$1 lib=$2
[ -f "$lib" ] || { echo "$0: no library at $lib" >&2; exit 2; }
case $cmd in
list) list "$lib" ;;
check)
    [ $# -eq 3 ] || usage
    tmp=$(mktemp)
    trap 'rm -f "$tmp"' EXIT
    list "$lib" >"$tmp"
    if ! diff -u "$3" "$tmp"; then
        echo "$0: $lib exports other names than $3 lists (- listed, + exported)." >&2
        echo "If the change is meant, run 'make update-symbols' and commit the list." >&2
        exit 1
    fi ;;
update)
    [ $# -eq 3 ] || usage
    list "$lib" >"$3"
    echo "$3: $(wc -l <"$3") names" ;;
*) usage ;;
esac
