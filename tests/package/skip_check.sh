#!/bin/sh
# SPDX-License-Identifier: MIT
# skip_check.sh SKIP_SH FIXTURES WORKDIR: scripts/skip.sh fails a CI run with
# one line and writes nothing; elsewhere it notes the skip and goes on (a
# test's skip: exit 77 for CTest); its summary names the noted stages and the
# tests a CTest JUnit file reports as not run, with their reasons.
set -eu
skip=$1 fixtures=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

for ci in true 1 yes; do
    rc=0
    out=$(CI=$ci ZQ_SKIP_DIR=$work sh "$skip" package-test "the .deb's install (needs root)") || rc=$?
    [ $rc -eq 1 ] || fail "CI=$ci: exit status $rc, want 1"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "CI=$ci: more than one line: $out"
    case $out in
    *"package-test"*"the .deb's install (needs root)"*) ;;
    *) fail "CI=$ci: the line does not say what is missing: $out" ;;
    esac
    [ ! -e "$work/skipped.txt" ] || fail "CI=$ci: the skip was noted, not failed"
done

for ci in unset "" false 0; do
    rc=0
    if [ "$ci" = unset ]; then
        (unset CI; ZQ_SKIP_DIR=$work sh "$skip" cross-test "i686-linux-gnu (needs qemu-user)") >/dev/null || rc=$?
    else
        CI=$ci ZQ_SKIP_DIR=$work sh "$skip" cross-test "i686-linux-gnu (needs qemu-user)" >/dev/null || rc=$?
    fi
    [ $rc -eq 0 ] || fail "CI=$ci: exit status $rc, want 0"
done
[ "$(cat "$work/skipped.txt")" = "$(printf 'cross-test: i686-linux-gnu (needs qemu-user)\n%.0s' 1 2 3 4)" ] ||
    fail "the noted skips: $(cat "$work/skipped.txt")"

rc=0
out=$(CI=true ZQ_SKIP_DIR=$work sh "$skip" --test "xmllint (not installed)") || rc=$?
[ $rc -eq 1 ] || fail "--test under CI: exit status $rc, want 1"
case $out in *"xmllint (not installed)"*) ;; *) fail "--test under CI says: $out" ;; esac
rc=0
out=$(CI=false ZQ_SKIP_DIR=$work sh "$skip" --test "xmllint (not installed)") || rc=$?
[ $rc -eq 77 ] || fail "--test without CI: exit status $rc, want 77 (CTest's skip)"
[ "$(wc -l <"$work/skipped.txt")" -eq 4 ] || fail "--test noted a stage skip: $(cat "$work/skipped.txt")"

mkdir -p "$work/junit"
cp "$fixtures/release.xml" "$work/junit/release.xml"
summary=$(ZQ_SKIP_DIR=$work sh "$skip" summary)
for want in "cross-test: i686-linux-gnu (needs qemu-user)" "Tests skipped in the release run:" \
    "Hardening.ALeakingTestFailsUnderLeakSanitizer (needs an AddressSanitizer build)" \
    "package.not_built (Unable to find executable)"; do
    printf '%s\n' "$summary" | grep -qF "$want" || fail "the summary lacks '$want': $summary"
done
printf '%s\n' "$summary" | grep -q "example.hello_c" && fail "the summary lists a test that ran: $summary"

rm -rf "$work/junit" "$work/skipped.txt"
summary=$(ZQ_SKIP_DIR=$work sh "$skip" summary)
[ "$summary" = "Nothing was skipped." ] || fail "an empty run's summary: $summary"

[ $status -eq 0 ] && echo "skip.sh: CI fails, elsewhere noted, summary complete"
exit $status
