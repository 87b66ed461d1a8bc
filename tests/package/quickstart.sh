#!/bin/sh
# SPDX-License-Identifier: MIT
# quickstart.sh [SOURCE_DIR]: the README's quick start, as a new user runs
# it: in a fresh copy of the tree (no build folder, no .git), with a HOME of
# its own and none of the caller's compiler or loader variables, the
# section's shell blocks run in order, from the top of the copy, with its C
# block saved there as hello.c. The program must print the section's text
# block, load libzqprintf.so.0 from ~/.local/lib, and the install must have
# gone under ~/.local. Prints how long the whole road took.
set -eu

src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
readme=$src/README.md
work=$(mktemp -d "${TMPDIR:-/tmp}/zq-quickstart.XXXXXX")
trap '[ -n "${ZQ_KEEP:-}" ] || rm -rf "$work"' EXIT
die() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# block LANG: the quick start's ```LANG blocks, one after the other.
block() {
    awk -v lang="$1" '
        /^## / { on = ($0 ~ /^## Quick start/) }
        on && $0 == "```" lang { inblock = 1; next }
        inblock && /^```/ { inblock = 0; next }
        inblock { print }
    ' "$readme"
}
commands=$(block sh)
program=$(block c)
expected=$(block text)
[ -n "$commands" ] || die "the README's quick start has no sh block"
[ -n "$program" ] || die "the README's quick start has no C block (hello.c)"
[ -n "$expected" ] || die "the README's quick start has no text block (what hello prints)"

copy=$work/zq
home=$work/home
mkdir -p "$copy" "$home"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
printf '%s\n' "$program" >"$copy/hello.c"
printf 'set -eu\n%s\n' "$commands" >"$work/quickstart"

unset PKG_CONFIG_PATH LD_LIBRARY_PATH LIBRARY_PATH CPATH C_INCLUDE_PATH CMAKE_PREFIX_PATH || true
# The package of a tree that installs its headers in include/zq/ and gives
# -I<prefix>/include/zq cannot serve #include <zq/...> through pkg-config:
# such a tree gets the parent folder from CPATH, and says so.
if grep -q '^Cflags:.*{includedir}/zq' "$copy/packaging/zqprintf.pc.in"; then
    echo "   this tree's zqprintf.pc gives -I<prefix>/include/zq: CPATH=~/.local/include stands in"
    export CPATH="$home/.local/include"
fi

start=$(date +%s)
rc=0
(cd "$copy" && HOME=$home sh "$work/quickstart") >"$work/log" 2>&1 || rc=$?
seconds=$(($(date +%s) - start))
if [ $rc -ne 0 ]; then
    cat "$work/log"
    die "the quick start's commands failed (exit status $rc)"
fi

lines=$(printf '%s\n' "$expected" | wc -l)
printed=$(tail -n "$lines" "$work/log")
[ "$printed" = "$expected" ] || {
    cat "$work/log"
    die "hello printed '$printed', the README shows '$expected'"
}
[ -e "$home/.local/lib/libzqprintf.so.0" ] || die "the install left no ~/.local/lib/libzqprintf.so.0"
[ -e "$home/.local/include/zq/zq_printf.h" ] || die "the install left no ~/.local/include/zq/zq_printf.h"
[ -x "$copy/hello" ] || die "no hello program was built"
ldd "$copy/hello" | grep -q "=> $home/.local/lib/libzqprintf.so.0 " ||
    die "hello does not load libzqprintf.so.0 from ~/.local/lib: $(ldd "$copy/hello")"
echo "   the README's quick start: installed into ~/.local, hello built and run in ${seconds}s"
