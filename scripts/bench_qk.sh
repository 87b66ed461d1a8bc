#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# libqk's cost per test against a bare fork + pipe + waitpid loop, and a
# parallel run of 1,000 sleeping tests, in an optimised build. Prints a
# Markdown section; scripts/bench.sh appends it to BENCHMARKS.md.
#
#   scripts/bench_qk.sh [tests per round] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DZQ_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target bench_qk -j "$(nproc)" >/dev/null
./build/release/bench/bench_qk "$@"
