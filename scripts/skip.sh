#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/skip.sh STAGE WHAT     a stage of `make test` cannot set WHAT up
# scripts/skip.sh --test WHAT    a CTest test cannot set WHAT up
# scripts/skip.sh summary        what the run skipped, by name
#
# `make test` must not pass without testing what it says it tests. Under CI
# (the CI variable set to anything but "", "false" or "0") a stage that
# cannot set something up fails: STAGE WHAT prints one line saying what is
# missing and exits 1, and the stage stops. Elsewhere a skip stays a skip: the
# line goes to build/skipped.txt and the stage goes on (exit 0). WHAT names
# the thing and why, e.g. "the .deb's install (needs root)".
#
# --test is for a test script: under CI it fails the same way; elsewhere it
# prints the skip and exits 77, which the test hands back to CTest
# (SKIP_RETURN_CODE 77), so the test is reported skipped and the summary
# names it.
#
# summary prints the lines of build/skipped.txt, then every test that a
# CTest run of `make test` reports as not run (from the JUnit files under
# build/junit/, one per run, named after it), with the reason the test gave.
# ZQ_SKIP_DIR names another folder than build/ for both.
set -eu

dir=${ZQ_SKIP_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
list=$dir/skipped.txt

under_ci() {
    case ${CI:-} in "" | false | 0) return 1 ;; *) return 0 ;; esac
}

# skipped_tests JUNIT: "name (reason)" for each test CTest did not run; the
# reason is the line after GoogleTest's "file:line: Skipped", or CTest's own.
skipped_tests() {
    awk '
        /<testcase / {
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            notrun = ($0 ~ /status="notrun"/); reason = ""; want = 0; next
        }
        notrun && /<skipped message="/ && reason == "" {
            reason = $0; sub(/.*<skipped message="/, "", reason); sub(/".*/, "", reason)
        }
        notrun && want { reason = $0; want = 0 }
        notrun && /: Skipped$/ { want = 1 }
        /<\/testcase>/ && notrun { printf "%s (%s)\n", name, reason; notrun = 0 }
    ' "$1"
}

case ${1:-} in
summary)
    lines=0
    if [ -s "$list" ]; then
        echo "Skipped stages and steps:"
        sed 's/^/  /' "$list"
        lines=1
    fi
    for junit in "$dir"/junit/*.xml; do
        [ -f "$junit" ] || continue
        run=$(basename "$junit" .xml)
        tests=$(skipped_tests "$junit")
        [ -n "$tests" ] || continue
        echo "Tests skipped in the $run run:"
        printf '%s\n' "$tests" | sed 's/^/  /'
        lines=1
    done
    [ $lines -eq 1 ] || echo "Nothing was skipped."
    ;;
--test)
    [ $# -eq 2 ] || { echo "usage: $0 --test WHAT" >&2; exit 2; }
    if under_ci; then
        echo "FAIL: cannot set up $2; CI is set, so this fails the run"
        exit 1
    fi
    echo "SKIPPED: $2"
    exit 77
    ;;
"" | -*)
    echo "usage: $0 STAGE WHAT | --test WHAT | summary" >&2
    exit 2
    ;;
*)
    [ $# -eq 2 ] || { echo "usage: $0 STAGE WHAT | --test WHAT | summary" >&2; exit 2; }
    if under_ci; then
        echo "FAIL: $1: cannot set up $2; CI is set, so this fails the run"
        exit 1
    fi
    mkdir -p "$dir"
    printf '%s: %s\n' "$1" "$2" >>"$list"
    echo "SKIPPED: $1: $2"
    ;;
esac
