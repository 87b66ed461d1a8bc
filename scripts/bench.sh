#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the benchmark suite in an optimised build and writes BENCHMARKS.md:
# per workload, the time per call of each printer, its ratio to
# snprintf + write measured in the same run, and zq_printf's write calls,
# bytes and peak heap per call; then the formatting-alone table, where each
# printer (snprintf, {fmt} when installed, std::to_chars, zq) formats into
# memory, with its ratios and the speed targets; then the value-by-precision
# grid against snprintf (for f, e and g) and the curve of time against precision, drawn into
# bench/precision_curve.svg (with matplotlib, when a Python 3 has it).
#
# libqk's section (scripts/bench_qk.sh) is kept as BENCHMARKS.md has it;
# ZQ_BENCH_QK=1 runs scripts/bench_qk.sh for a fresh one.
#
#   scripts/bench.sh [extra Google Benchmark flags]
#
# ZQ_BENCH_GRID_MS sets the grid's time budget per cell (default 80).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DZQ_BUILD_BENCH=ON >/dev/null
cmake --build --preset release --target zq_bench zq_bench_grid -j 4 >/dev/null
json=$(mktemp)
grid=$(mktemp)
grid_e=$(mktemp)
grid_g=$(mktemp)
qk=$(mktemp)
trap 'rm -f "$json" "$grid" "$grid_e" "$grid_g" "$qk"' EXIT
# Repetitions run in random order across all benchmarks, so a slow spell of
# the machine does not land on one printer only. 0.1 s a repetition keeps the
# suite to a few minutes on a busy machine (the medians hold; the paired
# ratios take hundreds of batches each).
./build/release/bench/zq_bench --benchmark_repetitions=5 --benchmark_min_time=0.1 \
    --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.05 \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
./build/release/bench/zq_bench_grid --budget-ms "${ZQ_BENCH_GRID_MS:-80}" >"$grid"
./build/release/bench/zq_bench_grid --conv e --budget-ms "${ZQ_BENCH_GRID_MS:-80}" >"$grid_e"
./build/release/bench/zq_bench_grid --conv g --budget-ms "${ZQ_BENCH_GRID_MS:-80}" >"$grid_g"

if [[ "${ZQ_BENCH_QK:-0}" == 1 ]]; then
    scripts/bench_qk.sh >"$qk"
elif [[ -f BENCHMARKS.md ]]; then
    sed -n '/^## libqk/,$p' BENCHMARKS.md >"$qk"
fi

# The curve needs matplotlib: the first Python 3 that has it draws.
py=python3
for p in python3 /usr/bin/python3; do
    if "$p" -c 'import matplotlib' 2>/dev/null; then
        py=$p
        break
    fi
done
"$py" scripts/bench_report.py "$json" "$grid" bench/precision_curve.svg "$grid_e" "$grid_g" >BENCHMARKS.md
cat "$qk" >>BENCHMARKS.md
echo "wrote BENCHMARKS.md"
