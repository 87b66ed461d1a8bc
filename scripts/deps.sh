#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/deps.sh demo|test
#
# Makes sure the machine has what `make demo` or `make test` needs, before
# they start. On Debian (or a derivative), run as root, it installs the
# missing packages with apt-get; otherwise it says what is missing and fails.
#
# The Debian packages each command needs:
#   demo  cmake make g++
#   test  the above, and libgtest-dev (tests), libbenchmark-dev (benchmarks),
#         clang libclang-rt-dev (the clang build and the fuzz targets),
#         valgrind, pkg-config and dpkg-dev (the package test: pkg-config,
#         cpack -G DEB, dpkg), groff-base and man-db (the manual pages),
#         libxml2-utils (xmllint) and perl (prove): libqk's JUnit and TAP
#         files read by their consumers, lintian (the Debian packages),
#         meson and ninja-build (the package's Meson consumer), musl-tools
#         and musl-dev (the musl build)
set -eu

DEMO_PACKAGES="cmake make g++"
TEST_PACKAGES="$DEMO_PACKAGES libgtest-dev libbenchmark-dev clang libclang-rt-dev valgrind
pkg-config dpkg-dev groff-base man-db libxml2-utils perl lintian
meson ninja-build musl-tools musl-dev"
# Commands to look for where there is no Debian package database.
DEMO_COMMANDS="cmake make c++ cc"
TEST_COMMANDS="$DEMO_COMMANDS clang clang++ valgrind pkg-config groff man xmllint prove lintian meson ninja musl-gcc"
CMAKE_MIN=3.25

case ${1:-} in
demo) packages=$DEMO_PACKAGES commands=$DEMO_COMMANDS ;;
test) packages=$TEST_PACKAGES commands=$TEST_COMMANDS ;;
*) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac

say() { printf 'deps: %s\n' "$*"; }

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

check_cmake() {
    version=$(cmake --version 2>/dev/null | sed -n '1s/[^0-9]*\([0-9][0-9.]*\).*/\1/p')
    if [ -z "$version" ] || [ "$(printf '%s\n%s\n' "$CMAKE_MIN" "$version" | sort -V | head -n 1)" != "$CMAKE_MIN" ]; then
        say "CMake ${version:-(none)} is too old: zq needs CMake $CMAKE_MIN or newer"
        exit 1
    fi
}

if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
    missing=
    for p in $packages; do
        installed "$p" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        if [ "$(id -u)" -ne 0 ]; then
            say "missing Debian packages:$missing"
            say "install them as root:  apt-get install$missing"
            exit 1
        fi
        say "installing the missing Debian packages:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >/dev/null || { say "apt-get update failed"; exit 1; }
        # shellcheck disable=SC2086
        if ! apt-get install -y -q --no-install-recommends $missing; then
            say "apt-get could not install:$missing"
            exit 1
        fi
    fi
else
    missing=
    for c in $commands; do
        command -v "$c" >/dev/null 2>&1 || missing="$missing $c"
    done
    if [ -n "$missing" ]; then
        say "not a Debian system, and these commands are missing:$missing"
        say "the Debian packages that provide them: $packages"
        exit 1
    fi
    say "not a Debian system: found the commands; libraries (GoogleTest, Google Benchmark) are not checked"
fi
check_cmake
