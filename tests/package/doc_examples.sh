#!/bin/sh
# SPDX-License-Identifier: MIT
# doc_examples.sh WORKDIR FILE...: every C and C++ example of the documents
# that has a main function is built and run, as a reader would copy it; so is
# every C example of QK_TEST_CASE tests without one, linked with libqk_main
# (which supplies main) when DOC_MAIN_LIBS names it.
#
# The examples of a Markdown file are its ```c and ```cpp blocks; those of a
# manual page its .EX/.EE blocks, with the roff escapes turned back into the
# characters a reader sees (a manual page's example is C). C is built as C11
# with every warning an error, an implicit declaration (a missing #include)
# among them; C++ as C++20. The flags come from the environment:
#   DOC_CFLAGS  include flags (e.g. pkg-config --cflags zqprintf qk)
#   DOC_LIBS    link flags (e.g. pkg-config --libs zqprintf qk, an rpath)
#   DOC_MAIN_LIBS  libqk_main's link flags, put before DOC_LIBS (unset: the
#               QK_TEST_CASE examples without a main are not built)
#   CC, CXX     the compilers (cc and c++ by default)
# Each program runs with standard input from /dev/null and must exit with 0;
# its output is kept in WORKDIR. A run that finds no example at all fails, so
# a broken extraction cannot pass unseen.
set -eu

work=$1
shift
documents="$*"
cc=${CC:-cc}
cxx=${CXX:-c++}
main_libs=${DOC_MAIN_LIBS:-}
cases=0
[ -n "$main_libs" ] && cases=1
mkdir -p "$work"
status=0
found=0

# extract FILE: writes WORKDIR/<name>-<line>.c or .cpp for each example with
# a main function and prints their paths.
extract() {
    file=$1 base=$(basename "$1")
    case $file in
    *.md)
        awk -v out="$work/$base" -v cases="$cases" '
            /^```(c|cpp|c\+\+)[[:space:]]*$/ {
                lang = ($0 ~ /^```c[[:space:]]*$/) ? "c" : "cpp"
                path = out "-" NR "." lang; text = ""; inblock = 1; next
            }
            inblock && /^```/ {
                inblock = 0
                if (text ~ /(^|[^A-Za-z0-9_])main[[:space:]]*\(/ || (cases && lang == "c" && text ~ /QK_TEST_CASE\(/)) { printf "%s", text > path; close(path); print path }
                next
            }
            inblock { text = text $0 "\n" }
        ' "$file" ;;
    *.[0-9])
        awk -v out="$work/$base" -v cases="$cases" '
            /^\.EX/ { path = out "-" NR ".c"; text = ""; inblock = 1; next }
            inblock && /^\.EE/ {
                inblock = 0
                if (text ~ /(^|[^A-Za-z0-9_])main[[:space:]]*\(/ || (cases && text ~ /QK_TEST_CASE\(/)) { printf "%s", text > path; close(path); print path }
                next
            }
            inblock { text = text $0 "\n" }
        ' "$file" ;;
    *)
        echo "$file: neither a Markdown file nor a manual page" >&2
        return 1 ;;
    esac
}

# unroff PATH: the roff escapes of an example, in place; one it does not know
# fails the check rather than leave a backslash the reader would not see.
unroff() {
    sed -e 's/\\\\/\x01/g' -e 's/\\e/\x01/g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" \
        -e 's/\\(dq/"/g' -e 's/\\(ti/~/g' -e 's/\\(ha/^/g' -e 's/\\(rs/\x01/g' \
        -e 's/\\(ga/`/g' -e 's/\\&//g' "$1" >"$1.tmp"
    if grep -n '\\' "$1.tmp" >&2; then
        echo "$1: a roff escape this check does not know" >&2
        return 1
    fi
    tr '\001' '\\' <"$1.tmp" >"$1"
    rm -f "$1.tmp"
}

for file in "$@"; do
    examples=$(extract "$file") || { status=1; continue; }
    if [ -z "$examples" ]; then
        echo "   $file: no C or C++ example with a main function"
        continue
    fi
    for src in $examples; do
        case $file in *.md) ;; *) unroff "$src" || { status=1; continue; } ;; esac
        found=$((found + 1))
        name=${src##*/}
        exe=$work/${name%.*}
        where="$file line ${exe##*-}"
        libs=$DOC_LIBS
        grep -q '\(^\|[^A-Za-z0-9_]\)main[[:space:]]*(' "$src" || libs="$main_libs $DOC_LIBS"
        case $src in
        *.c)
            # shellcheck disable=SC2086
            set -- $cc -std=c11 -Wall -Wextra -Werror -Werror=implicit-function-declaration \
                $DOC_CFLAGS "$src" -o "$exe" $libs ;;
        *.cpp)
            # shellcheck disable=SC2086
            set -- $cxx -std=c++20 -Wall -Wextra -Werror $DOC_CFLAGS "$src" -o "$exe" $libs ;;
        esac
        if ! "$@" >"$exe.build.log" 2>&1; then
            echo "FAIL: the example at $where does not build:"
            cat "$exe.build.log"
            status=1
            continue
        fi
        rc=0
        "$exe" </dev/null >"$exe.out" 2>&1 || rc=$?
        if [ $rc -ne 0 ]; then
            echo "FAIL: the example at $where exits with $rc; its output:"
            cat "$exe.out"
            status=1
            continue
        fi
        echo "   the example at $where: built and run"
    done
done
if [ $found -eq 0 ]; then
    echo "FAIL: no C or C++ example with a main function in $documents"
    exit 1
fi
exit $status
