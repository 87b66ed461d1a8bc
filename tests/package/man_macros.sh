#!/bin/sh
# SPDX-License-Identifier: MIT
# man_macros.sh INCLUDE_DIR PAGE LINKDIR: every macro that libqk's public
# headers define for users (QK_NAME not ending in "_", no include guard)
# has a link page to PAGE in LINKDIR; with man-db, `man QK_TEST_CASE` and
# the others show PAGE. The list is read from the headers here, apart from
# the build's, so that a macro the build forgets is caught.
set -eu
include=$1 page=$2 links=$3
base=$(basename "$page")
macros=$(sed -n 's/^#define \(QK_[A-Z0-9_]*[A-Z0-9]\)[ (].*/\1/p' "$include"/*.h | grep -v '_H$' | sort -u)
[ -n "$macros" ] || { echo "no macro found in $include"; exit 1; }
missing=""
count=0
for name in $macros; do
    count=$((count + 1))
    [ "$(cat "$links/$name.3" 2>/dev/null)" = ".so man3/$base" ] || missing="$missing $name"
done
[ -z "$missing" ] || { echo "macros without a link page:$missing"; exit 1; }
for name in QK_TEST_CASE QK_ASSERT_INT_EQ QK_MOCK QK_SKIP; do
    echo "$macros" | grep -qx "$name" || { echo "$name is not among the macros found"; exit 1; }
done
if command -v man >/dev/null 2>&1; then
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    mkdir "$tree/man3"
    cp "$page" "$links"/*.3 "$tree/man3/"
    for name in QK_TEST_CASE QK_ASSERT_STR_EQ QK_MOCK_EXPECT QK_SUITE_FIXTURE; do
        MANWIDTH=80 man -M "$tree" 3 "$name" 2>/dev/null | tr -s "[:space:]" " " |
            grep -q "unit tests for C and C++" || { echo "man $name does not show $base"; exit 1; }
    done
fi
echo "$count macros, each with a link page to $base"
