#!/usr/bin/env python3
"""Writes the DevTools-protocol server's method tables and its protocol
descriptor (the /json/protocol body) from methods.tsv."""
import json
import sys

ACTIONS = ["none", "network", "attach", "auto_attach", "discover", "runtime_enable", "isolated_world", "navigate",
           "create_target", "history", "history_go", "reload"]


def cxx_string(text):
    return "std::string_view(" + json.dumps(text) + ", " + str(len(text.encode())) + ")"


def main():
    rows = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, method, action, result = line.split("\t")
            if kind == "exact" and action not in ACTIONS:
                raise SystemExit("unknown action " + action)
            if result != "-":
                json.loads(result)
            rows.append((kind, method, action, result))

    domains = {}
    for kind, method, _, _ in rows:
        if kind == "prefix":
            continue
        domain, name = method.split(".", 1)
        entry = domains.setdefault(domain, {"domain": domain, "commands": [], "events": []})
        entry["events" if kind == "event" else "commands"].append({"name": name})
    # Each prefix rule stands for the methods of its domain it covers; it is
    # listed under its domain as the rule text so a client sees the domain.
    for kind, method, _, _ in rows:
        if kind != "prefix":
            continue
        domain = method.split(".", 1)[0]
        domains.setdefault(domain, {"domain": domain, "commands": [], "events": []})
    descriptor = json.dumps({"version": {"major": "1", "minor": "3"}, "domains": list(domains.values())},
                            separators=(",", ":"))

    out = ['// Generated from methods.tsv by cdp_tables.py; do not edit.', '#include "cdp_tables.h"', '',
           'namespace cdp_ws {', '']
    out.append('const ExactEntry kExactTable[] = {')
    for kind, method, action, result in rows:
        if kind == "exact":
            res = cxx_string("" if result == "-" else result)
            out.append('    {%s, %s, ExactAction::%s},' % (cxx_string(method), res,
                                                           "".join(p.title() for p in action.split("_"))))
    out.append('};')
    out.append('const size_t kExactTableSize = sizeof(kExactTable) / sizeof(kExactTable[0]);')
    out.append('const std::string_view kPrefixTable[] = {')
    for kind, method, _, _ in rows:
        if kind == "prefix":
            out.append('    %s,' % cxx_string(method))
    out.append('};')
    out.append('const size_t kPrefixTableSize = sizeof(kPrefixTable) / sizeof(kPrefixTable[0]);')
    out.append('const TargetEntry kTargetTable[] = {')
    for kind, method, _, result in rows:
        if kind == "target":
            out.append('    {%s, %s},' % (cxx_string(method), cxx_string(result)))
    out.append('};')
    out.append('const size_t kTargetTableSize = sizeof(kTargetTable) / sizeof(kTargetTable[0]);')
    out.append('const std::string_view kEngineMethods[] = {')
    for kind, method, _, _ in rows:
        if kind == "engine":
            out.append('    %s,' % cxx_string(method))
    out.append('};')
    out.append('const size_t kEngineMethodsSize = sizeof(kEngineMethods) / sizeof(kEngineMethods[0]);')
    out.append('const std::string_view kForwardMethods[] = {')
    for kind, method, _, _ in rows:
        if kind == "forward":
            out.append('    %s,' % cxx_string(method))
    out.append('};')
    out.append('const size_t kForwardMethodsSize = sizeof(kForwardMethods) / sizeof(kForwardMethods[0]);')
    out.append('const std::string_view kProtocolDescriptor = %s;' % cxx_string(descriptor))
    out += ['', '}  // namespace cdp_ws', '']
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
