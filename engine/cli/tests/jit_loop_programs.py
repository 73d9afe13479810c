# Writes one random loop program (numbers, strings, arrays, objects, pushes,
# property writes, branches, continue, nested loops, a frozen object and
# late hand-backs) for the seed given, ending with one console line of its state.
import random
import sys
R = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
VARS = ["a", "b", "c", "s"]
def num(): return R.choice(["0", "1", "2", "3", "7", "-1", "0.5", "1e3", "NaN", "-0", "2147483647", "4294967296"])
def atom(d):
    c = R.randrange(12)
    if c < 3: return R.choice(VARS)
    if c < 5: return num()
    if c == 5: return R.choice(["'x'", "'ab'", "''", "'7'"])
    if c == 6: return "arr[%s]" % R.choice(["i", "j", "0", "i % 5", "arr.length - 1"])
    if c == 7: return "o.%s" % R.choice(["p", "q", "r"])
    if c == 8: return "arr.length"
    if c == 9: return "str.charCodeAt(%s)" % R.choice(["i", "j", "-1", "i % 3"])
    if c == 10: return R.choice(["true", "false", "undefined", "i", "j"])
    return "(%s)" % expr(d + 1)
def expr(d=0):
    if d > 3: return atom(d)
    c = R.randrange(10)
    if c < 4: return "%s %s %s" % (atom(d), R.choice(["+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "===", "!==", "&", "|", "^", "<<", ">>", ">>>", "**"]), atom(d))
    if c == 4: return "%s ? %s : %s" % (atom(d), atom(d), atom(d))
    if c == 5: return R.choice(["-", "!", "~", "typeof ", "+"]) + atom(d)
    if c == 6: return "%s %s %s" % (atom(d), R.choice(["&&", "||"]), atom(d))
    if c == 7: return "%s++" % R.choice(VARS)
    return atom(d)
def stmt(depth, loopvar):
    c = R.randrange(16)
    if c < 4: return "%s %s %s;" % (R.choice(VARS), R.choice(["=", "+=", "-=", "*=", "|=", "^="]), expr())
    if c == 4: return "arr[%s] = %s;" % (R.choice(["i", "j", "i % 7", "arr.length", "0"]), expr())
    if c == 5: return "arr.push(%s);" % expr()
    if c == 6: return "o.%s = %s;" % (R.choice(["p", "q", "r", "t"]), expr())
    if c == 7: return "o['%s'] %s %s;" % (R.choice(["p", "q"]), R.choice(["=", "+="]), expr())
    if c == 8 and depth < 2: return loop(depth + 1)
    if c == 9: return "if (%s) { %s } else { %s }" % (expr(), stmt(depth, loopvar), stmt(depth, loopvar))
    if c == 10: return "if (%s) continue;" % expr() if loopvar else ";"
    if c == 11: return "{ let t = %s; s = t + s; }" % expr()
    if c == 12: return "pts.push({x: %s, y: %s});" % (atom(0), atom(0))
    if c == 13: return "fr.v = %s;" % atom(0)
    if c == 14: return "if (i == %d) s = -str;" % R.randrange(60)
    return "str += %s;" % R.choice(["'a'", "i", "''"]) if R.random() < 0.3 else "c = %s;" % expr()
def loop(depth):
    v = "i" if depth == 0 else "j"
    n = R.choice([3, 10, 33, 40, 64])
    body = " ".join(stmt(depth, v) for _ in range(R.randrange(1, 5)))
    kind = R.randrange(3)
    if kind == 0: return "for (var %s = 0; %s < %d; %s++) { %s }" % (v, v, n, v, body)
    if kind == 1: return "for (let %s = 0; %s < %d; %s += 1) { %s }" % (v, v, n, v, body)
    return "var %s = 0; while (%s < %d) { %s++; %s }" % (v, v, n, v, body)
prog = ["var a = 1, b = 2, c = 0, s = 0, i = 0, j = 0, arr = [1, 2, 3], o = {p: 1, q: 2}, pts = [], str = 'h\\u00e9llo';",
        "var fr = Object.freeze({v: 1});"]
for _ in range(R.randrange(1, 4)): prog.append(loop(0))
prog.append("console.log(a, b, c, s, i, j, arr.length, arr.slice(0, 12).join(), o.p, o.q, o.r, o.t, Object.keys(o).join(), pts.length, pts.length > 1 ? pts[1].x + ':' + pts[1].y : '-', fr.v, str.length);")
print("\n".join(prog))
