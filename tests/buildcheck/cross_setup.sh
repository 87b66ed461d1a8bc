#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/cross-test.sh on a machine where no cross platform can be set up:
# a PATH with the few tools the script needs but no cross compiler, no qemu
# and no apt-get. Under CI=true every platform must fail the run with one
# line saying what it needs; without CI each is skipped, named in the
# summary and written to the skipped-stages file (scripts/skip.sh); a
# platform name the script does not know fails the run either way.
#
#   cross_setup.sh SOURCE_DIR WORK_DIR
set -uo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
for tool in sh dirname nproc id date mkdir; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool" || exit 1
done
bash=$(command -v bash)
triples=(aarch64-linux-gnu s390x-linux-gnu powerpc64le-linux-gnu arm-linux-gnueabihf
         i686-linux-gnu)
status=0
fail() { echo "FAIL: $*"; status=1; }

# runs the script with the bare PATH; $out, $rc and $skipped hold the outcome
run() {
  rm -rf "$work/skip"
  out=$(env -i PATH="$work/bin" HOME="$work" ZQ_SKIP_DIR="$work/skip" "$@" \
        "$bash" "$src/scripts/cross-test.sh" 2>&1)
  rc=$?
  skipped=$(cat "$work/skip/skipped.txt" 2>/dev/null)
}

run CI=true
[ $rc != 0 ] || fail "CI=true: the run passed although no platform could be set up"
for t in "${triples[@]}"; do
  n=$(grep -c -- "cannot set up $t (needs g++-$t qemu-user" <<<"$out")
  [ "$n" = 1 ] || fail "CI=true: $n lines saying that $t cannot be set up and needs g++-$t qemu-user, want 1"
done
[ -z "$skipped" ] || fail "CI=true: a failed platform was written as skipped: $skipped"

run CI=
[ $rc = 0 ] || fail "without CI: a skip failed the run (status $rc)"
grep -qx "cross-test: skipped platforms: ${triples[*]}" <<<"$out" ||
  fail "without CI: the summary does not name every skipped platform"
for t in "${triples[@]}"; do
  n=$(grep -c "^cross-test: $t (needs g++-$t qemu-user[ ,]" <<<"$skipped")
  [ "$n" = 1 ] || fail "without CI: $n lines for $t in the skipped-stages file, want 1"
done
[ "$(wc -l <<<"$skipped")" = ${#triples[@]} ] || fail "without CI: the skipped-stages file has other lines"

out=$(env -i PATH="$work/bin" HOME="$work" ZQ_SKIP_DIR="$work/skip" \
      "$bash" "$src/scripts/cross-test.sh" riscv32-no-such-platform 2>&1)
rc=$?
[ $rc != 0 ] || fail "an unknown platform name passed"
grep -q "riscv32-no-such-platform" <<<"$out" || fail "the unknown platform is not named"

[ $status = 0 ] || { echo "--- the script's last output:"; echo "$out"; }
exit $status
