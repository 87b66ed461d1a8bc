#!/bin/sh
# SPDX-License-Identifier: MIT
# man_functions.sh SYMBOLS PAGE LINKDIR: every function named in SYMBOLS (one
# a line, the library's exports) is named in PAGE as a word, and LINKDIR
# holds its link page to PAGE; with man-db, `man NAME` shows PAGE.
set -eu
symbols=$1 page=$2 links=$3
base=$(basename "$page")
missing=""
for name in $(cat "$symbols"); do
    grep -qw -- "$name" "$page" || missing="$missing $name(not in $base)"
    [ "$(cat "$links/$name.3" 2>/dev/null)" = ".so man3/$base" ] ||
        missing="$missing $name(no link page)"
done
[ -z "$missing" ] || { echo "functions without a page:$missing"; exit 1; }
count=$(wc -l <"$symbols")
if command -v man >/dev/null 2>&1; then
    # A man tree as installed: the page and its links under man3.
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    mkdir "$tree/man3"
    cp "$page" "$links"/*.3 "$tree/man3/"
    for name in qk_create qk_main suite_set_fixture test_skip_at; do
        MANWIDTH=80 man -M "$tree" 3 "$name" 2>/dev/null | tr -s "[:space:]" " " |
            grep -q "unit tests for C and C++" ||
            { echo "man $name does not show $base"; exit 1; }
    done
fi
echo "$count functions, each named in $base with a link page"
