#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The leak check finds one lost block on every run, whatever the compiler
# and the optimisation level made of the test's frame: probe/qk_leak_levels.c
# built with AddressSanitizer by gcc and clang at -O0, -Og, -O1 and -O2,
# against the static and the shared libqk, each build run 4 times (25 leaking
# tests a run: 100 checks). A compiler that is not installed is skipped
# (exit 77), and fails the test under CI=true. A sanitized libqk carries
# its compiler's sanitizer runtimes: QK_LEAK_COMPILERS then names that
# compiler alone and QK_LEAK_FLAGS its sanitizer flags.
#
#   leak_levels.sh SOURCE_DIR INCLUDE_DIR LIBQK_A LIBQK_MAIN_A LIBQK_SO|- WORK_DIR
set -uo pipefail
src=$1 include=$2 static=$3 qk_main=$4 shared=$5 work=$6
rm -rf "$work" && mkdir -p "$work" || exit 1
status=0 missing=0
fail() { echo "FAIL: $*"; status=1; }
flavours=(static)
[ "$shared" != - ] && flavours+=(shared)
flags=${QK_LEAK_FLAGS:--fsanitize=address}
for cc in ${QK_LEAK_COMPILERS:-gcc clang}; do
  if ! command -v "$cc" >/dev/null; then
    if [ "${CI:-}" = true ]; then fail "$cc is not installed; CI is set: a missing compiler fails"
    else echo "SKIP: $cc is not installed"; missing=1; fi
    continue
  fi
  for level in -O0 -Og -O1 -O2; do
    for flavour in "${flavours[@]}"; do
      exe="$work/leak_$(basename "$cc")${level}_$flavour"
      if [ "$flavour" = static ]; then libs=("$qk_main" "$static")
      else libs=("$qk_main" "$shared" "-Wl,-rpath,$(dirname "$shared")"); fi
      if ! "$cc" "$level" $flags -I"$include" "$src/tests/testframework/probe/qk_leak_levels.c" \
           "${libs[@]}" -o "$exe" 2>"$exe.log"; then
        fail "$cc $level $flavour: the fixture does not build: $(cat "$exe.log")"
        continue
      fi
      reported=0 kept=0
      for run in 1 2 3 4; do
        out=$("$exe" --no-color -j 4 2>/dev/null)
        reported=$((reported + $(grep -c '^    \[FAIL\] loses_one_block/[0-9]* -> memory leaked' <<<"$out")))
        grep -qE '^    \[FAIL\] (frees_its_block|exits_as_expected)' <<<"$out" && kept=$((kept + 1))
      done
      echo "$cc $level $flavour: one lost block reported in $reported of 100 runs"
      [ "$reported" = 100 ] || fail "$cc $level $flavour: the lost block went unreported $((100 - reported)) times"
      [ "$kept" = 0 ] || fail "$cc $level $flavour: a test that frees its block or exits failed in $kept runs: $(grep -E '^    \[FAIL\] (frees|exits)' <<<"$out" | head -2)"
    done
  done
done
[ $status = 0 ] && [ $missing = 1 ] && exit 77
exit $status
