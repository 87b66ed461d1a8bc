#!/bin/sh
# SPDX-License-Identifier: MIT
# man_lint.sh PAGE: the page renders with groff, every warning enabled and
# none given, and man -l formats it. Without man-db the test is skipped
# (exit 77, for CTest's SKIP_RETURN_CODE), and under CI it fails.
set -eu
page=$1
out=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || { echo "$out"; exit 1; }
if [ -n "$out" ]; then
    echo "$page: groff warns:"
    echo "$out"
    exit 1
fi
if ! command -v man >/dev/null 2>&1; then
    echo "$page: groff renders it without warnings"
    exec sh "$(dirname "$0")/../../scripts/skip.sh" --test "man -l of $page (man-db not installed)"
fi
text=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || { echo "$text"; exit 1; }
[ -z "$text" ] || { echo "$page: man -l says: $text"; exit 1; }
[ "$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)" -gt 10 ] ||
    { echo "$page: man -l shows almost nothing"; exit 1; }
echo "$page: renders without warnings"
