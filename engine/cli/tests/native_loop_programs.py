# Writes one random program of numeric and array loops for the seed given:
# plain arrays, every typed-array kind, strings read with charCodeAt, object
# properties and Math calls, with the odd index past the end, NaN store or
# string element that sends a loop back to the other tiers; it ends with one
# console line of its state.
import random
import sys
R = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
KINDS = ["Uint8Array", "Int8Array", "Uint8ClampedArray", "Uint16Array", "Int16Array", "Uint32Array", "Int32Array",
         "Float32Array", "Float64Array"]
def num():
    return R.choice(["0", "1", "2", "3", "7", "-1", "0.5", "-2.5", "1e3", "255", "256", "-129", "65535", "2147483647",
                     "4294967295", "3e9", "-0", "(0/0)"])
def atom(v, d):
    c = R.randrange(10)
    if c < 3: return R.choice(["s", "t", v, v])
    if c < 5: return num()
    if c == 5: return "ta[%s %% ta.length]" % v
    if c == 6: return "a[%s %% a.length]" % v
    if c == 7: return "str.charCodeAt(%s)" % R.choice([v, v + " - 1", v + " % 5", "-1"])
    if c == 8: return "o.%s" % R.choice(["p", "q"])
    return "(%s)" % expr(v, d + 1)
def expr(v, d=0):
    if d > 2: return atom(v, d)
    c = R.randrange(9)
    if c < 4:
        return "%s %s %s" % (atom(v, d), R.choice(["+", "-", "*", "/", "%", "|", "&", "^", "<<", ">>", ">>>"]), atom(v, d))
    if c == 4: return "Math.%s(%s)" % (R.choice(["floor", "ceil", "abs", "sqrt", "trunc", "round", "sin", "sign"]), atom(v, d))
    if c == 5: return "Math.%s(%s, %s)" % (R.choice(["max", "min", "pow", "atan2", "imul"]), atom(v, d), atom(v, d))
    if c == 6: return "(%s %s %s ? %s : %s)" % (atom(v, d), R.choice(["<", ">", "<=", ">=", "==", "!="]), atom(v, d),
                                              atom(v, d), atom(v, d))
    if c == 7: return R.choice(["-", "~", "!"]) + atom(v, d)
    return atom(v, d)
def body(v, depth):
    c = R.randrange(9)
    if c < 3: return "s %s %s;" % (R.choice(["+=", "-=", "=", "^="]), expr(v))
    if c == 3: return "t = %s;" % expr(v)
    if c == 4: return "ta[%s] = %s;" % (R.choice([v, v + " % ta.length", "ta.length - 1 - " + v]), expr(v))
    if c == 5: return "a[%s] = %s;" % (R.choice([v + " % a.length", "0", v]), expr(v))
    if c == 6: return "o.%s = %s;" % (R.choice(["p", "q", "r"]), expr(v))
    if c == 7 and depth == 0:
        return "for (var j = 0; j < %d; j++) { s += %s; }" % (R.choice([2, 5, 9]), expr("j"))
    return "if (%s %s %s) { t += 1; } else { s = s + 0.5; }" % (atom(v, 0), R.choice(["<", ">", "=="]), atom(v, 0))
def loop():
    v = "i"
    n = R.choice([0, 1, 7, 40, 100, 300])
    stmts = [body(v, 0) for _ in range(R.randrange(1, 4))]
    if any(x.startswith("o.") for x in stmts) and any(x.startswith(("ta[", "a[")) for x in stmts):
        stmts = [x for x in stmts if not x.startswith("o.")] or ["s += 1;"]
    bound = R.choice([str(n), "ta.length", "a.length", "str.length + %d" % R.randrange(3)])
    kind = R.randrange(3)
    if kind == 0: return "for (var i = 0; i < %s; i++) { %s }" % (bound, " ".join(stmts))
    if kind == 1: return "for (let i = 0; i < %s; i += 1) { %s }" % (bound, " ".join(stmts))
    return "var i = 0; while (i < %s) { %s i++; }" % (bound, " ".join(stmts))
kind = R.choice(KINDS)
size = R.choice([1, 5, 64, 200])
elements = ", ".join(R.choice(["1", "2", "3.5", "-4", "0"]) for _ in range(R.randrange(1, 9)))
if R.random() < 0.1: elements += ", 'x'"
prog = ["var s = 0, t = 0, a = [%s], ta = new %s(%d), str = %s, o = {p: 1, q: 2};" %
        (elements, kind, size, R.choice(["'h\\u00e9llo'", "'abc'", "''", "'\\u{1F600}x'"]))]
for _ in range(R.randrange(1, 5)): prog.append(loop())
prog.append("var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];")
prog.append("console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());")
print("\n".join(prog))
