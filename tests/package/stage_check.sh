#!/bin/sh
# SPDX-License-Identifier: MIT
# stage_check.sh STAGE_SH FIXTURES WORKDIR: make test's verdict
# (scripts/stage.sh) over made-up stages: commands that pass or fail, CTest
# JUnit files with passed, failed and skipped tests, counted checks, and a
# stage that needs a failed one. The summary must name every stage with its
# result, count the tests right, list what was skipped and why, end with
# "make test: N passed, M failed" alone on its last line, and exit non-zero
# exactly when a stage failed; a failed stage's whole output is printed.
set -eu
stage=$1 fixtures=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }
export ZQ_SKIP_DIR="$work/build"
unset CI || true

# run DIR ARGS...: scripts/stage.sh with its folder DIR; output to DIR.out.
run() {
    d=$1
    shift
    ZQ_SKIP_DIR=$d sh "$stage" "$@" >>"$d.out" 2>&1
}

# A run with every kind of stage, one of them failing.
b=$work/mixed
mkdir -p "$b/junit"
run "$b" run build -- true
run "$b" run checks --count '^check ' --unit programs -- sh -c 'echo "check one"; echo noise; echo "check two"'
run "$b" run unit --junit unit -- cp "$fixtures/../skip_fixtures/release.xml" "$b/junit/unit.xml"
# A failing stage whose long output must come back whole: 3000 numbered lines.
run "$b" run broken --junit broken -- sh -c "cp '$fixtures/failing.xml' '$b/junit/broken.xml';
    i=1; while [ \$i -le 3000 ]; do echo \"output line \$i\"; i=\$((i + 1)); done; exit 8"
run "$b" run after --needs broken -- true
run "$b" run counted_fail --count '^step ' -- sh -c 'echo "step a"; echo "step b"; exit 1'
run "$b" run plain_fail -- false
# A counted stage that checked nothing has not passed.
run "$b" run nothing_checked --count '^check ' -- true
# A CTest stage whose build failed: no JUnit file, still one failure.
run "$b" run no_build --junit no_build -- false
run "$b" run still --needs build --junit 'cross-*' -- sh -c "cp '$fixtures/failing.xml' '$b/junit/cross-a.xml';
    cp '$fixtures/../skip_fixtures/release.xml' '$b/junit/cross-b.xml'"
printf 'package-test: the .deb (needs root)\n' >"$b/skipped.txt"
rc=0
ZQ_SKIP_DIR=$b sh "$stage" summary >"$b.summary" 2>&1 || rc=$?
summary=$(cat "$b.summary")

[ $rc -ne 0 ] || fail "a run with failed stages: the summary exits 0"
last=$(tail -n 1 "$b.summary")
# passed: build 1 + checks 2 + unit 1 + broken 2 + counted_fail 1 + still
# 2 + 1; failed: broken, after (not run), counted_fail, plain_fail,
# nothing_checked, no_build and still, whose command passed with a failed
# test in its JUnit file.
[ "$last" = "make test: 10 passed, 7 failed" ] || fail "the last line: '$last'"
for want in "build          passed   1 step in" "checks         passed   2 programs in" \
    "unit           passed   1 tests, 2 skipped in" \
    "broken         FAILED   2 passed, 1 failed tests, 1 skipped in" "exit status 8" \
    "after          NOT RUN  needs broken, which did not pass" \
    "counted_fail   FAILED   1 passed, 1 failed checks" "plain_fail     FAILED   0 passed, 1 failed step" \
    "no_build       FAILED   0 passed, 1 failed tests" \
    "nothing_checked FAILED   0 passed, 1 failed checks" "no line of its output matched '^check '" \
    "still          FAILED   3 passed, 1 failed tests, 3 skipped" "a test failed, exit status 0" \
    "package-test: the .deb (needs root)" "Tests skipped in the broken run:" "Core.NeedsRoot (needs root)" \
    "Hardening.ALeakingTestFailsUnderLeakSanitizer (needs an AddressSanitizer build)" \
    "Failed or not run: broken after counted_fail plain_fail nothing_checked no_build still"; do
    printf '%s\n' "$summary" | grep -qF -- "$want" || fail "the summary lacks '$want'"
done
out=$(cat "$b.out")
for i in 1 1500 3000; do
    printf '%s\n' "$out" | grep -qx "output line $i" || fail "the failed stage's output lost line $i"
done
printf '%s\n' "$out" | grep -q "^   broken FAILED (exit status 8)" || fail "no line saying the stage failed"
printf '%s\n' "$out" | grep -qx "noise" &&
    fail "a passing stage's output reached the terminal"
printf '%s\n' "$out" | grep -qx "== after: not run (needs broken, which did not pass)" ||
    fail "the stage after a failed one it needs did not say it does not run"

# A run where everything passes: exit 0, "N passed, 0 failed".
g=$work/green
mkdir -p "$g/junit"
run "$g" run build -- true
run "$g" run unit --needs build --junit unit -- cp "$fixtures/../skip_fixtures/release.xml" "$g/junit/unit.xml"
run "$g" run cross --junit 'cross-*' -- true
rc=0
ZQ_SKIP_DIR=$g sh "$stage" summary >"$g.summary" 2>&1 || rc=$?
[ $rc -eq 0 ] || fail "an all-passing run: the summary exits $rc: $(cat "$g.summary")"
[ "$(tail -n 1 "$g.summary")" = "make test: 2 passed, 0 failed" ] ||
    fail "an all-passing run's last line: '$(tail -n 1 "$g.summary")'"
grep -q "cross          passed   0 tests in" "$g.summary" || fail "a JUnit stage with no file: $(cat "$g.summary")"
grep -q "Failed or not run" "$g.summary" && fail "an all-passing run names failed stages"
! grep -qv '^== \|^   ' "$g.out" || fail "passing stages printed more than their lines: $(cat "$g.out")"

# No stage ran: a failure, not an empty pass.
e=$work/empty
mkdir -p "$e"
rc=0
ZQ_SKIP_DIR=$e sh "$stage" summary >"$e.summary" 2>&1 || rc=$?
if [ $rc -eq 0 ] || [ "$(tail -n 1 "$e.summary")" != "make test: 0 passed, 1 failed" ]; then
    fail "a run with no stage: exit $rc, '$(tail -n 1 "$e.summary")'"
fi

[ $status -eq 0 ] && echo "stage.sh: every stage counted, failures whole and failing, the last line CI reads"
exit $status
