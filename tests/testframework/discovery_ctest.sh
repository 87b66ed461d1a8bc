#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qk_discover_tests' listing step on probe/qk_discovery_names.c, and CTest
# running what it made (from a CTestTestfile.cmake that includes it, as the
# build's does): every name arrives as it is, as one test that runs that
# test; a skipped test is Skipped; a test that prints the report's skip
# line and fails is Failed, and the run fails.
#
#   discovery_ctest.sh CMAKE CTEST LIST_SCRIPT PROGRAM WORK_DIR
set -uo pipefail
cmake=$1 ctest=$2 list_script=$3 program=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }
"$cmake" -DPROGRAM="$program" -DEMULATOR= -DOUTPUT="$work/tests.cmake" -DPREFIX=d. \
  -DDISCOVERY_TIMEOUT=60 -P "$list_script" || { echo "FAIL: the listing step failed"; exit 1; }
echo 'include("tests.cmake")' >"$work/CTestTestfile.cmake"
out=$(cd "$work" && "$ctest" -V 2>&1)
rc=$?
[ $rc != 0 ] || fail "ctest exited 0 although a test failed"
names=('a;b' ';' 'semi;colon;s' '[x]' ']==]' ']=]x[=[' 'q"uote' 'back\slash' 'end\'
       '$dollar{x}' '${CMAKE_COMMAND}' 'sp ace' '#hash' '(paren)' $'caf\xc3\xa9')
total=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' <<<"$out")
[ "$total" = $(( ${#names[@]} + 2 )) ] || fail "$total tests ran, $(( ${#names[@]} + 2 )) expected"
for name in "${names[@]}"; do
  test="d.names.row/$name"
  line=$(grep -F -- "Test " <<<"$out" | grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' |
         awk -v t="$test" '{ s = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", s);
                             if (substr(s, 1, length(t) + 1) == t " ") print }')
  [ -n "$line" ] || { fail "no CTest test named $test"; continue; }
  [[ $line == *" Passed "* ]] || fail "$test: $line"
  number=$(sed -E 's/^ *[0-9]+\/[0-9]+ Test +#([0-9]+):.*/\1/' <<<"$line")
  ran=$(grep -cF -- "ran row <" <<<"$(grep -E "^$number: " <<<"$out")")
  own=$(grep -cxF -- "$number: ran row <$name>" <<<"$out")
  [ "$ran" = 1 ] && [ "$own" = 1 ] || fail "$test ran $ran rows, its own $own times"
done
grep -qE 'Test +#[0-9]+: d\.ends\.skips_itself \.* *\*+Skipped' <<<"$out" ||
  fail "the test that skips itself is not Skipped"
grep -qE 'Test +#[0-9]+: d\.ends\.prints_skip_then_fails \.* *\*+Failed' <<<"$out" ||
  fail "the test that prints a skip line and fails is not Failed"
[ $status = 0 ] || echo "$out"
exit $status
