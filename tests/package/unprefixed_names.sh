#!/bin/sh
# unprefixed_names.sh README ARCHIVE...: every function an archive defines
# under a C name without the zq_ or qk_ prefix is listed in the README, which
# warns that such a name clashes with a program's own in a static link.
set -eu
readme=$1
shift
missing=
for archive in "$@"; do
    for name in $(nm -g --defined-only "$archive" | awk '$2 == "T" { print $3 }' |
        grep -vE '^(zq_|qk_|_Z)' | LC_ALL=C sort -u); do
        grep -qF "\`$name\`" "$readme" || missing="$missing $name"
    done
done
if [ -n "$missing" ]; then
    echo "README.md does not list these unprefixed names of the archives:$missing"
    exit 1
fi
echo "README.md lists every unprefixed name of the archives"
