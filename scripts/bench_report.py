#!/usr/bin/env python3
"""Formats the JSON output of the bench/ programs as docs/performance.md.

Usage: bench_report.py RESULTS_FOLDER [PRACTICE_FOLDER] > docs/performance.md

Benchmarks come in pairs named X_Engine / X_Bare (or Engine_X / Bare_X): the program's own path
and the bare SQL (or bare program) doing the same work; the ratio Engine / Bare is printed."""
import glob
import json
import os
import platform
import re
import subprocess
import sqlite3
import sys

results = sys.argv[1]
practice = sys.argv[2] if len(sys.argv) > 2 else ""

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
PEAK_GOAL_MIB = 60  # the start-up of the real program
NOTES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench", "notes.md")

# Goals stated on the issues: (pattern on the operation, seconds or None, ratio or None, issue)
GOALS = [
    (r"Startup", 0.3, None, "issue 14: under 0.3 s and 60 MiB peak"),
    (r"^Open$", 0.002, 1.3, "issue 14: under 2 ms and within 1.3x of the minimal reads"),
    (r"EditPost", None, 1.3, "issue 4: within 1.3x of the least SQL"),
    (r"DiaryWeekView", 0.020, None, "issue 23: the week view opens under 20 ms"),
    (r"ReminderRun", 0.005, None, "issue 23: a reminder's own work under 5 ms a message"),
    (r"DiaryWeek", None, None, "the appointment book's work (a stand-in read here)"),
    (r"Prefix", 0.005, 1.3, "issue 6: under 5 ms and within 1.3x"),
    (r"Flex", 0.005, 1.3, "issue 6: under 5 ms and within 1.3x"),
    (r"Rebuild|NameIndex", 2.0, None, "issue 6: under 2 s for 100 000 patients"),
    (r"PickList|Pick", 0.020, None, "issue 7: under 20 ms"),
    (r"^Print2000", 1.0, None, "issue 17: under 1 s"),
    (r"CardScan|YearFees|FullScan|WalkNameOrder|Append", None, 1.3, "issue 14: within 1.3x of bare"),
    (r".*", None, 1.3, "issue 4: within 1.3x of the bare SQL"),
]


def seconds(b):
    return b["real_time"] * UNIT.get(b.get("time_unit", "ns"), 1e-9)


def fmt_time(s):
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.2f} ms"
    return f"{s * 1e6:.1f} µs"


def split(name):
    base = name.split("/")[0]
    m = re.match(r"^(?:BM_)?(.*)_(Engine|Bare)$", base)
    if m:
        return m.group(1), m.group(2), name[len(base):]
    m = re.match(r"^(?:BM_)?(Engine|Bare)_(.*)$", base)
    if m:
        return m.group(2), m.group(1), name[len(base):]
    return None, None, None


def goal_for(op):
    for pattern, limit, ratio, text in GOALS:
        if re.search(pattern, op):
            return limit, ratio, text
    return None, None, ""


def sh(cmd):
    try:
        return subprocess.run(cmd, shell=True, capture_output=True, text=True, timeout=10).stdout.strip()
    except Exception:
        return ""


programs = {}
context = {}
for path in sorted(glob.glob(os.path.join(results, "*.json"))):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except Exception as e:  # a program that died mid-write
        programs[os.path.basename(path)[:-5]] = {"error": str(e), "benchmarks": []}
        continue
    programs[os.path.basename(path)[:-5]] = data
    context = context or data.get("context", {})
failed = sorted(os.path.basename(p)[:-7] for p in glob.glob(os.path.join(results, "*.failed")))


def load(prog, when):
    try:
        with open(os.path.join(results, f"{prog}.load-{when}"), encoding="utf-8") as f:
            return ", ".join(f.read().split()[:3])
    except OSError:
        return ""


def spread(group):
    """(max - min) / median of a benchmark's repetitions, in per cent."""
    times = sorted(seconds(b) for b in group if not b.get("error_message"))
    if len(times) < 2:
        return None
    med = times[(len(times) - 1) // 2]
    return (times[-1] - times[0]) / med * 100 if med else None

cpu = ""
try:
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
except OSError:
    pass
mem = ""
try:
    with open("/proc/meminfo", encoding="utf-8") as f:
        kb = int(f.readline().split()[1])
        mem = f"{kb / 1024 / 1024:.1f} GiB"
except (OSError, ValueError, IndexError):
    pass
osname = ""
try:
    with open("/etc/os-release", encoding="utf-8") as f:
        for line in f:
            if line.startswith("PRETTY_NAME="):
                osname = line.split("=", 1)[1].strip().strip('"')
except OSError:
    pass

out = []
w = out.append
w("# Performance")
w("")
w("This file is written by `bash scripts/bench.sh` (do not edit it by hand; the notes at the end come from")
w("`bench/notes.md`). The command sets up and builds, makes a demo practice of 100 000 patients with 20 years")
w("of history once (`VorpTool /demo`, kept in `build/bench-practice-100000/`), starts a throwaway PostgreSQL")
w("cluster when it can, runs every program of `bench/` and formats their JSON output. Each operation is")
w("measured twice in the same run: the program's own path (**Engine**) and the least work that gives the same")
w("result, written apart from the engine (**Bare**: statements straight on the SQLite library through")
w("`bench/barequery.h`, no Qt driver and no QVariant per value; the least SQL on PostgreSQL; a bare Qt program")
w("for the start-up). The ratio Engine / Bare is what to read on a busy machine. Every benchmark runs several")
w("times, interleaved with the others (`GLIMRA_BENCH_REPETITIONS`, default 3); the run with the median time is")
w("the one shown, and the last column gives each side's spread over the runs and the lowest and highest ratio")
w("of the interleaved pairs. The load average before and after each program stands above its table.")
w("")
w("What is measured:")
w("")
w("- `startup_bench` (on the demo practice): `Startup` — the real `Vorp` program from exec to the main window")
w("  shown (`GLIMRA_QUIT_AFTER_SHOW=1`), with its peak memory, beside a bare Qt program that opens the store,")
w("  counts the patients and shows a window.")
w("- `bench_practice` (on the demo practice): `Open` — opening a patient (record, texts, notes, card lines,")
w("  teeth, next booking, picture, place) beside the minimal reads, once each, in one read transaction;")
w("  `CardAppend` — one unit of work appending a visit's four card lines and dating the patient; `DiaryWeek` —")
w("  one practitioner's week (a stand-in read until the appointment book's own read lands); `CardScan` — the")
w("  card lines of 1 000 patients in card order, every stored field; `YearFees` — a year's fees over the card")
w("  lines beside a bare `SUM`; `WalkNameOrder` — every patient in name order with a patient list's fields;")
w("  `FullScan` — every record and field of every table of both stores.")
w("- `diary_bench` (on the demo practice): `DiaryWeekView` — the week view of the busiest practitioner opened")
w("  (the week read, nothing cached, the captions set and the window drawn) beside one bare join of the week's")
w("  bookings and the seven grids painted into an image; the week read, a booking stored and the refresh check.")
w("- `messaging_bench` (on the demo practice): `ReminderRun` — the day's reminders of the busiest day, the time")
w("  of one message with the gateway left out (an HTTP transport that answers at once): the patient, the text,")
w("  the two units of work (mark and row, then the result) beside the same statements straight on SQLite.")
w("- `datastore_bench`: the table engine's exact key search, name-prefix range (count + 96 rows), ordered card")
w("  scan and 10 000 appended card lines, on its own generated store.")
w("- `patients_bench`: name-prefix search (count + 96 rows), flexible name search (the bare side forward only,")
w("  no page limit) and rebuilding the name index.")
w("- `pg_bench` (when `GLIMRA_PG_URL` names a server): the engine on PostgreSQL beside bare SQL; the edit")
w("  beside one `UPDATE … WHERE` on the row version (`Bare_EditPost`) and the same with the record lock")
w("  (`Lock_EditPost`: its time less the bare one is what the lock costs); units of work per second with")
w("  several workstations.")
w("")
w("## Machine")
w("")
w(f"- Date: {context.get('date', '')}")
w(f"- Host: {context.get('host_name', platform.node())}; {osname}; {platform.machine()}")
w(f"- CPU: {cpu} — {context.get('num_cpus', os.cpu_count())} cores at {context.get('mhz_per_cpu', '?')} MHz; "
  f"load average at the start {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}")
w(f"- Memory: {mem}; SQLite {sqlite3.sqlite_version}; Qt {sh('qtpaths6 --qt-version 2>/dev/null || qmake6 -query QT_VERSION 2>/dev/null')}")
w(f"- Build: Glimra RelWithDebInfo (the Debian Google Benchmark library reports itself as a {context.get('library_build_type', '')} build); commit {os.environ.get('GLIMRA_BENCH_COMMIT') or sh('git rev-parse --short HEAD')}")
if practice:
    gen = ""
    try:
        with open(os.path.join(practice, "generated-seconds"), encoding="utf-8") as f:
            gen = f.read().strip()
    except OSError:
        pass
    db = os.path.join(practice, "DB", "vorp.sqlite")
    counts = []
    try:
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
        for table in ("Patient", "rec", "faerslur", "dagbok", "Leit", "FylgiSkj"):
            n = con.execute('SELECT COUNT(*) FROM "%s"' % table).fetchone()[0]
            counts.append(f"{table} {n:,}".replace(",", " "))
        con.close()
    except Exception:
        pass
    size = os.path.getsize(db) / 1024 / 1024 if os.path.exists(db) else 0
    w(f"- Demo practice: {', '.join(counts)}; store {size:.0f} MiB" + (f"; generated in {gen} s" if gen else ""))
w("")
w("## Figures")
w("")
misses = []
for prog, data in programs.items():
    w(f"### {prog}")
    w("")
    before, after = load(prog, "before"), load(prog, "after")
    if before or after:
        w(f"Load average before {before or '?'}; after {after or '?'}.")
        w("")
    if "error" in data:
        w(f"The output could not be read: {data['error']}")
        w("")
        continue
    # Each benchmark runs several times (repetitions, interleaved with the others): the run with the
    # median time stands for it, so one disturbed run on a busy machine does not decide a ratio.
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") == "iteration":
            runs.setdefault(b["name"], []).append(b)
    benches = []
    for name, group in sorted(runs.items(), key=lambda kv: (kv[1][0].get("family_index", 0),
                                                            kv[1][0].get("per_family_instance_index", 0))):
        good = sorted((b for b in group if not b.get("error_message")), key=seconds)
        benches.append(good[(len(good) - 1) // 2] if good else group[0])
    pairs = {}
    single = []
    for b in benches:
        op, side, rest = split(b["name"])
        if op is None:
            single.append(b)
        else:
            pairs.setdefault(op + rest, {})[side] = b
    w("| Operation | Engine | Bare | Ratio | Goal | | Spread: Engine, Bare, ratio |")
    w("|---|---|---|---|---|---|---|")
    for op, sides in pairs.items():
        e, b = sides.get("Engine"), sides.get("Bare")
        err = (e or {}).get("error_message") or (b or {}).get("error_message")
        if err:
            w(f"| {op} | — | — | — | | skipped: {err} | |")
            continue
        # Run-to-run spread: each side's repetitions, and the ratio of each interleaved pair of runs.
        eg = runs.get(e["name"], []) if e else []
        bg = runs.get(b["name"], []) if b else []
        es_, bs_ = spread(eg), spread(bg)
        by_rep = {}
        for side, group in (("e", eg), ("b", bg)):
            for x in group:
                if not x.get("error_message"):
                    by_rep.setdefault(x.get("repetition_index", 0), {})[side] = seconds(x)
        rr = sorted(v["e"] / v["b"] for v in by_rep.values() if "e" in v and v.get("b"))
        spread_text = ", ".join([f"±{x / 2:.0f} %" if x is not None else "—" for x in (es_, bs_)]
                                + ([f"{rr[0]:.2f}–{rr[-1]:.2f}×"] if len(rr) > 1 else []))
        es = seconds(e) if e else None
        bs = seconds(b) if b else None
        ratio = es / bs if es and bs else None
        limit, rgoal, text = goal_for(op)
        ok = True
        if limit is not None and es is not None and es > limit:
            ok = False
        if rgoal is not None and ratio is not None and ratio > rgoal:
            ok = False
        extra = []
        for label, side in (("Engine", e), ("Bare", b)):
            if side and "peak_MiB" in side:
                extra.append(f"{label} peak {side['peak_MiB']:.0f} MiB")
        if e and "peak_MiB" in e and e["peak_MiB"] > PEAK_GOAL_MIB:
            ok = False
        mark = "✓" if ok else "✗ misses"
        if not ok:
            misses.append(f"{prog}: {op} ({text})")
        w(f"| {op} | {fmt_time(es) if es else '—'} | {fmt_time(bs) if bs else '—'} | "
          f"{f'{ratio:.2f}×' if ratio else '—'} | {text} | {mark}{'; ' + ', '.join(extra) if extra else ''} | "
          f"{spread_text} |")
    for b in single:
        err = b.get("error_message")
        counters = ", ".join(f"{k} {v:.1f}" for k, v in b.items()
                             if isinstance(v, (int, float)) and k not in ("real_time", "cpu_time", "iterations",
                                                                           "repetitions", "repetition_index", "threads",
                                                                           "family_index", "per_family_instance_index"))
        w(f"| {b['name']} | {fmt_time(seconds(b)) if not err else '—'} | | | | {('skipped: ' + err) if err else counters} | |")
    w("")
for prog in failed:
    w(f"- `{prog}` did not finish (see the console output of the benchmark command).")
if failed:
    w("")
w("## Goals missed")
w("")
if misses:
    for m in misses:
        w(f"- {m}")
else:
    w("None in this run.")
w("")
# What was measured before, what changed per figure and why a goal is missed: kept by hand in
# bench/notes.md (the figures above are this run's).
try:
    with open(NOTES, encoding="utf-8") as f:
        w(f.read().rstrip())
        w("")
except OSError:
    pass
print("\n".join(out))
