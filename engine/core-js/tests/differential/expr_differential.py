#!/usr/bin/env python3
"""Differential check of the interpreter's expressions against node --jitless.

Generates expression programs from a seed (numbers, strings, booleans, null,
undefined and small BigInts under arithmetic, comparison, bitwise, equality,
logical, conditional and typeof operators), runs each through
`ombrix-cli js --print-completion` and `node --jitless -p`, and compares the
outputs line by line. A thrown error shows as "!" and its name. Number texts
are compared by value: the engine writes every number positionally, where
node switches to exponent form.

  expr_differential.py --cli build/bin/ombrix-cli --seeds 1-4 [--count 80]
  expr_differential.py --print --seed 7      # only write the program
"""
import argparse
import random
import shutil
import subprocess
import sys

NUMBERS = ["0", "1", "-1", "2", "3", "7", "-5", "0.5", "-0", "0.1", "3.5", "255", "NaN", "Infinity",
           "-Infinity", "2147483648", "4294967296", "1e21", "-1e-7", "123.456"]
STRINGS = ['""', '"0"', '"1"', '"12"', '"-3"', '"abc"', '"a"', '"b"', '"true"', '" 7 "']
BIGINTS = ["0n", "1n", "-1n", "2n", "7n", "-5n", "20n"]
SMALL_NUMBERS = ["0", "1", "2", "3", "-1", "31", "32"]
SMALL_BIGINTS = ["0n", "1n", "2n", "3n", "-1n"]
OTHERS = [("true", "bool"), ("false", "bool"), ("null", "nullish"), ("undefined", "nullish")]

ARITH = ["+", "-", "*", "/", "%"]
BITWISE = ["&", "|", "^"]
SHIFTS = ["<<", ">>", ">>>"]
RELATIONAL = ["<", ">", "<=", ">="]
EQUALITY = ["==", "!=", "===", "!=="]
LOGICAL = ["&&", "||", "??"]
UNARY = ["-", "+", "!", "~", "typeof ", "void "]


class Gen:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def atom(self):
        r = self.rng.random()
        if r < 0.35:
            return self.rng.choice(NUMBERS), {"num"}
        if r < 0.6:
            return self.rng.choice(STRINGS), {"str"}
        if r < 0.8:
            return self.rng.choice(BIGINTS), {"bigint"}
        text, kind = self.rng.choice(OTHERS)
        return text, {kind}

    def small_operand(self):
        if self.rng.random() < 0.5:
            return self.rng.choice(SMALL_NUMBERS), {"num"}
        return self.rng.choice(SMALL_BIGINTS), {"bigint"}

    def expr(self, depth):
        if depth == 0 or self.rng.random() < 0.25:
            return self.atom()
        r = self.rng.random()
        if r < 0.15:
            op = self.rng.choice(UNARY)
            text, kinds = self.expr(depth - 1)
            if op == "typeof ":
                return f"(typeof ({text}))", {"str"}
            if op == "void ":
                return f"(void ({text}))", {"nullish"}
            if op == "!":
                return f"(!({text}))", {"bool"}
            result = {"bigint"} & kinds if op in ("-", "~") else set()
            return f"({op}({text}))", result | {"num"}
        if r < 0.2:
            # Powers and shifts take a small right operand, so BigInts stay in 64 bits.
            op = self.rng.choice(["**"] + SHIFTS)
            left, lk = self.expr(depth - 1)
            right, rk = self.small_operand()
            return f"(({left}) {op} ({right}))", ({"bigint"} & lk & rk) | {"num"}
        if r < 0.75:
            op = self.rng.choice(ARITH + BITWISE + RELATIONAL + EQUALITY)
            left, lk = self.expr(depth - 1)
            right, rk = self.expr(depth - 1)
            if op in RELATIONAL or op in ("==", "!="):
                # A string that is not an integer compares with a BigInt by
                # StringToBigInt, which the engine does not model: keep them apart.
                if ("bigint" in lk and "str" in rk) or ("str" in lk and "bigint" in rk):
                    op = self.rng.choice(["===", "!=="])
            if op in RELATIONAL or op in EQUALITY:
                return f"(({left}) {op} ({right}))", {"bool"}
            if op == "+":
                kinds = ({"str"} if ("str" in lk or "str" in rk) else set()) | ({"bigint"} & lk & rk) | {"num"}
                return f"(({left}) + ({right}))", kinds
            return f"(({left}) {op} ({right}))", ({"bigint"} & lk & rk) | {"num"}
        if r < 0.9:
            op = self.rng.choice(LOGICAL)
            left, lk = self.expr(depth - 1)
            right, rk = self.expr(depth - 1)
            return f"(({left}) {op} ({right}))", lk | rk
        test, _ = self.expr(depth - 1)
        cons, ck = self.expr(depth - 1)
        alt, ak = self.expr(depth - 1)
        return f"(({test}) ? ({cons}) : ({alt}))", ck | ak


def program(seed, count):
    g = Gen(seed)
    exprs = [g.expr(3)[0] for _ in range(count)]
    body = ",\n".join(f"  t(() => {e})" for e in exprs)
    src = ('function t(f) { try { return String(f()); } catch (e) { return "!" + e.name; } }\n'
           f"[\n{body}\n].join(\"\\n\")\n")
    return src, exprs


def same_line(a, b):
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def run_seed(cli, node, seed, count):
    src, exprs = program(seed, count)
    ours = subprocess.run([cli, "js", "--print-completion", "-e", src], capture_output=True, text=True)
    theirs = subprocess.run([node, "--jitless", "-p", src], capture_output=True, text=True)
    if ours.returncode != 0 or theirs.returncode != 0:
        print(f"seed {seed}: run failed\nours: {ours.stderr}\nnode: {theirs.stderr}")
        return 1
    a = ours.stdout.rstrip("\n").split("\n")
    b = theirs.stdout.rstrip("\n").split("\n")
    if len(a) != len(b):
        print(f"seed {seed}: {len(a)} lines against node's {len(b)}")
        return 1
    fails = 0
    for e, x, y in zip(exprs, a, b):
        if not same_line(x, y):
            print(f"seed {seed}: {e}\n  ours: {x}\n  node: {y}")
            fails += 1
    return fails


def seed_range(text):
    if "-" in text:
        lo, hi = text.split("-")
        return range(int(lo), int(hi) + 1)
    return [int(text)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli")
    ap.add_argument("--node", default=shutil.which("node"))
    ap.add_argument("--seeds", default="1-4")
    ap.add_argument("--seed", type=int)
    ap.add_argument("--count", type=int, default=80)
    ap.add_argument("--print", action="store_true")
    args = ap.parse_args()
    if args.print:
        sys.stdout.write(program(args.seed or 1, args.count)[0])
        return 0
    if not args.node:
        print("skipped: node is not installed")
        return 0
    seeds = [args.seed] if args.seed is not None else seed_range(args.seeds)
    fails = sum(run_seed(args.cli, args.node, s, args.count) for s in seeds)
    print(f"{len(seeds) * args.count} expressions, {fails} differ")
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
