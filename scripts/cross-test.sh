#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross builds of the libraries and their test suites for other Linux
# platforms, run under qemu-user against each platform's own C library.
#
#   scripts/cross-test.sh [triple...]    (default: every platform below)
#
# For each platform: the Debian cross compiler, qemu-user and GoogleTest's
# sources are installed when missing and the script runs as root. When they
# cannot be, scripts/skip.sh says so in one line: under CI the platform fails
# the run, elsewhere it is skipped and noted for `make test`'s summary, and
# the script's summary names it. GoogleTest is built for the
# target from its Debian sources (/usr/src/googletest); the project is built
# with warnings as errors through cmake/toolchains/<triple>.cmake, whose
# CMAKE_CROSSCOMPILING_EMULATOR runs every test program under qemu; then
# ctest runs, writing build/junit/cross-<triple>.xml for the summary of
# skipped tests, and its summary is printed with the platform's time.
# A platform that fails to build or to pass fails the script, after the
# others have run; so does a platform name it does not know. JOBS sets the parallelism (default: nproc).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# triple, Debian architecture, qemu program.
platforms=(
  "aarch64-linux-gnu arm64 qemu-aarch64"
  "s390x-linux-gnu s390x qemu-s390x"
  "powerpc64le-linux-gnu ppc64el qemu-ppc64le"
  "arm-linux-gnueabihf armhf qemu-arm"
  "i686-linux-gnu i386 qemu-i386"
)

wanted=("$@")
apt_updated=0
failed=()
skipped=()
summary=()
junit_dir=${ZQ_SKIP_DIR:-$root/build}/junit

note() { echo "cross-test: $*"; }

# Installs the Debian packages given, once apt's lists are fresh. Fails when
# not root or when apt-get fails.
install_packages() {
  [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null || return 1
  if [ $apt_updated = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null 2>&1 || return 1
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" \
    >/dev/null 2>&1
}

elapsed() { local s=$(($(date +%s) - $1)); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

run_platform() {
  local triple=$1 arch=$2 qemu=$3
  local dir=$root/build/cross/$triple
  local log=$dir/log
  local start
  start=$(date +%s)

  local missing=()
  command -v "$triple-g++" >/dev/null || missing+=("g++-$triple")
  command -v "$qemu" >/dev/null || missing+=(qemu-user)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  if [ ${#missing[@]} -gt 0 ] && ! install_packages "${missing[@]}"; then
    if sh "$root/scripts/skip.sh" cross-test \
         "$triple (needs ${missing[*]}, not installed; installing them needs root and apt-get)"; then
      skipped+=("$triple")
      summary+=("$triple: SKIPPED")
    else
      failed+=("$triple")
      summary+=("$triple: FAILED, cannot be set up")
    fi
    return 0
  fi

  rm -rf "$dir/zq"
  mkdir -p "$dir"
  : >"$log"
  local toolchain=$root/cmake/toolchains/$triple.cmake
  # GoogleTest for the target, from the Debian sources; kept between runs.
  if [ ! -f "$dir/gtest/lib/libgtest.a" ]; then
    rm -rf "$dir/gtest-build" "$dir/gtest"
    if ! { cmake -S /usr/src/googletest -B "$dir/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
             -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
             -DCMAKE_INSTALL_PREFIX="$dir/gtest" &&
           cmake --build "$dir/gtest-build" -j "$jobs" &&
           cmake --install "$dir/gtest-build"; } >>"$log" 2>&1; then
      tail -n 40 "$log"
      note "$triple: GoogleTest did not build (log: $log)"
      failed+=("$triple")
      summary+=("$triple: GoogleTest build failed")
      return 0
    fi
  fi

  if ! { cmake -S "$root" -B "$dir/zq" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_BUILD_TYPE=Release -DZQ_WERROR=ON -DZQ_BUILD_BENCH=OFF \
           -DZQ_CROSS_PREFIX="$dir/gtest" &&
         cmake --build "$dir/zq" -j "$jobs"; } >>"$log" 2>&1; then
    grep -E "error|Error" "$log" | head -n 40
    note "$triple: build failed (log: $log)"
    failed+=("$triple")
    summary+=("$triple: build failed after $(elapsed "$start")")
    return 0
  fi

  local built
  built=$(elapsed "$start")
  local ctest_log=$dir/ctest.log
  mkdir -p "$junit_dir"
  if ctest --test-dir "$dir/zq" -j "$jobs" --output-on-failure --no-tests=error \
       --output-junit "$junit_dir/cross-$triple.xml" >"$ctest_log" 2>&1; then
    grep -E "tests passed|Total Test time" "$ctest_log"
    summary+=("$triple: passed in $(elapsed "$start") (built in $built)")
  else
    # the failures' output, then ctest's summary and the failed tests
    grep -vE '^ +Start +[0-9]+: |\.\.\. +Passed +[0-9.]+ sec$' "$ctest_log" | tail -n 150
    failed+=("$triple")
    summary+=("$triple: FAILED in $(elapsed "$start") (log: $ctest_log)")
  fi
  # the tests that did not run, with ctest's reason
  sed -n '/tests did not run:/,/^$/p' "$ctest_log" | sed 's/^/  /'
}

for w in "${wanted[@]}"; do
  known=0
  for p in "${platforms[@]}"; do [ "${p%% *}" = "$w" ] && known=1; done
  if [ $known = 0 ]; then
    note "$w: no such platform (known: $(printf '%s ' "${platforms[@]%% *}"))"
    failed+=("$w")
    summary+=("$w: FAILED, unknown platform")
  fi
done

for p in "${platforms[@]}"; do
  read -r triple arch qemu <<<"$p"
  if [ ${#wanted[@]} -gt 0 ]; then
    match=0
    for w in "${wanted[@]}"; do [ "$w" = "$triple" ] && match=1; done
    [ $match = 1 ] || continue
  fi
  note "$triple: cross build, tests under $qemu"
  run_platform "$triple" "$arch" "$qemu"
done

note "summary"
for s in "${summary[@]}"; do echo "  $s"; done
[ ${#skipped[@]} = 0 ] || note "skipped platforms: ${skipped[*]}"
[ ${#failed[@]} = 0 ]
