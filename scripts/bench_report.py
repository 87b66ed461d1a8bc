"""Turns Google Benchmark's JSON output into BENCHMARKS.md."""
import json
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


# Per workload: the printer zq is held against and the most zq may take as a
# multiple of it.
TARGETS = {
    "int %d": ("fmt", 1.0),
    "strings": ("fmt", 1.0),
    "mixed line": ("fmt", 1.0),
    "double %f": ("to_chars", 1.25),
    "double %.17f": ("to_chars", 1.25),
    "double %.60f": ("to_chars", 1.2),
    "double %f near 1e300": ("to_chars", 1.2),
    "subnormal %.1074f": ("to_chars", 1.2),
    "1e-300 %.5000f": ("to_chars", 1.2),
    "long double %Lf": ("to_chars", 0.5),
    "long double %.30Lf": ("to_chars", 0.5),
}
NAMES = {"fmt": "{fmt}", "to_chars": "to_chars"}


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
    out.append("read at run time (`fmt::runtime`), `std::to_chars(fixed, precision)` for the")
    out.append(f"workloads of one floating-point argument, and zq ({label}).")
    out.append("Times are the median of the repetitions, each printer measured on its own.")
    out.append("The ratios come from the same run but are measured in pairs: zq and the other")
    out.append("printer run in alternating batches of 32 calls, each batch timed with the")
    out.append("cycle counter, and the ratio divides the two printers' median batch times")
    out.append("(the median of the repetitions is shown). Both printers meet the same moments")
    out.append("of the machine, and a batch the scheduler interrupts falls in the tail, not")
    out.append("in the median, so the ratios hold on a busy machine where the times alone")
    out.append("drift. Ratios below 1.00 mean zq is faster. *target* is the most zq may")
    out.append("take, as a multiple of the printer named there.\n")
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

    for w in order:
        r = alone.get(w)
        if r is None:
            continue
        zq = t(r, "zq")
        target, met = "–", ""
        if w in TARGETS:
            against, most = TARGETS[w]
            target = f"≤ {most:.2f} × {NAMES[against]}"
            v = paired(r, against)
            if v == v:
                met = "yes" if v <= most else f"no ({v / most:.2f} × the target)"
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
TARGET_NOTES = """### Where a target is not met

`%d` (target: {fmt}'s time at most): a bare `%d`, `%i` or `%u` skips the
field and writes its sign and digits straight into the buffer (the count
of digits from the bit length, then two digits per multiplication, the
loop {fmt} runs too), and a string destination keeps no copy of errno
(nothing on its road can change errno). That took zq_snprintf from 1.8 to
2.1 times {fmt}'s `format_to` to 1.5 to 1.65, and callgrind from about 350
library instructions per call to about 250: the digits with their count
and sign 104, the entry point with its variadic prologue 54, the call's
setup (va_copy, sink) 30, and the scanner with the dispatch on the letter
59. What is left is spread over the layers every call crosses, each a call
across a translation unit boundary: closing it would take a road where
the entry point, the scanner and the conversion are one inlined function,
which the engine's layering (one sink for every destination) does not
have today.

`%f` and `%.17f` met their targets when these notes were written, with
little to spare (1.12 to 1.25 times `std::to_chars` from run to run); what
is left is the same shared per-call cost as
`%d` (about 250 of the 650 instructions of a `%f` call), the digits
themselves taking about 100.

### Tables

The speed work adds 240 bytes of tables to the library: the powers of ten
up to 10^19 (160 B) and the fixed-point scales of the short digit writer
(80 B). For reference, the library's other tables: the digit pairs (200 B),
the small powers of five (224 B) and of ten (40 B), and the base-10^9 powers
2^(32a) (about 2.2 KiB) and 5^(13a) (about 13.8 KiB) that the limb
expansion multiplies by.
""".splitlines() + [""]


def main(path):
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
    out.extend(alone_table(alone, alone_order))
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
    out.append("is 4 to 50 times faster there: exact digits come from a base-10^9 expansion")
    out.append("whose cost follows the digits the value has, and padding streams through the")
    out.append("call's buffer.")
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
    out.append("")
    out.append("## Reproduce\n")
    out.append("```sh\nscripts/bench.sh\n```\n")
    out.append("Write calls and bytes are counted by link-time wrappers of `write` in the")
    out.append("benchmark program (the C library's own writes inside `dprintf` and `printf`")
    out.append("are not seen); peak heap is the most heap the library held at once during the")
    out.append("run, measured by wrappers of the allocator.")
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
