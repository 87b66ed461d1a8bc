# SPDX-License-Identifier: MIT
"""bench_report_check.py BENCH_REPORT_PY WORKDIR: the speed targets of
BENCHMARKS.md's formatting-alone table (scripts/bench_report.py), over a
made-up benchmark run. Every row shows its targets; *met* is yes only when
each one holds (a ratio at its bound holds), names each target missed with
how far off it is, and stays empty while a ratio is unknown and none is
missed. The positional mixed line is held against zq's own time on the plain
mixed line; the other float rows against the paired ratios."""
import json
import os
import subprocess
import sys

report, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)

benchmarks = []


def alone(workload, zq_ns, **paired):
    """A workload's formatting-alone rows: zq's time, and per printer its
    time and the paired ratio (None: the printer has no row)."""
    def row(printer, ns, extra=None):
        b = {"run_name": f"{workload}/alone {printer}", "aggregate_name": "median",
             "real_time": ns, "time_unit": "ns", "family_index": len(benchmarks)}
        b.update(extra or {})
        benchmarks.append(b)
    row("zq", zq_ns)
    for printer, ratio in paired.items():
        if ratio is None:
            continue
        row(printer, zq_ns / ratio)
        row("paired " + printer, zq_ns, {"paired_ratio": ratio})


# (workload, zq's time, paired ratios), and the target and met cells wanted.
E_G = "≤ 1.20 × to_chars, ≤ 0.60 × snprintf"
rows = [
    ("int %d", 10, {"fmt": 0.9, "snprintf": 0.2}, "≤ 1.00 × {fmt}", "yes"),
    ("mixed line", 100, {"fmt": 1.1, "snprintf": 0.5}, "≤ 1.00 × {fmt}",
     "no (1.10 × the {fmt} target)"),
    ("mixed line positional", 150, {"snprintf": 0.5}, "≤ 1.50 × zq on `mixed line`", "yes"),
    ("double %e", 30, {"to_chars": 1.1, "snprintf": 0.5}, E_G, "yes"),
    ("double %.17g", 45, {"to_chars": 1.2, "snprintf": 0.6}, E_G, "yes"),
    ("double %g", 30, {"to_chars": 1.1, "snprintf": 0.72}, E_G,
     "no (1.20 × the snprintf target)"),
    ("unit %e", 33, {"to_chars": 1.32, "snprintf": 0.3}, E_G,
     "no (1.10 × the to_chars target)"),
    ("unit %.17g", 40, {"to_chars": 1.44, "snprintf": 0.9}, E_G,
     "no (1.20 × the to_chars target, 1.50 × the snprintf target)"),
    ("unit %g", 30, {"to_chars": None, "snprintf": 0.4}, E_G, ""),
    ("double %f", 21, {"to_chars": 0.84, "snprintf": 0.17}, "≤ 1.25 × to_chars", "yes"),
    ("wide %20000d", 900, {"snprintf": 0.1}, "–", ""),
]
for workload, zq_ns, paired, _, _ in rows:
    alone(workload, zq_ns, **paired)

run = {"context": {"num_cpus": 1, "mhz_per_cpu": 1000, "date": "fixture"},
       "benchmarks": benchmarks}


def table(run):
    """The formatting-alone table of the report on `run`: workload -> cells."""
    path = os.path.join(work, "bench.json")
    with open(path, "w") as f:
        json.dump(run, f)
    out = subprocess.run([sys.executable, report, path], capture_output=True, text=True,
                         check=True).stdout
    section = out.split("## Formatting alone", 1)[1].split("\n## ", 1)[0]
    cells = {}
    for line in section.splitlines():
        if line.startswith("| `"):
            c = [x.strip() for x in line.strip("|").split("|")]
            cells[c[0].strip("`")] = c
    return cells


failures = 0


def expect(cells, workload, target, met):
    global failures
    got = cells.get(workload)
    if got is None or got[-2] != target or got[-1] != met:
        failures += 1
        print(f"FAIL {workload}: target and met {got[-2:] if got else 'no row'}, "
              f"want {[target, met]}")


cells = table(run)
for workload, _, _, target, met in rows:
    expect(cells, workload, target, met)

# The positional line past 1.5 times the plain one; and without the plain
# row there is nothing to hold it against.
for b in benchmarks:
    if b["run_name"] == "mixed line positional/alone zq":
        b["real_time"] = 160
cells = table(run)
expect(cells, "mixed line positional", "≤ 1.50 × zq on `mixed line`",
       "no (1.07 × the zq on `mixed line` target)")
run["benchmarks"] = [b for b in benchmarks if not b["run_name"].startswith("mixed line/")]
cells = table(run)
expect(cells, "mixed line positional", "≤ 1.50 × zq on `mixed line`", "")

if failures:
    sys.exit(1)
print(f"bench_report.py: the targets of {len(rows)} workloads are shown and judged")
