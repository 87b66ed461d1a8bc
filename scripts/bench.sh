#!/usr/bin/env bash
# Runs the benchmark suite in an optimised build and writes BENCHMARKS.md:
# per workload, the time per call of each printer, its ratio to
# snprintf + write measured in the same run, and zq_printf's write calls,
# bytes and peak heap per call; then the formatting-alone table, where each
# printer (snprintf, {fmt} when installed, std::to_chars, zq) formats into
# memory, with its ratios and the speed targets.
#
#   scripts/bench.sh [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target zq_bench -j "$(nproc)" >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
# Repetitions run in random order across all benchmarks, so a slow spell of
# the machine does not land on one printer only.
./build/release/bench/zq_bench --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.05 \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
python3 scripts/bench_report.py "$json" > BENCHMARKS.md
scripts/bench_qk.sh >> BENCHMARKS.md # libqk's section
echo "wrote BENCHMARKS.md"
