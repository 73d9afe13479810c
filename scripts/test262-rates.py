#!/usr/bin/env python3
"""Runs the shared test262 sample through `ombrix-cli js` and prints pass rates per folder.

Each test becomes one script: harness/assert.js, harness/sta.js, harness/doneprintHandle.js for an
`async` test, the `includes:` files in order, then the test file. With --mode test262 (the default)
it runs as `ombrix-cli js --test262 [--strict] --step-limit 100000000 FILE`: tests flagged onlyStrict
run strict, noStrict sloppy, and every other test twice, sloppy and strict. With --mode plain it
runs as the older check does: `ombrix-cli js --step-limit 100000000 FILE`, onlyStrict tests with a
"use strict"; line put before the text, every other test once, sloppy (for builds without the
harness mode). A run passes when it exits 0 with nothing on standard error (an async test must also
print Test262:AsyncTestComplete and no Test262:AsyncTestFailure line); a test with `negative` passes
when it exits 1 with standard error starting "Uncaught " and that error type.

  scripts/test262-rates.py [--cli build/bin/ombrix-cli] [--mode test262|plain] [--jobs 3]
                           [--only PREFIX] [--list FILE [--require-pass]] [--failures FILE]
                           [--expected FILE]

--list runs only the tests whose paths the file names (one a line, # comments); with
--require-pass the exit status is 1 when any of their runs fails (a CTest of a chosen subset).
--expected names, in the same form, tests whose failure the engine's documented dialect causes:
their failing runs are counted apart (a last column gives each folder's rate with them set
aside), and a listed test that passes every run is reported as no longer expected to fail.

Each worker keeps one `ombrix-cli js --batch` process (a fresh realm a script, the process start
paid once) and starts a new one after a crash or a run past the time limit (10 s of the processor;
the wall clock stops a run only after 90 s); --separate runs every script in a process of its own
instead, under the same limits.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import resource
import signal
import subprocess
import sys
import select
import tempfile
import threading

FOLDERS = [
    "language/expressions",
    "language/statements",
    "language/eval-code",
    "language/arguments-object",
    "language/types",
]
# A run may use this many seconds of the processor; a loaded machine (a CTest run in parallel on two
# cores) stretches the wall clock several times over, so the wall clock only stops a run that is
# not getting the processor at all, after WALL_LIMIT. A sanitizer build (OMBRIX_SANITIZED=1, set by
# the build for its tests) runs the same script five to ten times slower, so both limits grow there.
SANITIZED_SLOWDOWN = 4 if os.environ.get("OMBRIX_SANITIZED") == "1" else 1
TIME_LIMIT = 10 * SANITIZED_SLOWDOWN
WALL_LIMIT = 90 * SANITIZED_SLOWDOWN
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The processor time a process has used so far (user and system), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def script_text(root, test):
    harness = os.path.join(root, "harness")
    names = ["assert.js", "sta.js"]
    if "async" in test["flags"]:
        names.append("doneprintHandle.js")
    names += test["includes"]
    parts = []
    for name in names:
        with open(os.path.join(harness, name), encoding="utf-8") as f:
            parts.append(f.read())
    # newline="": a test's line terminators reach the engine as written (CR,
    # CR LF and LF are each something the language's tests check).
    with open(os.path.join(root, "tests", test["path"]), encoding="utf-8", newline="") as f:
        parts.append(f.read())
    return "\n".join(parts)


def runs_of(test, mode):
    """The strictness of each run: a list of booleans (True: strict)."""
    flags = test["flags"]
    if "onlyStrict" in flags:
        return [True]
    if "noStrict" in flags or mode == "plain":
        return [False]
    return [False, True]


def verdict(test, rc, out, err):
    negative = test.get("negative")
    if negative:
        return rc == 1 and err.startswith("Uncaught " + negative)
    if rc != 0 or err:
        return False
    if "async" in test["flags"]:
        lines = out.splitlines()
        return "Test262:AsyncTestComplete" in lines and not any(
            l.startswith("Test262:AsyncTestFailure") for l in lines)
    return True


class BatchRunner:
    """One worker's `ombrix-cli js --batch` process: a script a line, its exit status back."""

    def __init__(self, cli, mode):
        self.args = [cli, "js", "--batch", "--step-limit", "100000000"] + (["--test262"] if mode == "test262" else [])
        self.proc = None

    def stop(self):
        if self.proc:
            self.proc.kill()
            self.proc.wait()
            self.proc = None

    def run(self, path, out_path, err_path, strict):
        """The exit status, or None for a run past the time limit."""
        if self.proc is None:
            self.proc = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL)
        line = "\t".join([path, out_path, err_path] + (["strict"] if strict else [])) + "\n"
        try:
            self.proc.stdin.write(line.encode("utf-8"))
            self.proc.stdin.flush()
        except OSError:
            return self.ended()
        if not self.wait_for_answer():
            self.stop()
            return None
        answer = self.proc.stdout.readline().decode("utf-8", "replace").strip()
        if not answer:
            return self.ended()
        return int(answer) if answer.lstrip("-").isdigit() else 1

    def wait_for_answer(self):
        """True once the process has answered; False when the run used TIME_LIMIT seconds of the
        processor, or WALL_LIMIT seconds went by."""
        started_cpu = cpu_seconds(self.proc.pid) or 0.0
        waited = 0.0
        while waited < WALL_LIMIT:
            ready, _, _ = select.select([self.proc.stdout], [], [], 1.0)
            if ready:
                return True
            waited += 1.0
            used = cpu_seconds(self.proc.pid)
            if used is None:
                return True  # gone: ended() reads the status
            if used - started_cpu >= TIME_LIMIT:
                return False
        return False

    def ended(self):
        """The process died during a run (a crash): its status, and a fresh one next time."""
        code = self.proc.wait()
        self.proc = None
        return code if code < 0 else 1


WORKER = threading.local()


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (TIME_LIMIT, TIME_LIMIT + 1))


def run_one(cli, mode, workdir, root, test, strict, separate=False):
    text = script_text(root, test)
    if mode != "test262" and strict:
        text = '"use strict";\n' + text
    fd, path = tempfile.mkstemp(suffix=".js", dir=workdir)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)
    try:
        if separate:
            args = [cli, "js"] + (["--test262"] + (["--strict"] if strict else []) if mode == "test262" else [])
            try:
                p = subprocess.run(args + ["--step-limit", "100000000", path], capture_output=True,
                                   timeout=WALL_LIMIT, preexec_fn=limit_cpu)
                rc, out, err = p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
                if rc == -signal.SIGXCPU:
                    rc, out, err = -1, "", "timed out"
            except subprocess.TimeoutExpired:
                rc, out, err = -1, "", "timed out"
        else:
            if not hasattr(WORKER, "runner"):
                WORKER.runner = BatchRunner(cli, mode)
            rc = WORKER.runner.run(path, path + ".out", path + ".err", strict and mode == "test262")
            if rc is None:
                rc, out, err = -1, "", "timed out"
            else:
                out, err = read_text(path + ".out"), read_text(path + ".err")
    finally:
        for p in (path, path + ".out", path + ".err"):
            if os.path.exists(p):
                os.unlink(p)
    return verdict(test, rc, out, err), err.strip().splitlines()[0] if err.strip() else ("status %d" % rc)


def uses_host_object(root, test):
    try:
        return "$262" in script_text(root, test)
    except OSError:
        return False


def groups_of(path, host):
    groups = [f for f in FOLDERS if path.startswith(f + "/")]
    top = "language" if path.startswith("language/") else "built-ins"
    groups.append(top)
    if host:
        groups.append("$262-using")
    return groups


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(here, "..", "build", "bin", "ombrix-cli"))
    ap.add_argument("--data", default=os.path.join(here, "..", "..", "..", "shared", "testdata", "test262"))
    ap.add_argument("--mode", choices=["test262", "plain"], default="test262")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--only", default="", help="run only tests whose path starts with this")
    ap.add_argument("--failures", help="write each failing run with its first stderr line here")
    ap.add_argument("--list", help="run only the tests named in this file")
    ap.add_argument("--require-pass", action="store_true", help="exit 1 when a run fails")
    ap.add_argument("--separate", action="store_true", help="a process of its own for every script")
    ap.add_argument("--expected", help="tests whose failures the documented dialect causes")
    a = ap.parse_args()
    root = os.path.abspath(a.data)
    if not os.path.isdir(root):
        root = "/work/shared/testdata/test262"
    with open(os.path.join(root, "manifest.json"), encoding="utf-8") as f:
        tests = [t for t in json.load(f)["tests"] if t["path"].startswith(a.only)]
    expected = read_list(a.expected) if a.expected else set()
    if a.list:
        wanted = read_list(a.list)
        tests = [t for t in tests if t["path"] in wanted]
        missing = wanted - {t["path"] for t in tests}
        if missing:
            print("not in the manifest: " + ", ".join(sorted(missing)), file=sys.stderr)
            return 1
    passed, total, dialect = collections.Counter(), collections.Counter(), collections.Counter()
    failures = []
    failed_tests = set()
    with tempfile.TemporaryDirectory() as workdir, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = {}
        for t in tests:
            for strict in runs_of(t, a.mode):
                jobs[pool.submit(run_one, a.cli, a.mode, workdir, root, t, strict, a.separate)] = (t, strict)
        for fut in concurrent.futures.as_completed(jobs):
            t, strict = jobs[fut]
            ok, why = fut.result()
            for g in groups_of(t["path"], uses_host_object(root, t)):
                total[g] += 1
                passed[g] += ok
                dialect[g] += not ok and t["path"] in expected
            if not ok:
                failed_tests.add(t["path"])
                failures.append("%s [%s] %s%s" % (t["path"], "strict" if strict else "sloppy", why,
                                                  " (dialect)" if t["path"] in expected else ""))
    order = FOLDERS + ["language", "built-ins", "$262-using"]
    header = ("folder (runs)", "pass", "total", "rate") + (("dialect", "beside it") if expected else ())
    print(("%-28s %7s %7s %7s" + (" %7s %9s" if expected else "")) % header)
    for g in order:
        n = total[g]
        rate = "%.1f %%" % (100.0 * passed[g] / n) if n else "-"
        line = "%-28s %7d %7d %7s" % (g, passed[g], n, rate)
        if expected:
            rest = n - dialect[g]
            line += " %7d %9s" % (dialect[g], "%.1f %%" % (100.0 * passed[g] / rest) if rest else "-")
        print(line)
    ran = {t["path"] for t in tests}
    stale = sorted(p for p in expected if p in ran and p not in failed_tests)
    if stale:
        print("listed as dialect failures but passing now: " + ", ".join(stale))
    if a.failures:
        with open(a.failures, "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(failures)) + "\n")
    if a.require_pass and failures:
        print("\n".join(sorted(failures)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
