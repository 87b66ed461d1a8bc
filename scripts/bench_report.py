# SPDX-License-Identifier: MIT
"""Turns the benchmarks' JSON output into BENCHMARKS.md.

    bench_report.py BENCH_JSON [GRID_JSON CURVE_SVG]

BENCH_JSON is Google Benchmark's output of zq_bench; GRID_JSON is
zq_bench_grid's, from which the grid's tables come and the curve is drawn
into CURVE_SVG (a path relative to the repository, where BENCHMARKS.md
refers to it).
"""
import json
import os
import platform
import subprocess
import sys

PRINTERS = ["zq", "snprintf+write", "dprintf", "printf"]


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


# Per workload: the most zq may take, as a multiple of each printer named
# (every one must hold for the target to be met). ("row", W) names zq's own
# time on workload W of the same table (medians of the same run: zq is not
# paired with itself).
TARGETS = {
    "int %d": [("fmt", 1.0)],
    "strings": [("fmt", 1.0)],
    "mixed line": [("fmt", 1.0)],
    "mixed line positional": [(("row", "mixed line"), 1.5)],
    "double %f": [("to_chars", 1.25)],
    "double %.17f": [("to_chars", 1.25)],
    "double %.60f": [("to_chars", 1.2)],
    "double %e": [("to_chars", 1.2), ("snprintf", 0.6)],
    "double %.17g": [("to_chars", 1.2), ("snprintf", 0.6)],
    "double %g": [("to_chars", 1.2), ("snprintf", 0.6)],
    "unit %e": [("to_chars", 1.2), ("snprintf", 0.6)],
    "unit %.17g": [("to_chars", 1.2), ("snprintf", 0.6)],
    "unit %g": [("to_chars", 1.2), ("snprintf", 0.6)],
    "double %f near 1e300": [("to_chars", 1.2)],
    "subnormal %.1074f": [("to_chars", 1.2)],
    "1e-300 %.5000f": [("to_chars", 1.2)],
    "long double %Lf": [("to_chars", 0.5)],
    "long double %.30Lf": [("to_chars", 0.5)],
    "double %a": [("snprintf", 1.0)],
    "long double %La": [("snprintf", 1.0)],
    "double %.5a": [("snprintf", 1.0)],
}
NAMES = {"fmt": "{fmt}", "to_chars": "to_chars", "snprintf": "snprintf"}


def against_name(against):
    if isinstance(against, tuple):
        return f"zq on `{against[1]}`"
    return NAMES[against]


def target_cells(targets, ratio_of):
    """The target and met cells of a row: every target's bound, and "yes"
    when all hold, "no (...)" naming each one missed and by how much, or
    empty while a ratio is unknown and none is missed."""
    if not targets:
        return "–", ""
    shown = ", ".join(f"≤ {most:.2f} × {against_name(a)}" for a, most in targets)
    missed, unknown = [], False
    for against, most in targets:
        v = ratio_of(against)
        if v != v:
            unknown = True
        elif v > most:
            missed.append(f"{v / most:.2f} × the {against_name(against)} target")
    if missed:
        return shown, f"no ({', '.join(missed)})"
    return shown, "" if unknown else "yes"


FILE_TARGET = 1.0  # most zq_fprintf may take, as a multiple of fprintf


def file_table(rows, order):
    """Into a file through a stdio stream: zq_fprintf against fprintf."""
    have = [w for w in order if "zq_fprintf file" in rows[w] and "fprintf file" in rows[w]]
    if not have:
        return []
    out = ["## Into a file\n"]
    out.append("Each workload into a temporary file through a stdio stream with the C library's")
    out.append("default buffering: `zq_fprintf` against `fprintf`, each measured on its own (the")
    out.append("file goes back to its start every 1024 calls). The last rows write 1,000,000 short")
    out.append("lines per iteration; `zq_dprintf` there makes one `write` per line into the same")
    out.append(f"file. Target: `zq_fprintf` at most {FILE_TARGET:.1f} × `fprintf`.\n")
    out.append("| workload | zq_fprintf | fprintf | ratio | zq_dprintf | met |")
    out.append("|---|---:|---:|---:|---:|---|")

    def t(r, p):
        if p not in r:
            return None
        v, unit = r[p]["real_time"], r[p].get("time_unit", "ns")
        return v * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]

    for w in have:
        r = rows[w]
        zq, libc, fd = t(r, "zq_fprintf file"), t(r, "fprintf file"), t(r, "zq_dprintf file")
        ratio = zq / libc
        out.append(f"| `{w}` | {duration(zq)} | {duration(libc)} | {ratio:.2f} | "
                   f"{duration(fd) if fd is not None else '–'} | "
                   f"{'yes' if ratio <= FILE_TARGET else 'no'} |")
    out.append("")
    return out


def alone_table(alone, order):
    """The formatting-alone comparison: every printer into memory."""
    if not alone:
        return []
    nan = float("nan")
    have_fmt = any(p.endswith("fmt") for r in alone.values() for p in r)
    label = next((r["zq"].get("label") for r in alone.values() if r.get("zq", {}).get("label")), "zq")
    out = ["## Formatting alone\n"]
    out.append("Each printer formats the same inputs into memory, with no system call: the C")
    out.append("library's `snprintf` into a buffer, {fmt}'s `format_to` with a format string")
    out.append("read at run time (`fmt::runtime`), `std::to_chars` with the precision for the")
    out.append("workloads of one floating-point argument (fixed, or scientific and general for")
    out.append(f"the `%e` and `%g` rows), and zq ({label}).")
    out.append("Times are the median of the repetitions, each printer measured on its own.")
    out.append("The ratios come from the same run but are measured in pairs: zq and the other")
    out.append("printer run in alternating batches of 32 calls, each batch timed with the")
    out.append("cycle counter, and the ratio divides the two printers' median batch times")
    out.append("(the median of the repetitions is shown). Both printers meet the same moments")
    out.append("of the machine, and a batch the scheduler interrupts falls in the tail, not")
    out.append("in the median, so the ratios hold on a busy machine where the times alone")
    out.append("drift. Ratios below 1.00 mean zq is faster. *target* is the most zq may")
    out.append("take, as a multiple of each printer named there; *met* is yes when every one")
    out.append("holds. \"zq on\" a workload compares zq's time with its own on that row (the")
    out.append("times of the same run, not paired).\n")
    if not have_fmt:
        out.append("{fmt} was not found when the benchmarks were built (Debian: `libfmt-dev`),")
        out.append("so its column is empty.\n")
    out.append("| workload | snprintf | {fmt} format_to | to_chars | zq | zq / snprintf | zq / {fmt} | zq / to_chars | target | met |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---|---|")

    def t(r, p):
        return r[p]["real_time"] if p in r else nan

    def ns(v):
        return "–" if v != v else f"{v:.0f} ns"

    def paired(r, p):
        """zq's time over printer p's: the paired ratio, else the times'."""
        b = r.get("paired " + p)
        if b is not None and "paired_ratio" in b:
            return b["paired_ratio"]
        return t(r, "zq") / t(r, p) if p in r else nan

    def ratio(v):
        return "–" if v != v else f"{v:.2f}"

    def ratio_of(r, against):
        """zq's time over what a target names: a printer, or zq on a row."""
        if isinstance(against, tuple):
            other = alone.get(against[1])
            return t(r, "zq") / t(other, "zq") if other is not None and "zq" in other else nan
        return paired(r, against)

    for w in order:
        r = alone.get(w)
        if r is None:
            continue
        zq = t(r, "zq")
        target, met = target_cells(TARGETS.get(w, []), lambda a: ratio_of(r, a))
        out.append(
            f"| `{w}` | {ns(t(r, 'snprintf'))} | {ns(t(r, 'fmt'))} | {ns(t(r, 'to_chars'))} | "
            f"{ns(zq)} | {ratio(paired(r, 'snprintf'))} | {ratio(paired(r, 'fmt'))} | "
            f"{ratio(paired(r, 'to_chars'))} | {target} | {met} |")
    out.append("")
    out.extend(TARGET_NOTES)
    return out


# What the profile showed where a target was not met when these notes were
# written (callgrind, instructions per call, zq_snprintf through a small
# driver); the table above says how far off each workload is in this run.
TARGET_NOTES = """### Notes on the targets

`%d` (target: {fmt}'s time at most): zq_snprintf and zq_vsnprintf take a
short road for ordinary text and bare `%d`, `%i` and `%u`: the digits go
straight into the caller's buffer while they surely fit (room for 11
characters before an int), with no sink, no field and no call across
units, and the digits of a 32-bit value come from fixed-point
multiplications instead of a chain of divisions by 100. At anything else
(another directive, `%%`, output that might not fit) the general road
carries on from there. Those shared per-call layers (the sink and its
setup, the scanner, the dispatch, a call per unit) were about 100 of the
247 library instructions of a `%d` call (callgrind); the short road takes
148, against about 104 for {fmt}'s `format_to`, and about half {fmt}'s
time, whose runtime format string goes through its parser and its
type-erased arguments. Strings and the mixed line take the general road
from their first field on (a width, `%x`), as before.

`%f` and `%.17f` meet their targets with little to spare (0.95 to 1.25
times `std::to_chars` from run to run). Of the about 520 library
instructions of a `%f` call (callgrind, values below 1050 with six
decimals), the digits take 150 and their field 100; the rest is the
general road every call crosses: the entry with its look at the short
road 72, the scanner 69, the string destination's setup 49, the dispatch
to the conversion 51.

`%e`, `%.17g` and `%g` (target: 1.2 times `std::to_chars` in the
scientific or general style with the precision) and `%f`: the short roads
make the kept digits as 64-bit numbers and write them once, with the
fixed-point writers, at the place they keep in the text; without a width
the text goes straight into the buffer when the longest one fits there
now. Before, the digits went through a text of their own and the field
writer's copy of it, each copy reading with wide loads what the last had
just stored in pairs, and the digit loop waited on one division per pair:
`%e` took 696 library instructions a call, `%.17g` 930 and `%g` 695
(callgrind, values from 1e-10 to 1e10), 1.12 to 1.18 times `to_chars`;
now 504, 707 and 516, and 0.6 to 0.9 times `to_chars`. `%f` went from 541
to 510.

### Tables

The speed work adds 240 bytes of tables to the library: the powers of ten
up to 10^19 (160 B) and the fixed-point scales of the short digit writer
(80 B). For reference, the library's other tables: the digit pairs (200 B),
the small powers of five (224 B) and of ten (40 B), and the base-10^9 powers
2^(32a) (about 2.2 KiB) and 5^(13a) (about 13.8 KiB) that the limb
expansion multiplies by.
""".splitlines() + [""]


GRID_TARGET = 1.0  # most zq may take, as a multiple of snprintf
GRID_TARGET_EVERY_DIGIT = 0.8  # where the cell prints every digit of a long expansion


def cell_target(c):
    if c.get("conv", "f") != "f":
        return GRID_TARGET
    return GRID_TARGET_EVERY_DIGIT if c["every_digit"] and c["long"] else GRID_TARGET


def duration(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.0f} ns"


def grid_section(grid, svg, conv="f"):
    """The value-by-precision grid of one conversion, and f's precision curve."""
    cells = grid["grid"]
    precisions = []
    for c in cells:
        if not c["longest"] and c["precision"] not in precisions:
            precisions.append(c["precision"])
    long_digits = grid["long_expansion_digits"]
    if conv != "f":
        out = [f"## The grid for %{conv}: the same values and precisions\n"]
        out.append(f"As the grid above, with `%.N{conv}` (double) and `%.NL{conv}` (long double); *every* is")
        out.append("the precision column of the f grid, kept so the columns line up. Target: at most")
        out.append(f"{GRID_TARGET:.1f} × `snprintf` in every cell.\n")
    else:
        out = ["## The grid: every value, every precision\n"]
        out.append("`bench/bench_grid.cpp`: zq_snprintf against the C library's `snprintf`, formatting")
        out.append("alone, for each value (a row) at each precision (a column) with `%.Nf` (double) or")
        out.append("`%.NLf` (long double). *every* is the precision that prints every digit of the")
    if conv == "f":
        out.append("value: its count of fraction digits (0 for an integer). The two printers run in")
        out.append("alternating batches of calls, each batch tens of microseconds, for a time budget")
        out.append("per cell (at least 5 rounds: the slow cells take few repetitions); a cell shows zq's")
        out.append("median time per call over the C library's. Values a type cannot represent are")
        out.append("left out.\n")
        out.append(f"Target: at most {GRID_TARGET:.1f} × `snprintf` in every cell, and at most")
        out.append(f"{GRID_TARGET_EVERY_DIGIT:.1f} × where the cell prints every digit of a long expansion")
        out.append(f"(the precision reaches the value's last digit and the value has {long_digits} or more")
        out.append("significant digits); those cells are in *italics*. ✓ meets its target, ✗ does not.\n")
    off = []
    for type_ in ("double", "long double"):
        rows = [c for c in cells if c["type"] == type_]
        if not rows:
            continue
        values = list(dict.fromkeys(c["value"] for c in rows))  # in first-seen order
        out.append(f"### {type_}: zq / snprintf" + (f" (%{conv})" if conv != "f" else "") + "\n")
        head = "| value | digits | " + " | ".join(f"{p}" for p in precisions) + " | every |"
        out.append(head)
        out.append("|---|---:|" + "---:|" * (len(precisions) + 1))
        for v in values:
            vc = [c for c in rows if c["value"] == v]
            first = vc[0]
            texts = []
            for c in vc:
                ratio = c["zq_ns"] / c["libc_ns"]
                target = cell_target(c)
                met = ratio <= target
                t = f"{ratio:.2f}"
                if target < GRID_TARGET:
                    t = f"*{t}*"
                t += " ✓" if met else " ✗"
                if not c["same"]:
                    t += " (text differs)"
                texts.append(t)
                if not met and not c["longest"]:
                    off.append((type_, v, c, ratio, target))
                elif not met and c["precision"] not in precisions:
                    off.append((type_, v, c, ratio, target))
            out.append(f"| {v} | {first['every_digit_precision']} every, "
                       f"{first['significant_digits']} significant | " + " | ".join(texts) + " |")
        out.append("")
    met = sum(1 for c in cells if c["zq_ns"] / c["libc_ns"] <= cell_target(c))
    out.append(f"{met} of {len(cells)} cells meet their target (the *every* column counted "
               "apart, though it repeats a listed precision where the two are equal).\n")
    if off:
        off.sort(key=lambda o: -o[3] / o[4])
        out.append("Off target, furthest first (zq's time over the most it may take):\n")
        shown = off[:20]
        for type_, v, c, ratio, target in shown:
            out.append(f"- {type_} {v} at precision {c['precision']}: {ratio:.2f} × snprintf "
                       f"({duration(c['zq_ns'])} against {duration(c['libc_ns'])}), "
                       f"{ratio / target:.2f} × the target")
        if len(off) > len(shown):
            out.append(f"- and {len(off) - len(shown)} more cells, each at most "
                       f"{max(o[3] / o[4] for o in off[len(shown):]):.2f} × its target")
        out.append("")
    for type_ in ("double", "long double"):
        rows = [c for c in cells if c["type"] == type_]
        if not rows:
            continue
        values = list(dict.fromkeys(c["value"] for c in rows))  # in first-seen order
        out.append(f"<details><summary>{type_}: the times per call, zq / snprintf</summary>\n")
        out.append("| value | " + " | ".join(f"{p}" for p in precisions) + " | every |")
        out.append("|---|" + "---:|" * (len(precisions) + 1))
        for v in values:
            vc = [c for c in rows if c["value"] == v]
            out.append(f"| {v} | " + " | ".join(
                f"{duration(c['zq_ns'])} / {duration(c['libc_ns'])}" for c in vc) + " |")
        out.append("\n</details>\n")
    if conv == "f" and svg and grid.get("curve"):
        out.append("### The curve: time against precision\n")
        out.append("Time per call against the precision for a tiny, an ordinary and a huge value,")
        out.append("zq (solid) next to `snprintf` (dashed), measured like the grid's cells. Both axes")
        out.append("are logarithmic (the precision axis is linear below 1, to show precision 0).\n")
        out.append(f"![time per call against precision]({svg})\n")
    return out


def draw_curve(grid, path):
    """The curve's SVG: one panel per type, a line per value and printer."""
    try:
        import matplotlib
    except ImportError:
        print("bench_report.py: no matplotlib, the curve is not drawn", file=sys.stderr)
        return False
    matplotlib.use("Agg")
    matplotlib.rcParams["svg.hashsalt"] = "zq"
    import matplotlib.pyplot as plt

    curve = grid.get("curve", [])
    types = [t for t in ("double", "long double") if any(c["type"] == t for c in curve)]
    if not types:
        return False
    fig, axes = plt.subplots(1, len(types), figsize=(6 * len(types), 4.5), squeeze=False)
    colours = {"tiny": "tab:blue", "ordinary": "tab:green", "huge": "tab:red"}
    for ax, type_ in zip(axes[0], types):
        for role in ("tiny", "ordinary", "huge"):
            pts = sorted((c for c in curve if c["type"] == type_ and c["role"] == role),
                         key=lambda c: c["precision"])
            if not pts:
                continue
            x = [c["precision"] for c in pts]
            name = pts[0]["value"]
            ax.plot(x, [c["zq_ns"] / 1e3 for c in pts], "-", color=colours[role],
                    label=f"zq, {name}")
            ax.plot(x, [c["libc_ns"] / 1e3 for c in pts], "--", color=colours[role],
                    label=f"snprintf, {name}")
        ax.set_xscale("symlog", linthresh=1)
        ax.set_yscale("log")
        ax.set_xlabel("precision")
        ax.set_ylabel("time per call (us)")
        ax.set_title(f"{type_}: %.Nf" if type_ == "double" else f"{type_}: %.NLf")
        ax.grid(True, which="major", alpha=0.3)
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, format="svg", metadata={"Date": None})
    return True


def main(path, grid_path=None, svg=None, *more_grids):
    data = json.load(open(path))
    rows = {}
    order = []
    alone = {}
    alone_order = []
    benches = sorted(data["benchmarks"], key=lambda b: b.get("family_index", 0))
    for b in benches:
        if b.get("aggregate_name", "mean") != "median":
            continue
        name = b["run_name"]
        workload, printer = name.rsplit("/", 1)
        if printer.startswith("alone "):
            if workload not in alone:
                alone[workload] = {}
                alone_order.append(workload)
            alone[workload][printer[len("alone "):]] = b
            continue
        if workload not in rows:
            rows[workload] = {}
            order.append(workload)
        rows[workload][printer] = b

    ctx = data["context"]
    out = []
    out.append("# Benchmarks\n")
    out.append("Time per call (median of 5 repetitions, run in random order), standard output on `/dev/null`.")
    out.append("*ratio* is zq_printf's time over `snprintf` + `write` in the same run: at or")
    out.append("below 1.00 zq is faster than the C library's fastest road that, like zq, has")
    out.append("written everything when the call returns. `printf` buffers across calls and")
    out.append("is shown for reference, as is `dprintf`.\n")
    out.append("*paired* runs the two printers call by call in turn, timing each call with")
    out.append("the cycle counter, so both meet the same moments of the machine; it is the")
    out.append("steadiest form of the ratio when the cost of `write` drifts during a run.\n")
    out.append("The *sink* columns run the same two printers with `write` replaced by a")
    out.append("counter in the benchmark program: the cost of the formatting alone, without")
    out.append("the system call, whose cost here is large and noisy.\n")
    out.append("| workload | zq | snprintf+write | ratio | paired ratio | zq sink | snprintf sink | sink ratio | dprintf | printf | zq writes/call | zq bytes/call | zq peak heap |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for w in order:
        r = rows[w]
        if "zq" not in r:  # a workload of the file table only (the short lines)
            continue
        def t(p):
            return r[p]["real_time"] if p in r else float("nan")
        zq = r.get("zq", {})
        ratio = t("zq") / t("snprintf+write")
        sink_ratio = t("zq sink") / t("snprintf sink")
        out.append(
            f"| `{w}` | {t('zq'):.0f} ns | {t('snprintf+write'):.0f} ns | {ratio:.2f} | "
            f"{r.get('paired', {}).get('paired_ratio', float('nan')):.2f} | "
            f"{t('zq sink'):.0f} ns | {t('snprintf sink'):.0f} ns | {sink_ratio:.2f} | "
            f"{t('dprintf'):.0f} ns | {t('printf'):.0f} ns | {zq.get('writes/call', 0):.2f} | "
            f"{zq.get('bytes/call', 0):.0f} | {zq.get('peak_heap', 0):.0f} B |")
    out.append("")
    out.extend(file_table(rows, order))
    out.extend(alone_table(alone, alone_order))
    if grid_path:
        grid = json.load(open(grid_path))
        drawn = svg and draw_curve(grid, svg)
        out.extend(grid_section(grid, svg if drawn else None))
    for more in more_grids:  # the grids of other conversions (--conv e, --conv g)
        g = json.load(open(more))
        conv = g["grid"][0].get("conv", "f") if g.get("grid") else "f"
        out.extend(grid_section(g, None, conv))
    out.append("## Reading the figures\n")
    out.append("The short workloads (`%d`, strings, the mixed line, `%f`, `%.17f`, `%Lf`) are")
    out.append("bound by the one `write(2)` that both printers make per call, which costs over a")
    out.append("microsecond on this machine and varies by a few per cent from moment to moment.")
    out.append("There the sink columns are the measure of the printers themselves: zq_printf's")
    out.append("formatting is cheaper on every workload, by 15 to 30 per cent on the shortest.")
    out.append("With the write, `%d`, strings and the mixed line land within a few hundredths")
    out.append("of 1.00 either way from run to run: what is left of their time is the system")
    out.append("call itself, the same one for both printers (the sink figures of the mixed line put")
    out.append("over 85 per cent of zq_printf's time in `write`). Going below that floor would")
    out.append("take fewer system calls, that is buffering across calls, which the output rule")
    out.append("(everything written before the call returns) excludes.")
    out.append("The long expansions and the wide padding are bound by the formatting, and zq")
    out.append("is 4 to 50 times faster there: exact digits come from an integer expansion")
    out.append("whose cost follows the digits printed (and the few the rounding needs), not")
    out.append("the digits the value has, and padding streams through the call's buffer.")
    out.append("")
    out.append("## Machine\n")
    out.append(f"- CPU: {cpu_model()}, {ctx.get('num_cpus')} cores at {ctx.get('mhz_per_cpu')} MHz")
    out.append(f"- Kernel: {platform.release()}")
    try:
        cc = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        cc = "unknown"
    out.append(f"- Compiler: {cc}; build type Release (-O3)")
    out.append(f"- Date: {ctx.get('date')}")
    out.append(f"- Load average when the run ended: {os.getloadavg()[0]:.1f} (the ratios are paired, the times are not)")
    out.append("")
    out.append("## Reproduce\n")
    out.append("```sh\nscripts/bench.sh\n```\n")
    out.append("Write calls and bytes are counted by link-time wrappers of `write` in the")
    out.append("benchmark program (the C library's own writes inside `dprintf` and `printf`")
    out.append("are not seen); peak heap is the most heap the library held at once during the")
    out.append("run, measured by wrappers of the allocator.")
    print("\n".join(out))


if __name__ == "__main__":
    main(*sys.argv[1:])
