#!/bin/sh
# SPDX-License-Identifier: MIT
# readme_table_tests.sh DOCUMENT BUILD_DIR: every test that the document's
# table against Check, Criterion and GoogleTest (docs/libqk.md) names in its
# last column ("Tested
# by"; a * stands for any characters) is a test CTest knows in BUILD_DIR, and
# every row names one.
set -eu
doc=$1 build=$2
known=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
rows=$(awk '/^\| Feature \| Check \|/ { on = 1; next } on && /^\|---/ { next }
            on && /^\|/ { print; next } on { exit }' "$doc")
[ -n "$rows" ] || { echo "no table 'Feature | Check | ...' in $doc"; exit 1; }
bad=""
count=0
while IFS= read -r row; do
    count=$((count + 1))
    last=$(printf '%s\n' "$row" | awk -F'|' '{ print $(NF - 1) }')
    names=$(printf '%s\n' "$last" | grep -o '`[^`]*`' | tr -d '`' || true)
    [ -n "$names" ] || { bad="$bad [row $count names no test]"; continue; }
    for pattern in $names; do
        found=no
        for test in $known; do
            # shellcheck disable=SC2254
            case $test in $pattern) found=yes; break ;; esac
        done
        [ $found = yes ] || bad="$bad $pattern"
    done
done <<EOF_ROWS
$rows
EOF_ROWS
[ -z "$bad" ] || { echo "$doc: its table names tests CTest does not know:$bad"; exit 1; }
echo "$count rows, each naming tests that exist"
