#!/bin/sh
# SPDX-License-Identifier: MIT
# doc_facts.sh SOURCE_DIR: facts the documents (the README, docs/*.md,
# CONTRIBUTING.md) and zq_printf(3) repeat from elsewhere in the tree agree
# with their source, and the README keeps its shape:
#   - every Debian package the documents name (`name-dev`, `name-utils`) is
#     one scripts/deps.sh installs;
#   - every variable the Makefile lets a user set (NAME ?= ...) is explained
#     in the README or CONTRIBUTING.md;
#   - every time per call the documents quote (ns, µs) is a figure of
#     BENCHMARKS.md, which the benchmarks rewrite;
#   - zq_printf(3) names every long double format docs/floats-and-platforms.md's
#     Platforms section says %Lf prints exactly;
#   - the README is at most 400 lines, with its quick start in the first 60;
#   - the README's table of documents links every manual page of man/, every
#     page of docs/ and every other top-level Markdown document, and each
#     of its links names a file of the tree;
#   - every document of the installed documentation folder that zq_printf(3)
#     points to (share/doc/zq/NAME) is a page of docs/, which is installed.
set -eu
src=$1
readme=$src/README.md
documents="$readme $src/CONTRIBUTING.md $(ls "$src"/docs/*.md)"
status=0
fail() { echo "FAIL: $*"; status=1; }

packages=$(sed -n '/^[A-Z_]*PACKAGES="/,/"$/p' "$src/scripts/deps.sh" | tr -d '"' | sed 's/^[A-Z_]*=//')
# shellcheck disable=SC2086
named=$(cat $documents | grep -o '`[a-z0-9][a-z0-9.+-]*-\(dev\|utils\)`' | tr -d '`' | sort -u)
[ -n "$packages" ] || fail "scripts/deps.sh: no package list found"
for p in $named; do
    # the project's own packages are built, not installed
    [ "$p" = zq-dev ] && continue
    case " $(echo $packages) " in
    *" $p "*) ;;
    *) fail "the documents name the Debian package $p, which scripts/deps.sh does not install" ;;
    esac
done

variables=$(sed -n 's/^\([A-Z_][A-Z0-9_]*\) *?=.*/\1/p' "$src/Makefile")
[ -n "$variables" ] || fail "Makefile: no variable a user sets (NAME ?= ...) found"
for v in $variables; do
    cat "$readme" "$src/CONTRIBUTING.md" | grep -q "\`$v\`\|\`$v=" ||
        fail "neither the README nor CONTRIBUTING.md explains the Makefile's $v"
done

# shellcheck disable=SC2086
cat $documents | grep -o '[0-9][0-9.,]* \?\(µs\|ns\)\b' | while read -r figure; do
    number=${figure%% *}
    number=${number%µs}
    number=${number%ns}
    grep -q "[^0-9.]$number *\(µs\|ns\)" "$src/BENCHMARKS.md" ||
        { echo "FAIL: the documents quote $figure per call, a figure BENCHMARKS.md does not hold"; exit 1; }
done || status=1

platforms=$(sed -n '/^## Platforms/,/^## /p' "$src/docs/floats-and-platforms.md")
[ -n "$platforms" ] || fail "docs/floats-and-platforms.md has no Platforms section"
for format in x87 binary128 double-double; do
    if printf '%s\n' "$platforms" | grep -q "$format"; then
        grep -q "$format" "$src/man/zq_printf.3" ||
            fail "zq_printf(3) does not name the $format long double, which docs/floats-and-platforms.md says %Lf prints exactly"
    fi
done

lines=$(wc -l <"$readme")
[ "$lines" -le 400 ] || fail "the README has $lines lines, more than 400"
start=$(grep -n '^## Quick start' "$readme" | head -n 1 | cut -d: -f1)
if [ -z "$start" ]; then
    fail "the README has no '## Quick start' section"
else
    end=$(awk -v s="$start" 'NR > s && /^## / { print NR - 1; exit }' "$readme")
    [ "${end:-$lines}" -le 60 ] || fail "the README's quick start ends at line ${end:-$lines}, after line 60"
fi

table=$(awk '/^\| Document \| What it covers \|/ { on = 1; next } on && /^\|/ { print; next } on { exit }' "$readme")
[ -n "$table" ] || fail "the README has no table 'Document | What it covers'"
links=$(printf '%s\n' "$table" | grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//' || true)
for link in $links; do
    [ -f "$src/$link" ] || fail "the README's table of documents links $link, which is not in the tree"
done
for path in $(cd "$src" && ls man/*.[0-9] docs/*.md *.md | grep -vx 'README.md'); do
    case " $(echo $links) " in
    *" $path "*) ;;
    *) fail "the README's table of documents does not link $path" ;;
    esac
done

for name in $(grep -o 'share/doc/zq/[A-Za-z0-9._-]*' "$src"/man/*.[0-9] | sed 's/.*share\/doc\/zq\///' | sort -u); do
    [ -f "$src/docs/$name" ] || fail "a manual page points to share/doc/zq/$name, which is no page of docs/"
done

[ $status -eq 0 ] && echo "the documents' and zq_printf(3)'s facts agree with their sources; the README keeps its shape"
exit $status
