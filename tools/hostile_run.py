#!/usr/bin/env python3
"""Runs the hostile-input driver over every file of a folder and sums up what happened.

Each file is converted once per output format (twelve image formats and text) in its own
process, under a wall-clock limit (timeout) and a memory limit (AddressSanitizer's RSS and
single-allocation limits, since ASan needs the address space that ulimit -v would take away).
A case is one of: ok (the driver reported its result codes), hang (the time limit struck),
memory (the memory limit struck, or the PDF kit ended the process when an allocation failed),
sanitizer (an ASan, UBSan or LeakSanitizer report) or crash (any other abnormal end).
Logs of every case that is not ok are kept in the log folder.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

FORMATS = ["bmp", "emf", "wmf", "jpg", "png", "gif", "tif", "pcx", "tga", "jp2", "ras", "jpc", "text"]
SANITIZER_REPORT = re.compile(r"ERROR: (?:AddressSanitizer|LeakSanitizer): ?(.*)|runtime error:")
# Sanitizer reports that are the memory limit itself, and the PDF kit's own end of the process
# when an allocation fails.
MEMORY_LIMIT = re.compile(r"rss limit exhausted|allocation-size-too-big|out-of-memory|requested allocation size")
KIT_OUT_OF_MEMORY = re.compile(r"^Out of memory|Bogus memory allocation size", re.MULTILINE)


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="+", help="folders whose files are converted (every regular file)")
    parser.add_argument("--driver", required=True, help="the hostile_convert program")
    parser.add_argument("--formats", default=" ".join(FORMATS), help="formats to try, blank-separated")
    parser.add_argument("--pages", type=int, default=3, help="pages converted per file (the first ones)")
    parser.add_argument("--dpi", type=int, default=72, help="resolution (the interface takes 72 to 600)")
    parser.add_argument("--zoom", type=int, default=50, help="zoom percent (50 at 72 dpi renders at 36 dpi)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds per file and format")
    parser.add_argument("--memory", type=int, default=3072, help="MiB per file and format")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2), help="cases run at once")
    parser.add_argument("--logs", default=None, help="folder for the logs of cases that are not ok")
    parser.add_argument("--table", default=None, help="file for a table of every case (tab-separated)")
    return parser.parse_args()


def environment(args):
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join([
        "detect_leaks=1", "abort_on_error=1", "allocator_may_return_null=1",
        f"hard_rss_limit_mb={args.memory}", f"max_allocation_size_mb={args.memory}"])
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    # LeakSanitizer's suppressions are compiled into the driver (tests/support/leak_suppressions.cpp).
    # The PDF kit reads no configuration of the user running this.
    env["HOME"] = tempfile.gettempdir()
    return env


def run_case(args, env, path, fmt):
    out = tempfile.mkdtemp(prefix="hostile-")
    try:
        command = ["timeout", "-k", "5", str(args.timeout), args.driver, path, out, fmt,
                   str(args.pages), str(args.dpi), str(args.zoom)]
        started = time.monotonic()
        proc = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace")
        seconds = time.monotonic() - started
    finally:
        shutil.rmtree(out, ignore_errors=True)
    stdout, stderr, status = proc.stdout, proc.stderr, proc.returncode
    result = next((line for line in stdout.splitlines() if line.startswith(("open=", "text="))), None)
    report = SANITIZER_REPORT.search(stderr)
    if status in (124, 137) and result is None:
        kind = "hang"
    elif report:
        kind = "memory" if MEMORY_LIMIT.search(report.group(0)) else "sanitizer"
    elif result is None and KIT_OUT_OF_MEMORY.search(stderr):
        kind = "memory"
    elif result is None or status != 0:
        kind = "crash"
    else:
        kind = "ok"
    return path, fmt, kind, status, result, stderr, seconds


def tally_codes(result, codes):
    """Counts the result codes of one driver line into codes (a Counter of labels)."""
    fields = dict(field.split("=", 1) for field in result.split())
    if "text" in fields:
        codes[f"text exit {fields['text']}"] += 1
    else:
        if fields["open"] != "1":
            codes[f"image open {fields['open']}"] += 1
        for code in filter(None, fields["results"].split(",")):
            codes[f"image page {code}"] += 1
    return int(fields.get("lies", "0"))


def main():
    args = parse_args()
    env = environment(args)
    formats = args.formats.split()
    files = sorted(os.path.join(folder, name) for folder in args.folder for name in os.listdir(folder)
                   if os.path.isfile(os.path.join(folder, name)) and not name.endswith((".tsv", ".md")))
    logs = args.logs or tempfile.mkdtemp(prefix="hostile-logs-")
    os.makedirs(logs, exist_ok=True)

    kinds = collections.Counter()
    codes = collections.Counter()
    lies = []
    problems = []
    table = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        cases = [pool.submit(run_case, args, env, path, fmt) for path in files for fmt in formats]
        for done, future in enumerate(concurrent.futures.as_completed(cases), 1):
            path, fmt, kind, status, result, stderr, seconds = future.result()
            kinds[kind] += 1
            table.append((path, fmt, kind, status, result or "", seconds))
            if result is not None and tally_codes(result, codes):
                lies.append((path, fmt, result))
            if kind != "ok":
                log = os.path.join(logs, f"{os.path.basename(path)}.{fmt}.log")
                with open(log, "w") as f:
                    f.write(f"status {status}\nresult {result}\n{stderr}")
                problems.append((kind, path, fmt, status, log))
            if done % 200 == 0:
                print(f"... {done}/{len(cases)} cases", file=sys.stderr, flush=True)

    print(f"files: {len(files)}  formats: {len(formats)}  cases (files x formats): {len(files) * len(formats)}")
    print(f"pages per file: up to {args.pages}  resolution: {args.dpi} dpi at {args.zoom}%  "
          f"limits: {args.timeout} s, {args.memory} MiB")
    for kind in ["ok", "crash", "sanitizer", "hang", "memory"]:
        print(f"{kind:10} {kinds[kind]}")
    print(f"results that do not match the output folder: {len(lies)}")
    print("result codes:")
    for label, count in sorted(codes.items()):
        print(f"  {label:20} {count}")
    for kind, path, fmt, status, log in sorted(problems):
        print(f"{kind}: {path} [{fmt}] status {status}: {log}")
    for path, fmt, result in sorted(lies):
        print(f"untruthful: {path} [{fmt}] {result}")
    print("slowest cases:")
    for path, fmt, kind, status, result, seconds in sorted(table, key=lambda row: -row[5])[:5]:
        print(f"  {seconds:6.1f} s  {path} [{fmt}] {kind}")
    if args.table:
        with open(args.table, "w") as f:
            f.write("file\tformat\tkind\tstatus\tresult\tseconds\n")
            for row in sorted(table):
                f.write("\t".join(str(v) for v in row[:5]) + f"\t{row[5]:.2f}\n")
    return 1 if problems or lies else 0


if __name__ == "__main__":
    sys.exit(main())
