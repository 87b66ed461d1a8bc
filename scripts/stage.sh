#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/stage.sh run NAME [OPTION...] -- COMMAND...   one stage of `make test`
# scripts/stage.sh summary                             the verdict of the run
#
# run: COMMAND's output goes to build/stages/NAME.log, and the terminal gets
# one line when the stage starts and one when it ends: passed or FAILED, its
# count and its time. A failed stage prints its whole log, then its line. The
# result is noted in build/stages/ and run exits 0 whatever COMMAND did, so
# the stages after it still run; summary gives the verdict.
#   --needs STAGE   run only if STAGE passed; else the stage is noted as not
#                   run, naming STAGE (may be given more than once)
#   --junit RUN     the stage's tests are those of CTest's JUnit file
#                   build/junit/RUN.xml (RUN may be a pattern: cross-*), each
#                   passed, failed or skipped by its status there
#   --count REGEX   without --junit: the stage's checks are the lines of its
#                   log that match REGEX, each printed as a check starts; when
#                   the stage fails, its last check is the one that failed,
#                   and a stage in which no line matched fails
#   --unit WORD     what the count counts (default: tests with --junit,
#                   checks with --count; a stage with neither is one step)
#
# summary: every stage in the order it ran, with its result, count and
# time; what the run skipped and why (scripts/skip.sh summary); then, alone
# on the last line, "make test: N passed, M failed", the sum of every
# stage's counts, where a failed stage counts at least one failure and a
# stage not run counts one. It exits 1 when any stage failed or did not run.
#
# ZQ_SKIP_DIR names another folder than build/ (for the stage results, the
# JUnit files and scripts/skip.sh's notes).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ZQ_SKIP_DIR:-$root/build}
stages=$dir/stages

usage() {
    echo "usage: $0 run NAME [--needs STAGE] [--junit RUN] [--count REGEX] [--unit WORD] -- COMMAND..." >&2
    echo "       $0 summary" >&2
    exit 2
}

duration() {
    if [ "$1" -ge 60 ]; then printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); else printf '%ds' "$1"; fi
}

# junit_counts PATTERN: "passed failed skipped" over build/junit/PATTERN.xml.
junit_counts() {
    # shellcheck disable=SC2046,SC2086
    set -- $(ls "$dir"/junit/$1.xml 2>/dev/null || true)
    [ $# -gt 0 ] || { echo "0 0 0"; return; }
    awk '
        /<testcase / {
            if ($0 ~ /status="run"/) passed++
            else if ($0 ~ /status="fail"/) failed++
            else skipped++
        }
        END { printf "%d %d %d\n", passed, failed, skipped }
    ' "$@"
}

# note NAME STATUS SECONDS PASSED FAILED SKIPPED UNIT LOG REASON
note() {
    mkdir -p "$stages"
    printf '%s\n' "$1" >>"$stages/order"
    printf '%s|%s|%s|%s|%s|%s|%s|%s|%s\n' "$@" >"$stages/$1.result"
}

# describe PASSED FAILED SKIPPED UNIT
describe() {
    text="$1 $4"
    [ "$2" -eq 0 ] || text="$1 passed, $2 failed $4"
    [ "$3" -eq 0 ] || text="$text, $3 skipped"
    printf '%s' "$text"
}

run_stage() {
    [ $# -ge 1 ] || usage
    name=$1
    shift
    needs='' junit='' count='' unit=
    while [ $# -gt 0 ]; do
        case $1 in
        --needs) [ $# -ge 2 ] || usage; needs="$needs $2"; shift 2 ;;
        --junit) [ $# -ge 2 ] || usage; junit=$2; shift 2 ;;
        --count) [ $# -ge 2 ] || usage; count=$2; shift 2 ;;
        --unit) [ $# -ge 2 ] || usage; unit=$2; shift 2 ;;
        --) shift; break ;;
        *) usage ;;
        esac
    done
    [ $# -gt 0 ] || usage
    if [ -z "$unit" ]; then
        if [ -n "$junit" ]; then unit=tests; elif [ -n "$count" ]; then unit=checks; else unit=step; fi
    fi
    for need in $needs; do
        result=$(cut -d'|' -f2 "$stages/$need.result" 2>/dev/null || echo missing)
        if [ "$result" != passed ]; then
            note "$name" notrun 0 0 1 0 "$unit" "" "needs $need, which did not pass"
            echo "== $name: not run (needs $need, which did not pass)"
            return 0
        fi
    done

    mkdir -p "$stages"
    log=$stages/$name.log
    echo "== $name (output: ${log#"$root"/})"
    start=$(date +%s)
    rc=0
    "$@" >"$log" 2>&1 </dev/null || rc=$?
    seconds=$(($(date +%s) - start))

    skipped=0
    if [ -n "$junit" ]; then
        # shellcheck disable=SC2046
        set -- $(junit_counts "$junit")
        passed=$1 failed=$2 skipped=$3
    elif [ -n "$count" ]; then
        passed=$(grep -c -- "$count" "$log" || true)
        failed=0
        if [ $rc -ne 0 ]; then
            failed=1
            [ "$passed" -gt 0 ] && passed=$((passed - 1))
        elif [ "$passed" -eq 0 ]; then
            # A stage that checked nothing has not passed.
            failed=1
        fi
    else
        passed=1 failed=0
        [ $rc -eq 0 ] || passed=0 failed=1
    fi
    # A command that fails after its tests passed (a build, a crash of the
    # runner) still fails the stage.
    [ $rc -eq 0 ] || [ "$failed" -gt 0 ] || failed=1

    what=$(describe "$passed" "$failed" "$skipped" "$unit")
    # ... and a failed test fails it, whatever the command's exit status.
    if [ $rc -eq 0 ] && [ "$failed" -eq 0 ]; then
        note "$name" passed "$seconds" "$passed" "$failed" "$skipped" "$unit" "$log" ""
        echo "   $name passed: $what in $(duration "$seconds")"
    else
        reason="exit status $rc"
        if [ $rc -eq 0 ] && [ "$passed" -eq 0 ]; then
            reason="nothing was checked: no line of its output matched '$count', exit status 0"
        elif [ $rc -eq 0 ]; then
            reason="a test failed, exit status 0"
        fi
        note "$name" failed "$seconds" "$passed" "$failed" "$skipped" "$unit" "$log" "$reason"
        echo "---- the whole output of $name (${log#"$root"/}):"
        cat "$log"
        echo "---- end of the output of $name"
        echo "   $name FAILED ($reason): $what in $(duration "$seconds")"
    fi
}

summary() {
    [ -f "$stages/order" ] || { echo "make test: no stage ran"; echo "make test: 0 passed, 1 failed"; exit 1; }
    total_passed=0 total_failed=0 bad=
    echo
    echo "make test summary:"
    while IFS= read -r name; do
        IFS='|' read -r _ status seconds passed failed skipped unit log reason <"$stages/$name.result"
        total_passed=$((total_passed + passed))
        total_failed=$((total_failed + failed))
        case $status in
        passed)
            printf '  %-14s passed   %s in %s\n' "$name" "$(describe "$passed" "$failed" "$skipped" "$unit")" \
                "$(duration "$seconds")" ;;
        failed)
            bad="$bad $name"
            printf '  %-14s FAILED   %s in %s, %s (output: %s)\n' "$name" \
                "$(describe "$passed" "$failed" "$skipped" "$unit")" "$(duration "$seconds")" "$reason" \
                "${log#"$root"/}" ;;
        notrun)
            bad="$bad $name"
            printf '  %-14s NOT RUN  %s\n' "$name" "$reason" ;;
        esac
    done <"$stages/order"
    sh "$root/scripts/skip.sh" summary | sed 's/^/  /'
    [ -z "$bad" ] || echo "Failed or not run:$bad"
    echo "make test: $total_passed passed, $total_failed failed"
    [ -z "$bad" ] && [ "$total_failed" -eq 0 ]
}

case ${1:-} in
run) shift; run_stage "$@" ;;
summary) [ $# -eq 1 ] || usage; summary ;;
*) usage ;;
esac
