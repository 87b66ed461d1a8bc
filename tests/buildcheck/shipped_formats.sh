#!/bin/sh
# SPDX-License-Identifier: MIT
# shipped_formats.sh NM DOUBLE_DOUBLE ARCHIVE SHARED OBJECT...: the shipped
# library holds none of the code built for the tests alone. The engine code
# of the long double formats that are not the platform's (engine/formats/)
# and the tests' entry points are compiled into the tests' object library
# (OBJECT..., zq_printf/CMakeLists.txt), so:
#   - no function that OBJECT... defines is defined in ARCHIVE or in SHARED
#     (SHARED is - without a shared library; it must keep its symbol table);
#   - the tests' entry points below are defined in OBJECT... and not in
#     ARCHIVE, on every platform;
#   - the double-double functions below are defined in ARCHIVE and in no
#     OBJECT where long double is double-double (DOUBLE_DOUBLE=1), and in
#     OBJECT... and not in ARCHIVE elsewhere, where ARCHIVE also defines no
#     function of the pair type (fpair) at all.
set -eu
nm=$1
double_double=$2
archive=$3
shared=$4
shift 4
[ $# -gt 0 ] || { echo "usage: $0 NM DOUBLE_DOUBLE ARCHIVE SHARED OBJECT..."; exit 2; }

# The double-double format's own entry points: its decoder, the sum of its
# top bits, its decimal sum and its f, e, g, a and A conversions.
dd_functions="zq::engine::decode_double_double zq::engine::sum_top_bits
zq::engine::sum_storage_for zq::engine::expand_sum zq::engine::print_pair
zq::engine::print_hex_pair"

# Entry points for the tests alone, on every platform: no printer of the
# library calls them. A decoded value of any format through the exact road;
# a double-double given as its two doubles (a printer takes the pair only as
# a long double); the exact road on 32-bit words, which expand_at itself
# takes where there is no 128-bit integer type.
test_functions="zq::engine::put_value zq::engine::put_double_double
zq::engine::put_hex_double_double zq::engine::expand_at_narrow"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Functions defined in the files given, one "mangled<TAB>demangled" line
# each, without the compiler's clones (name.isra.0, name.localalias).
# TYPES is the nm letters kept: T for global functions, TtWw for all.
functions() {
    types=$1
    shift
    # unsorted (-p), so that both listings hold the same symbols in one order
    # shellcheck disable=SC2016 # an awk program
    pick='index(t, $2) && NF >= 3 { sub(/^[^ ]* [^ ]* /, ""); print }'
    "$nm" -p --defined-only "$@" | awk -v t="$types" "$pick" >"$tmp/mangled"
    "$nm" -p --defined-only -C "$@" | awk -v t="$types" "$pick" >"$tmp/demangled"
    paste "$tmp/mangled" "$tmp/demangled" | awk -F '\t' 'index($1, ".") == 0' | LC_ALL=C sort -u
}

status=0
fail() { echo "FAIL: $*"; status=1; }

functions T "$@" >"$tmp/objects"
functions TtWw "$archive" >"$tmp/archive"
[ -s "$tmp/objects" ] || fail "no function found in the tests' objects: $*"
grep -q "	zq_printf$" "$tmp/archive" || fail "no zq_printf in $archive: is it the library?"
libraries=$archive
if [ "$shared" != - ]; then
    functions TtWw "$shared" >"$tmp/shared"
    grep -q "	zq_printf$" "$tmp/shared" ||
        fail "no zq_printf among the symbols of $shared: it has no symbol table to check"
    libraries="$libraries $shared"
fi

# No function of the tests' objects ships.
for library in $libraries; do
    list=$tmp/archive
    [ "$library" = "$archive" ] || list=$tmp/shared
    shipped=$(awk -F '\t' 'NR == FNR { ours[$1] = 1; next } $1 in ours { print "  " $2 }' \
        "$tmp/objects" "$list")
    if [ -n "$shipped" ]; then
        fail "$library defines functions of the tests' object library:"
        printf '%s\n' "$shipped"
    fi
done

# The double-double functions: where they are defined. A demangled name is
# matched up to its parameter list.
defines() { # LIST NAME
    awk -F '\t' -v n="$2" 'index($2, n "(") == 1 { found = 1 } END { exit !found }' "$1"
}
for name in $test_functions; do
    defines "$tmp/objects" "$name" || fail "the tests' objects do not define $name"
    ! defines "$tmp/archive" "$name" || fail "$archive defines $name, which only the tests call"
done
for name in $dd_functions; do
    if [ "$double_double" = 1 ]; then
        defines "$tmp/archive" "$name" || fail "$archive does not define $name (long double is double-double)"
        ! defines "$tmp/objects" "$name" || fail "the tests' objects define $name, the library's own"
    else
        defines "$tmp/objects" "$name" || fail "the tests' objects do not define $name"
        ! defines "$tmp/archive" "$name" || fail "$archive defines $name, and long double is not double-double"
    fi
done
if [ "$double_double" != 1 ]; then
    pair=$(cut -f2 "$tmp/archive" | grep 'fpair' || true)
    if [ -n "$pair" ]; then
        fail "$archive defines functions of the double-double pair, and long double is not double-double:"
        printf '%s\n' "$pair" | sed 's/^/  /'
    fi
fi

[ $status = 0 ] && echo "$libraries: none of the tests' $(wc -l <"$tmp/objects") functions"
exit $status
