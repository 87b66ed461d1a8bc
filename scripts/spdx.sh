#!/bin/sh
# SPDX-License-Identifier: MIT
#
# scripts/spdx.sh [--check] [ROOT]
#
# Puts the line `SPDX-License-Identifier: MIT` into the opening comment of
# every source file under ROOT (default: the tree this script is in): C and
# C++ sources and headers, CMake files, shell scripts, Makefiles, Python, the
# pkg-config templates and the linker version scripts. A file that already
# has the line in its first lines is left as it is, so a second run changes
# nothing. With --check it changes no file: it lists each source file that
# lacks the line and fails when there is one.
#
# Where the line goes, so that the first comment keeps reading as it did:
#   C family   a bare "/*" first line becomes "/* SPDX-License-Identifier: MIT"
#              (no line moves, so __LINE__ in tests and their goldens stay);
#              "/* text" becomes "/* SPDX-..." and " * text"; a "//" opening
#              gets a "// SPDX-..." line before it; otherwise a
#              "/* SPDX-License-Identifier: MIT */" line comes first
#   # family   a "# SPDX-..." line first, after a "#!" line if there is one
set -eu

TAG='SPDX-License-Identifier: MIT'
check=
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The files: those git tracks when ROOT is a checkout, otherwise every file
# outside build/ and .git/.
list_files() {
    if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1 &&
        [ "$(cd "$(git -C "$root" rev-parse --show-toplevel)" && pwd)" = "$root" ]; then
        git -C "$root" ls-files
    else
        (cd "$root" && find . \( -path ./build -o -path ./.git \) -prune -o -type f -print | sed 's|^\./||')
    fi
}

# kind FILE: c, hash or nothing (not a source file).
kind() {
    case $1 in
    fuzz/corpus/*) return 0 ;;
    *.c | *.cc | *.cpp | *.h | *.hpp | *.map) echo c ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py | *.pc.in) echo hash ;;
    Makefile | */Makefile | *.mk) echo hash ;;
    *)
        # scripts without an extension: a shebang line names the interpreter
        case $(head -c 2 "$root/$1" 2>/dev/null) in '#!') echo hash ;; esac ;;
    esac
}

has_tag() { head -n 5 "$1" | grep -q "$TAG"; }

add_tag() {
    file=$1 style=$2 tmp=$1.spdx.$$
    first=$(head -n 1 "$file")
    case $style in
    c)
        case $first in
        '/*') { echo "/* $TAG"; tail -n +2 "$file"; } >"$tmp" ;;
        '/* '*)
            { echo "/* $TAG"; printf ' * %s\n' "${first#/\*}" | sed 's/^ \*  */ * /'; tail -n +2 "$file"; } >"$tmp" ;;
        '//'*) { echo "// $TAG"; cat "$file"; } >"$tmp" ;;
        *) { echo "/* $TAG */"; cat "$file"; } >"$tmp" ;;
        esac ;;
    hash)
        case $first in
        '#!'*) { echo "$first"; echo "# $TAG"; tail -n +2 "$file"; } >"$tmp" ;;
        *) { echo "# $TAG"; cat "$file"; } >"$tmp" ;;
        esac ;;
    esac
    # keep the file's mode (scripts stay executable)
    cat "$tmp" >"$file"
    rm -f "$tmp"
}

missing=0 added=0
for f in $(list_files); do
    [ -f "$root/$f" ] || continue
    style=$(kind "$f")
    [ -n "$style" ] || continue
    has_tag "$root/$f" && continue
    if [ -n "$check" ]; then
        echo "no SPDX line: $f"
        missing=$((missing + 1))
    else
        add_tag "$root/$f" "$style"
        added=$((added + 1))
    fi
done
if [ -n "$check" ]; then
    [ $missing -eq 0 ] || { echo "$missing source files without '$TAG' in their first lines"; exit 1; }
    echo "every source file carries '$TAG'"
else
    echo "spdx: added the line to $added files"
fi
