#!/usr/bin/env python3
"""How many of the recorded early-error cases `ombrix-cli js-parse` judges as node does.

  scripts/early-error-rates.py [--cli build/bin/ombrix-cli] [--jobs 3] [--test262] [--failures]

Reads engine/core-js/tests/data/early_errors/verdicts.txt (written by scripts/record-early-errors.sh):
each case node refuses must be refused ("refused"), each it compiles must parse ("accepted"); a
line a group (a group titled "module:" is parsed with --module). --test262 also parses every test of the shared test262 (a test flagged onlyStrict
with "use strict"; before it): each must be accepted, as none of them is a parse-negative test.
--failures prints the cases judged otherwise.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import tempfile


def parses(cli, text, workdir, n, module=False):
    path = os.path.join(workdir, "case%d.js" % n)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    r = subprocess.run([cli, "js-parse"] + (["--module"] if module else []) + [path], capture_output=True, timeout=60)
    os.unlink(path)
    return r.returncode == 0 and r.stdout.strip() == b"ok"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(here, "..", "build", "bin", "ombrix-cli"))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--test262", action="store_true")
    ap.add_argument("--failures", action="store_true")
    a = ap.parse_args()
    cases = []
    group = ""
    with open(os.path.join(here, "..", "engine", "core-js", "tests", "data", "early_errors", "verdicts.txt"),
              encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("## "):
                group = line[3:]
            elif line:
                verdict, src = line.split("\t", 1)
                cases.append((group, verdict != "ok", src.replace("\u21b5", "\n"), src))
    refused, accepted = collections.Counter(), collections.Counter()
    totals = collections.Counter()
    failures = []
    with tempfile.TemporaryDirectory() as workdir, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda c: parses(a.cli, c[1][2], workdir, c[0], c[1][0].startswith("module:")),
                                enumerate(cases)))
        for (group, negative, _, shown), ok in zip(cases, results):
            totals[(group, negative)] += 1
            (refused if negative else accepted)[group] += (not ok) if negative else ok
            if ok == negative:
                failures.append("%s: %s" % ("accepted" if negative else "refused", shown))
        groups = list(dict.fromkeys(c[0] for c in cases))
        print("%-62s %9s %9s" % ("group", "refused", "accepted"))
        for g in groups + ["all"]:
            def frac(counter, neg):
                n = sum(v for (gg, nn), v in totals.items() if nn == neg and g in (gg, "all"))
                k = sum(counter.values()) if g == "all" else counter[g]
                return "%d/%d" % (k, n) if n else "-"
            print("%-62s %9s %9s" % (g, frac(refused, True), frac(accepted, False)))
        if a.test262:
            root = "/work/shared/testdata/test262"
            with open(os.path.join(root, "manifest.json"), encoding="utf-8") as f:
                tests = json.load(f)["tests"]

            def test_parses(item):
                n, t = item
                with open(os.path.join(root, "tests", t["path"]), encoding="utf-8", newline="") as f:
                    text = f.read()
                if "onlyStrict" in t["flags"]:
                    text = '"use strict";\n' + text
                return parses(a.cli, text, workdir, 100000 + n)

            ok = list(pool.map(test_parses, enumerate(tests)))
            for t, good in zip(tests, ok):
                if not good:
                    failures.append("test262 refused: " + t["path"])
            print("test262 tests accepted: %d/%d" % (sum(ok), len(tests)))
    if a.failures:
        print("\n".join(failures))


if __name__ == "__main__":
    main()
