#!/bin/sh
# doc_facts.sh SOURCE_DIR: facts the README and zq_printf(3) repeat from
# elsewhere in the tree agree with their source:
#   - every Debian package the README names (`name-dev`, `name-utils`) is
#     one scripts/deps.sh installs;
#   - every variable the Makefile lets a user set (NAME ?= ...) is explained
#     in the README;
#   - every time per call the README quotes (ns, µs) is a figure of
#     BENCHMARKS.md, which the benchmarks rewrite;
#   - zq_printf(3) names every long double format the README's Platforms
#     section says %Lf prints exactly.
set -eu
src=$1
readme=$src/README.md
status=0
fail() { echo "FAIL: $*"; status=1; }

packages=$(sed -n '/^[A-Z_]*PACKAGES="/,/"$/p' "$src/scripts/deps.sh" | tr -d '"' | sed 's/^[A-Z_]*=//')
named=$(grep -o '`[a-z0-9][a-z0-9.+-]*-\(dev\|utils\)`' "$readme" | tr -d '`' | sort -u)
[ -n "$packages" ] || fail "scripts/deps.sh: no package list found"
for p in $named; do
    case " $(echo $packages) " in
    *" $p "*) ;;
    *) fail "the README names the Debian package $p, which scripts/deps.sh does not install" ;;
    esac
done

variables=$(sed -n 's/^\([A-Z_][A-Z0-9_]*\) *?=.*/\1/p' "$src/Makefile")
[ -n "$variables" ] || fail "Makefile: no variable a user sets (NAME ?= ...) found"
for v in $variables; do
    grep -q "\`$v\`\|\`$v=" "$readme" || fail "the README does not explain the Makefile's $v"
done

grep -o '[0-9][0-9.,]* \?\(µs\|ns\)\b' "$readme" | while read -r figure; do
    number=${figure%% *}
    number=${number%µs}
    number=${number%ns}
    grep -q "[^0-9.]$number *\(µs\|ns\)" "$src/BENCHMARKS.md" ||
        { echo "FAIL: the README quotes $figure per call, a figure BENCHMARKS.md does not hold"; exit 1; }
done || status=1

for format in x87 binary128 double-double; do
    if sed -n '/^## Platforms/,/^## /p' "$readme" | grep -q "$format"; then
        grep -q "$format" "$src/man/zq_printf.3" ||
            fail "zq_printf(3) does not name the $format long double, which the README says %Lf prints exactly"
    fi
done

[ $status -eq 0 ] && echo "the README's and zq_printf(3)'s facts agree with their sources"
exit $status
