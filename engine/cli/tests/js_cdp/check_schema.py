#!/usr/bin/env python3
"""Checks the DevTools protocol prelude against the protocol's own schema (npm
devtools-protocol): every method the prelude answers is a protocol method
(or one of the engine's own, listed below), and every reply and event of the
recorded sessions has the fields the schema requires, of the types it names.
check_schema.py PROTOCOL_JSON_DIR PRELUDE.js SESSION_DIR"""
import json
import os
import re
import sys

# Methods of the engine's own: the second phase of awaitPromise, and the
# polled pause state.
OWN_METHODS = {"Ombrix.takeAwait", "Debugger.getPausedState"}
OWN_EVENTS = set()

failures = []


def load_schema(folder):
    domains = {}
    for name in ("js_protocol.json", "browser_protocol.json"):
        with open(os.path.join(folder, name)) as f:
            for d in json.load(f)["domains"]:
                domains[d["domain"]] = d
    types, commands, events = {}, {}, {}
    for dname, d in domains.items():
        for t in d.get("types", []):
            types[dname + "." + t["id"]] = t
        for c in d.get("commands", []):
            commands[dname + "." + c["name"]] = (dname, c)
        for e in d.get("events", []):
            events[dname + "." + e["name"]] = (dname, e)
    return types, commands, events


def check_value(where, value, type_def, domain, types, depth=0):
    if depth > 40:
        return
    if "$ref" in type_def:
        ref = type_def["$ref"]
        full = ref if "." in ref else domain + "." + ref
        t = types.get(full)
        if t is None:
            failures.append("%s: unknown type %s" % (where, full))
            return
        check_value(where, value, t, full.split(".")[0], types, depth + 1)
        return
    kind = type_def.get("type")
    ok = {
        "string": lambda v: isinstance(v, str),
        "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
        "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
        "boolean": lambda v: isinstance(v, bool),
        "object": lambda v: isinstance(v, dict),
        "array": lambda v: isinstance(v, list),
        "any": lambda v: True,
    }.get(kind, lambda v: True)
    if not ok(value):
        failures.append("%s: %r is not of type %s" % (where, value, kind))
        return
    if kind == "string" and "enum" in type_def and value not in type_def["enum"]:
        failures.append("%s: %r is not one of %s" % (where, value, type_def["enum"]))
    if kind == "array" and "items" in type_def:
        for i, item in enumerate(value):
            check_value("%s[%d]" % (where, i), item, type_def["items"], domain, types, depth + 1)
    if kind == "object" and "properties" in type_def:
        check_fields(where, value, type_def["properties"], domain, types, depth + 1)


def check_fields(where, obj, fields, domain, types, depth=0):
    for field in fields:
        name = field["name"]
        if name not in obj:
            if not field.get("optional"):
                failures.append("%s: missing %s" % (where, name))
            continue
        check_value(where + "." + name, obj[name], field, domain, types, depth)


def main():
    schema_dir, prelude, sessions = sys.argv[1:4]
    types, commands, events = load_schema(schema_dir)
    with open(prelude) as f:
        methods = re.findall(r'\bon\("([A-Za-z]+\.[A-Za-z]+)"', f.read())
    if not methods:
        failures.append("no methods found in the prelude")
    for m in methods:
        if m not in commands and m not in OWN_METHODS:
            failures.append("prelude method %s is not in the protocol" % m)
    checked = 0
    for name in sorted(os.listdir(sessions)):
        if not name.endswith(".in"):
            continue
        out = os.path.join(sessions, name[:-3] + ".out")
        if not os.path.exists(out):
            continue
        sent = {}
        with open(os.path.join(sessions, name)) as f:
            for line in f:
                try:
                    req = json.loads(line)
                except ValueError:
                    continue
                if isinstance(req, dict) and isinstance(req.get("method"), str):
                    sent[json.dumps(req.get("id"))] = req["method"]
        with open(out) as f:
            for n, line in enumerate(f, 1):
                msg = json.loads(line)
                where = "%s:%d" % (name[:-3] + ".out", n)
                if "method" in msg:
                    ev = events.get(msg["method"])
                    if ev is None:
                        if msg["method"] not in OWN_EVENTS:
                            failures.append("%s: event %s is not in the protocol" % (where, msg["method"]))
                        continue
                    check_fields(where, msg.get("params", {}), ev[1].get("parameters", []), ev[0], types)
                    checked += 1
                    continue
                if "result" not in msg:
                    continue
                method = sent.get(json.dumps(msg.get("id")))
                if method is None or method not in commands:
                    continue
                # The engine's own second phase of awaitPromise.
                if "cdpAwaitId" in msg["result"]:
                    continue
                domain, command = commands[method]
                check_fields(where + " " + method, msg["result"], command.get("returns", []), domain, types)
                checked += 1
    if checked == 0:
        failures.append("no reply was checked")
    for f in failures:
        print("FAIL " + f)
    if failures:
        sys.exit(1)
    print("%d methods and %d replies and events checked" % (len(methods), checked))


if __name__ == "__main__":
    main()
