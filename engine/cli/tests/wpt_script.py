#!/usr/bin/env python3
"""Runs web-platform testharness tests that need no document through
`ombrix-cli js`, with the suite's own resources/testharness.js, and prints
one line per subtest: "PASS|FAIL|TIMEOUT|NOTRUN ENTRY :: NAME".

An ENTRY is a test path under the WPT root (a .worker.js file has its
importScripts lines replaced by the files they name; an .any.js file has
its "// META: script=" files put first) or several support files joined by
"+", after which run_test() is called. Paths starting with "/" are from the
WPT root, others from the including file's folder."""
import argparse
import os
import re
import subprocess
import sys

IMPORT = re.compile(r'^\s*importScripts\("([^"]+)"\);?\s*$')
META = re.compile(r'^//\s*META:\s*script=(\S+)\s*$')

REPORT = r'''
add_completion_callback(function (tests, status) {
  var names = ["PASS", "FAIL", "TIMEOUT", "NOTRUN"];
  tests.forEach(function (t) { print("@@" + names[t.status] + " " + t.name); });
  print("@@HARNESS " + status.status);
});
'''


def resolve(root, base_dir, ref):
    return os.path.join(root, ref.lstrip('/')) if ref.startswith('/') else os.path.join(base_dir, ref)


def expand(root, path):
    text = open(path, encoding='utf-8').read()
    base_dir = os.path.dirname(path)
    out = []
    if path.endswith('.any.js'):
        out.append(harness(root))
        for line in text.splitlines():
            m = META.match(line)
            if m:
                out.append(expand(root, resolve(root, base_dir, m.group(1))))
        out.append(text)
        return '\n'.join(out)
    for line in text.splitlines():
        m = IMPORT.match(line)
        if not m:
            out.append(line)
        elif m.group(1) == '/resources/testharness.js':
            out.append(harness(root))
        else:
            out.append(expand(root, resolve(root, base_dir, m.group(1))))
    return '\n'.join(out)


def harness(root):
    # The harness picks its shell environment only where the global has no
    # "self"; the tests read self, so it is made once the harness is loaded.
    return (open(os.path.join(root, 'resources/testharness.js'), encoding='utf-8').read()
            + '\nglobalThis.self = globalThis;\n' + REPORT)


def script_of(root, entry):
    parts = entry.split('+')
    if len(parts) == 1:
        return expand(root, os.path.join(root, entry))
    return harness(root) + '\n'.join(expand(root, os.path.join(root, p)) for p in parts) + '\nrun_test();\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--wpt', required=True)
    ap.add_argument('entries', nargs='+')
    args = ap.parse_args()
    status = 0
    for entry in args.entries:
        run = subprocess.run([args.cli, 'js', '-'], input=script_of(args.wpt, entry), capture_output=True, text=True,
                             timeout=600)
        lines = [l[2:] for l in run.stdout.splitlines() if l.startswith('@@')]
        if not lines or not lines[-1].startswith('HARNESS'):
            print(f'ERROR {entry} :: the harness did not finish: {run.stderr.strip()[:300]}')
            status = 1
            continue
        for line in lines[:-1]:
            verdict, _, name = line.partition(' ')
            print(f'{verdict} {entry} :: {name}')
    return status


if __name__ == '__main__':
    sys.exit(main())
