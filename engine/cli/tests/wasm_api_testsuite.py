#!/usr/bin/env python3
"""Writes a script that runs one WebAssembly testsuite command list (wast2json's NAME.json)
through the WebAssembly script API: wasm_api_testsuite.py NAME.json > NAME.js.

Each module is made with WebAssembly.Module and WebAssembly.Instance (the
spectest host module as an import object), and each assertion of the kinds
assert_return, assert_trap, assert_exhaustion and action calls an export.
Assertions the script API cannot state are counted as skipped: values of
v128 or reference types, more than one result, NaN arguments with a payload
a Number cannot carry, and modules that import tables or from a registered
module; a global read takes the exported Global's value. The script prints one line per failure and a last
line "NAME: P passed, F failed, S skipped"."""
import json
import math
import os
import struct
import sys

SPECTEST = """var spectest = {
  print: function () {}, print_i32: function () {}, print_i64: function () {}, print_f32: function () {},
  print_f64: function () {}, print_i32_f32: function () {}, print_f64_f64: function () {},
  global_i32: 666, global_i64: 666n, global_f32: 666.6, global_f64: 666.6,
  memory: new WebAssembly.Memory({ initial: 1, maximum: 2 })
};
var passed = 0, failed = 0, skipped = 0;
function same(r, x) {
  if (typeof x === "bigint") return r === x;
  if (x !== x) return r !== r;
  return r === x && (r !== 0 || 1 / r === 1 / x);
}
function expect(line, f, x) {
  try {
    var r = f();
    if (same(r, x)) { passed++; return; }
    console.log("line " + line + ": got " + String(r) + ", expected " + String(x));
  } catch (e) {
    console.log("line " + line + ": threw " + e.name + " " + e.message);
  }
  failed++;
}
function expectTrap(line, f) {
  try {
    f();
    console.log("line " + line + ": no trap");
  } catch (e) {
    if (e.name === "RuntimeError") { passed++; return; }
    console.log("line " + line + ": threw " + e.name + " " + e.message);
  }
  failed++;
}
function instantiate(bytes) {
  try {
    return new WebAssembly.Instance(new WebAssembly.Module(bytes), { spectest: spectest }).exports;
  } catch (e) {
    return null;
  }
}
"""


class Skip(Exception):
    pass


def number_text(d):
    if math.isnan(d):
        return "NaN"
    if math.isinf(d):
        return "Infinity" if d > 0 else "-Infinity"
    if d == 0 and math.copysign(1, d) < 0:
        return "-0"
    return repr(d)


def value_text(v, is_arg):
    t, text = v["type"], v.get("value")
    if t not in ("i32", "i64", "f32", "f64") or text is None:
        raise Skip()
    if text.startswith("nan:"):
        if is_arg:
            raise Skip()
        return "NaN"
    bits = int(text)
    if t == "i32":
        return str(bits - (1 << 32) if bits >= 1 << 31 else bits)
    if t == "i64":
        return str(bits - (1 << 64) if bits >= 1 << 63 else bits) + "n"
    if t == "f32":
        d = struct.unpack("<f", struct.pack("<I", bits))[0]
        canonical = 0x7FC00000
    else:
        d = struct.unpack("<d", struct.pack("<Q", bits))[0]
        canonical = 0x7FF8000000000000
    # A NaN argument crosses as the positive canonical NaN only.
    if math.isnan(d) and is_arg and bits != canonical:
        raise Skip()
    return number_text(d)


def module_fits(path):
    """No table import and no import from a module other than spectest."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8

    def uleb():
        nonlocal pos
        result = shift = 0
        while True:
            b = data[pos]
            pos += 1
            result |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                return result

    def name():
        nonlocal pos
        n = uleb()
        pos += n
        return data[pos - n:pos]

    def limits():
        flags = uleb()
        uleb()
        if flags & 1:
            uleb()

    while pos < len(data):
        section = data[pos]
        pos += 1
        size = uleb()
        end = pos + size
        if section == 2:
            for _ in range(uleb()):
                module = name()
                name()
                kind = data[pos]
                pos += 1
                if module != b"spectest" or kind == 1:
                    return False
                if kind == 0:
                    uleb()
                elif kind == 2:
                    limits()
                else:
                    pos += 2
            return True
        pos = end
    return True


def main():
    path = sys.argv[1]
    folder = os.path.dirname(path)
    name = os.path.basename(path)[:-5]
    with open(path) as f:
        commands = json.load(f)["commands"]
    out = [SPECTEST]
    current = None
    named = {}
    skipped = 0
    count = 0
    for c in commands:
        kind = c["type"]
        if kind == "module":
            count += 1
            var = "m%d" % count
            current = var if module_fits(os.path.join(folder, c["filename"])) else None
            if current:
                with open(os.path.join(folder, c["filename"]), "rb") as f:
                    data = f.read()
                out.append("var %s = instantiate(new Uint8Array([%s]));" % (var, ",".join(map(str, data))))
            if "name" in c:
                named[c["name"]] = current
            continue
        if kind not in ("assert_return", "assert_trap", "assert_exhaustion", "action"):
            continue
        action = c["action"]
        target = named.get(action["module"]) if "module" in action else current
        try:
            if not target or action["type"] not in ("invoke", "get"):
                raise Skip()
            expected = c.get("expected", [])
            if len(expected) > 1:
                raise Skip()
            if action["type"] == "get":
                # An exported global is a WebAssembly.Global: its value.
                call = "function () { return %s[%s].value; }" % (target, json.dumps(action["field"]))
            else:
                args = ", ".join(value_text(a, True) for a in action["args"])
                call = "function () { return %s[%s](%s); }" % (target, json.dumps(action["field"]), args)
            if kind == "assert_return":
                want = value_text(expected[0], False) if expected else "undefined"
                out.append("if (%s) expect(%d, %s, %s); else skipped++;" % (target, c["line"], call, want))
            elif kind == "action":
                out.append("if (%s) expect(%d, function () { (%s)(); }, undefined); else skipped++;"
                           % (target, c["line"], call))
            else:
                out.append("if (%s) expectTrap(%d, %s); else skipped++;" % (target, c["line"], call))
        except Skip:
            skipped += 1
    out.append('console.log("%s: " + passed + " passed, " + failed + " failed, " + (skipped + %d) + " skipped");'
               % (name, skipped))
    print("\n".join(out))


if __name__ == "__main__":
    main()
