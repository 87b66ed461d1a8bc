#!/bin/sh
# SPDX-License-Identifier: MIT
# man_coverage.sh LIBRARY PAGE...: every function the shared library exports
# is named in the NAME section of one of the manual pages (the install gives
# each such name a page of its own that sources the shared one).
set -eu
lib=$1
shift
named=" $(for page in "$@"; do
    awk '/^\.SH NAME/ { on = 1; next } on && /^\.SH/ { exit } on { print }' "$page"
done | sed 's/\\-.*//' | tr ',\n' '  ') "
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }')
[ -n "$exported" ] || { echo "$lib exports no function"; exit 1; }
missing= count=0
for name in $exported; do
    count=$((count + 1))
    case $named in *" $name "*) ;; *) missing="$missing $name" ;; esac
done
if [ -n "$missing" ]; then
    echo "exported by $lib but named in no manual page:$missing"
    exit 1
fi
echo "every function $lib exports ($count) has a manual page"
