#!/bin/sh
# SPDX-License-Identifier: MIT
# Every program and library of the musl build is musl's: a static program has
# no interpreter and needs no library; a dynamic one is loaded by musl's
# dynamic linker; none needs glibc's libc.so.6 or the C++ runtime.
#
# usage: musl_only.sh READELF FILE KIND [FILE KIND]...  (KIND: static, dynamic, library)
set -eu
readelf=$1
shift
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
while [ $# -ge 2 ]; do
    file=$1 kind=$2
    shift 2
    interp=$("$readelf" -l "$file" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
    needed=$("$readelf" -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    case $needed in *libc.so.6* | *libstdc++* | *ld-linux*) fail "$file needs glibc's libraries: $needed" ;; esac
    case $kind in
    static)
        [ -z "$interp" ] && [ -z "$needed" ] || fail "$file is not static: $interp $needed" ;;
    dynamic)
        [ "$interp" = /lib/ld-musl-x86_64.so.1 ] || fail "$file: interpreter '$interp', not musl's"
        case " $needed" in *" libc.so "*) ;; *) fail "$file does not need musl's libc.so: $needed" ;; esac ;;
    library)
        case " $needed" in *" libc.so "*) ;; *) fail "$file does not need musl's libc.so: $needed" ;; esac ;;
    esac
    echo "$file: $kind, musl's (${interp:-no interpreter}; needs: ${needed:-nothing})"
done
