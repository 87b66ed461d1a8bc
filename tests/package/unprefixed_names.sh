#!/bin/sh
# SPDX-License-Identifier: MIT
# unprefixed_names.sh DOCUMENT ARCHIVE...: every function an archive defines
# under a C name without the zq_ or qk_ prefix is listed in the document
# (docs/abi.md), which warns that such a name clashes with a program's own in
# a static link.
set -eu
doc=$1
shift
missing=
for archive in "$@"; do
    for name in $(nm -g --defined-only "$archive" | awk '$2 == "T" { print $3 }' |
        grep -vE '^(zq_|qk_|_Z)' | LC_ALL=C sort -u); do
        grep -qF "\`$name\`" "$doc" || missing="$missing $name"
    done
done
if [ -n "$missing" ]; then
    echo "$doc does not list these unprefixed names of the archives:$missing"
    exit 1
fi
echo "$doc lists every unprefixed name of the archives"
