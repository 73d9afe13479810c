# Writes one random program of small numeric functions (recursive and not,
# with and without free variables, methods reading this, Math calls) for the
# seed given: loops call them inline, loops the loop tier leaves alone call
# them hot, a free variable and a function's own name are rebound between the
# calls, and one console line reports the results.
import random
import sys
R = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
OPS = ["+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "===", "!==", "&", "|", "^", "<<", ">>", ">>>", "**"]
def num(): return R.choice(["0", "1", "2", "3", "7", "-1", "0.5", "1e3", "-0", "2147483647", "4294967296"] * 3 + ["NaN"])
def atom(params, free, d):
    c = R.randrange(12)
    if c < 3 or c > 8: return R.choice(params)
    if c < 5: return num()
    if c == 5 and free: return R.choice(free)
    if c == 6: return "Math.%s(%s)" % (R.choice(["abs", "floor", "sqrt", "max", "min", "round"]), R.choice(params))
    if c == 7: return R.choice(["true", "false", "undefined"])
    return "(%s)" % expr(params, free, d + 1)
def expr(params, free, d=0):
    if d > 2: return atom(params, free, d)
    c = R.randrange(6)
    if c < 3: return "%s %s %s" % (atom(params, free, d), R.choice(OPS), atom(params, free, d))
    if c == 3: return "%s ? %s : %s" % (atom(params, free, d), atom(params, free, d), atom(params, free, d))
    if c == 4: return R.choice(["-", "!", "~"]) + atom(params, free, d)
    return atom(params, free, d)
def function(name):
    params = ["a", "b"][: R.randrange(1, 3)]
    free = ["k", "m"] if R.random() < 0.5 else []
    body = []
    if R.random() < 0.5: body.append("var t = %s;" % expr(params, free)); params = params + ["t"]
    if R.random() < 0.4: body.append("if (%s) { return %s; }" % (expr(params, free), expr(params, free)))
    if R.random() < 0.4:
        body.append("return %s > 0 ? %s(%s - 1%s) %s 1 : %s;" % (params[0], name, params[0],
                    ", " + expr(params, free) if params[1:2] == ["b"] else "", R.choice(["+", "-", "*"]), expr(params, free)))
    else:
        body.append("return %s;" % expr(params, free))
    return "function %s(%s) { %s }" % (name, ", ".join(p for p in params if p != "t"), " ".join(body))
names = ["f%d" % i for i in range(R.randrange(2, 6))]
prog = ["var k = %s, m = %s, out = [];" % (num(), num())]
prog += [function(n) for n in names]
prog.append("var obj = {w: %s, get(x) { return this.w * x + k; }};" % num())
for n in names:
    arg = R.choice(["i % 9", "i - 20", "i / 3", "-i"])
    if R.random() < 0.5:
        prog.append("for (var i = 0; i < 60; i++) { out.push(%s(%s, i)); }" % (n, arg))
    else:
        prog.append("var s = 0; for (var i = 0; i < 60; i++) { s = s + %s(%s, i) + obj.get(i); } out.push(s);" % (n, arg))
    prog.append("for (var i = 0; i < 60; i++) { out.push(%s(%s, 2)); try {} finally {} }" % (n, arg))
    if R.random() < 0.3: prog.append("k = %s;" % R.choice(["'str'", "m + 1", "undefined", "-k"]))
victim = R.choice(names)
prog.append("var saved = %s; %s = function (a) { return 'rebound'; };" % (victim, victim))
prog.append("for (var i = 0; i < 60; i++) { out.push(saved(i %% 5, 1)); try {} finally {} } %s = saved;" % victim)
prog.append("out.push(%s(4, 4));" % victim)
prog.append("console.log(out.length, out.join());")
print("\n".join(prog))
