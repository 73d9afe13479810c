#!/usr/bin/env python3
"""The library page corpus: pages that use popular libraries' browser builds,
compared with the DOM Debian's chromium makes of them.

  library_pages.py record [NAME...]     record chromium's DOM of each page into expected/
  library_pages.py check CLI            one line per page, then "N of M pages equal";
                                        status 1 when a page of equal.list is no longer equal
  library_pages.py report [--catch-errors] CLI [NAME...]
                                        the same lines, never failing (for a look by hand);
                                        --catch-errors first wraps the timer and frame
                                        callbacks so the errors they throw are printed too

Each line is "NAME: equal", or "NAME: differs" with the first differing line
and the first error the page's run printed (an uncaught exception, a console
error or the tool's own message). Both browsers run the page as a file:// page
in UTC with a 1280-pixel-wide viewport.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
EXPECTED = os.path.join(HERE, "expected")
EQUAL_LIST = os.path.join(HERE, "equal.list")
CHROMIUM = "/usr/bin/chromium"
# A bound against a hang only; a sanitizer build runs several times slower.
TIMEOUT = 600 if os.environ.get("OMBRIX_SANITIZED") == "1" else 120
JOBS = int(os.environ.get("OMBRIX_JOBS", "3"))


def page_names(names):
    if names:
        return sorted(names)
    return sorted(f[:-5] for f in os.listdir(PAGES) if f.endswith(".html"))


def build_pages(out, names, catch_errors=False):
    flags = ["--catch-errors"] if catch_errors else []
    subprocess.run(["node", os.path.join(HERE, "build_pages.js"), *flags, out, *names], check=True)


def page_env():
    env = dict(os.environ)
    env["TZ"] = "UTC"
    env["LANG"] = "en_US.UTF-8"
    return env


def chromium_dom(page):
    """(dump, console errors) of chromium's run of the page."""
    args = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--lang=en-US", "--enable-logging=stderr",
            "--v=0", "--window-size=1280,800", "--virtual-time-budget=5000", "--dump-dom", "file://" + page]
    run = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, env=page_env())
    if run.returncode != 0 or not run.stdout.strip():
        raise RuntimeError("chromium failed on %s: %s" % (page, run.stderr.strip()[-400:]))
    errors = [l.split("] ", 1)[-1] for l in run.stderr.split("\n") if ":CONSOLE" in l]
    return form(run.stdout), errors


def form(dump):
    """The dump without what is only the form of its printing: the line
    feeds after the document element."""
    return dump.rstrip("\n") + "\n"


def ombrix_run(cli, page):
    """(dump, first error line, trouble) of one run of the page command.
    Console lines come out before the document, which starts at the last
    doctype line (every page has one)."""
    args = [cli, "page", page, "--url", "file://" + page, "--dump", "html"]
    try:
        run = subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=TIMEOUT,
                             env=page_env())
    except subprocess.TimeoutExpired:
        return None, None, "timed out after %d s" % TIMEOUT
    lines = run.stdout.split("\n")
    start = max((i for i, l in enumerate(lines) if l == "<!DOCTYPE html>"), default=None)
    console = lines[:start] if start is not None else lines
    dump = form("\n".join(lines[start:])) if start is not None else None
    error = next((l.strip() for l in console + run.stderr.split("\n")
                  if re.search(r"Uncaught|Error|error|not a function|not defined", l)), None)
    trouble = None
    if run.returncode < 0:
        trouble = "killed by signal %d" % -run.returncode
    elif dump is None:
        trouble = "no document printed (status %d)" % run.returncode
    return dump, error, trouble


def first_difference(ours, theirs):
    a, b = ours.split("\n"), theirs.split("\n")
    for n in range(max(len(a), len(b))):
        x = a[n] if n < len(a) else "<end>"
        y = b[n] if n < len(b) else "<end>"
        if x != y:
            col = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
            lo = max(0, col - 50)
            return "line %d col %d: ours %r, chromium %r" % (n + 1, col + 1, x[lo:col + 70], y[lo:col + 70])
    return None


def read_list(path):
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        return {l.strip() for l in f if l.strip() and not l.startswith("#")}


def compare(cli, names, fail_on_loss, catch_errors=False):
    names = page_names(names)
    missing = [n for n in names if not os.path.exists(os.path.join(EXPECTED, n + ".html"))]
    if missing:
        print("no chromium reference for: " + " ".join(missing) + " (library_pages.py record NAME)")
        return 1
    with tempfile.TemporaryDirectory() as out:
        build_pages(out, names, catch_errors)

        def one(name):
            dump, error, trouble = ombrix_run(cli, os.path.join(out, name + ".html"))
            with open(os.path.join(EXPECTED, name + ".html")) as f:
                want = f.read()
            diff = trouble or (first_difference(dump, want) if dump != want else None)
            return name, diff, error

        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            results = list(pool.map(one, names))
    listed = read_list(EQUAL_LIST)
    equal, lost, gained = 0, [], []
    for name, diff, error in results:
        if diff is None:
            equal += 1
            print("%s: equal" % name)
            if name not in listed:
                gained.append(name)
            continue
        print("%s: differs: %s" % (name, diff))
        if error:
            print("    first error: %s" % error[:300])
        if name in listed:
            lost.append(name)
    print("%d of %d pages equal" % (equal, len(results)))
    for name in gained:
        print("note: %s is now equal: add it to %s" % (name, os.path.relpath(EQUAL_LIST, HERE)))
    for name in lost:
        print("FAIL %s is listed as equal and no longer is" % name)
    return 1 if fail_on_loss and lost else 0


def record(names):
    names = page_names(names)
    with tempfile.TemporaryDirectory() as out:
        build_pages(out, names)

        def one(name):
            dom, errors = chromium_dom(os.path.join(out, name + ".html"))
            with open(os.path.join(EXPECTED, name + ".html"), "w") as f:
                f.write(dom)
            return name, errors

        # A page meant to run clean in chromium says so when it does not.
        clean = True
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            for name, errors in pool.map(one, names):
                print("recorded " + name)
                for e in errors:
                    print("    chromium console: " + e[:300])
                    clean = clean and not re.search(r"Uncaught|exception", e)
    return 0 if clean else 1


def main(argv):
    if len(argv) >= 1 and argv[0] == "record":
        return record(argv[1:])
    if len(argv) >= 2 and argv[0] == "check":
        return compare(argv[1], argv[2:], True)
    if len(argv) >= 2 and argv[0] == "report":
        catch_errors = argv[1] == "--catch-errors"
        rest = argv[2:] if catch_errors else argv[1:]
        if rest:
            return compare(rest[0], rest[1:], False, catch_errors)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
