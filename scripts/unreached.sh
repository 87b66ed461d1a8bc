#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The functions of the shipped libzqprintf that no entry point reaches.
#
#   scripts/unreached.sh [triple]    (default: this machine)
#
# The library alone is built with -ffunction-sections into build/unreached
# (build/unreached-<triple> with cmake/toolchains/<triple>.cmake); a program
# that references every C function the archive defines (the printf family,
# the libzq utilities, the named steps) is linked against the archive with
# --gc-sections, and the sections the linker drops name the functions that
# nothing reaches, one "unit: function" line each. A copy of an inline or
# template function that another unit's copy stands in for is not listed.
# A function listed is built for the tests alone, and belongs in the tests'
# object library (engine/formats/, zq_printf/CMakeLists.txt), or it is an
# out-of-line copy of a function whose every call is inlined, which its
# unit can keep to itself. Exits 1 when it lists any, 2 when it cannot
# build. JOBS sets the parallelism (default 4).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
triple=${1:-}
jobs=${JOBS:-4}
dir=build/unreached${triple:+-$triple}
tools=${triple:+$triple-}
args=()
[ -z "$triple" ] || args+=(--toolchain "cmake/toolchains/$triple.cmake")

if ! { cmake -S . -B "$dir" "${args[@]}" -DCMAKE_BUILD_TYPE=Release -DZQ_WERROR=ON \
         -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF -DZQ_BUILD_EXAMPLES=OFF -DZQ_INSTALL=OFF \
         -DZQ_BUILD_SHARED=OFF "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections" &&
       cmake --build "$dir" -j "$jobs" --target zqprintf; } >"$dir.log" 2>&1; then
  tail -n 30 "$dir.log"
  echo "unreached: the library did not build (log: $dir.log)"
  exit 2
fi
archive=$dir/zq_printf/libzqprintf.a
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# every C function of the archive is a root
"${tools}nm" --defined-only -g "$archive" | awk '$2 == "T" && $3 !~ /^_Z/ { print $3 }' |
  LC_ALL=C sort -u >"$tmp/roots"
mapfile -t roots < <(sed 's/^/-Wl,--undefined=/' "$tmp/roots")
echo 'int main(void) { return 0; }' >"$tmp/main.c"
if ! "${tools}g++" -o "$tmp/program" "$tmp/main.c" "${roots[@]}" \
       -Wl,--gc-sections,--print-gc-sections "$archive" 2>"$tmp/dropped"; then
  cat "$tmp/dropped"
  echo "unreached: the program did not link"
  exit 2
fi
"${tools}nm" --defined-only "$tmp/program" | awk '{ print $3 }' | LC_ALL=C sort -u >"$tmp/kept"

# "removing unused section '.text.NAME' in file 'ARCHIVE(UNIT.o)'"
sed -nE "s/.*unused section '\.text\.([^']*)' in file '[^(]*\(([^)]*)\.o\)'.*/\2 \1/p" \
  "$tmp/dropped" | LC_ALL=C sort -k2 >"$tmp/sections"
found=0
while read -r unit name; do
  case $name in __x86.get_pc_thunk.*) continue ;; esac    # the compiler's own
  name=${name%%\[*}                                       # a comdat group's own name
  grep -qxF "$name" "$tmp/kept" && continue                # another copy is kept
  echo "$unit: $(echo "$name" | "${tools}c++filt")"
  found=1
done <"$tmp/sections"
[ $found = 0 ] && echo "unreached: every function of $archive is reached from its C entry points"
exit $found
