#!/bin/sh
# SPDX-License-Identifier: MIT
# no_lazy_calls.sh OBJDUMP READELF ARCHIVE SHARED PROGRAM EXPECT_NO_PLT: no
# function of libzqprintf calls through a lazily bound slot, so a call of
# the printf family never runs the dynamic linker's resolver (a signal
# handler's first call included):
#   - the shared library SHARED is bound when it is loaded (BIND_NOW);
#   - with EXPECT_NO_PLT=1 (the library built with -fno-plt, on a platform
#     where it takes effect), no function of the archive calls a PLT entry,
#     neither in SHARED nor in PROGRAM, a program linked with ARCHIVE.
# The functions are those the archive defines (nm), the printf family's
# entry points, the engine behind them and the named steps alike.
set -eu
objdump=$1
readelf=$2
archive=$3
shared=$4
program=$5
expect_no_plt=$6
status=0
if ! "$readelf" -d "$shared" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW'; then
    echo "FAIL $shared is not bound at load (no BIND_NOW): its PLT slots are bound lazily"
    status=1
fi
[ "$expect_no_plt" = 1 ] || { echo "PLT calls not checked on this platform"; exit $status; }
names=$(mktemp)
trap 'rm -f "$names"' EXIT
nm --defined-only "$archive" | awk '$2 ~ /^[TtWw]$/ { print $3 }' | LC_ALL=C sort -u >"$names"
[ -s "$names" ] || { echo "FAIL no function found in $archive"; exit 1; }
# Prints "function target" for every call or jump into a PLT entry made by a
# function of the archive, and a last line "checked N".
plt_calls() {
    "$objdump" -d --no-show-raw-insn "$1" | awk -v list="$names" '
        BEGIN { while ((getline n < list) > 0) ours[n] = 1 }
        /^[0-9a-f]+ <[^>]+>:$/ {
            fn = substr($2, 2, length($2) - 3)
            if (fn in ours && !(fn in seen)) { seen[fn] = 1; checked++ }
            next
        }
        /@plt>/ && (fn in ours) && !(fn ~ /@plt$/) { print fn, $NF }
        END { print "checked", checked + 0 }'
}
for binary in "$shared" "$program"; do
    out=$(plt_calls "$binary")
    checked=$(printf '%s\n' "$out" | awk '$1 == "checked" { print $2 }')
    calls=$(printf '%s\n' "$out" | grep -v '^checked ' || true)
    if [ "$checked" -eq 0 ]; then
        echo "FAIL no function of the archive found in $binary"
        status=1
    elif [ -n "$calls" ]; then
        echo "FAIL calls through the PLT in $binary:"
        printf '%s\n' "$calls" | head -n 20
        status=1
    else
        echo "$binary: $checked functions of the library, no call through the PLT"
    fi
done
exit $status
