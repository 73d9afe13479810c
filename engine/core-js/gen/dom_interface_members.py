#!/usr/bin/env python3
"""Writes the members of the DOM's node interfaces as C++ tables, read from the
Web IDL of the DOM, HTML, CSSOM and the few other standards that add to the
same interfaces: each interface's parent, its attributes (read-only or not),
its operations with their lengths and its constants, mixins folded into the
interfaces that include them.

usage: dom_interface_members.py IDL_DIR OUT.cpp"""
import os
import re
import sys

# The files read, and the interfaces kept: EventTarget, Node and every
# interface that inherits from Node.
IDL_FILES = ["dom.idl", "html.idl", "cssom.idl", "cssom-view.idl", "selection-api.idl", "fullscreen.idl",
             "pointerevents.idl", "web-animations.idl", "pointerlock.idl", "DOM-Parsing.idl"]
ROOT = "Node"
# Mixins the platform leaves out of these interfaces.
LEFT_OUT_MIXINS = {"GeometryUtils"}
# Interfaces the IDL no longer names that the platform keeps.
EXTRA_INTERFACES = {"HTMLDocument": "Document"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def strip_ext_attrs(text):
    """Removes [..] extended-attribute lists, keeping what they say about a
    member as a set of names."""
    out, attrs, depth, current = [], set(), 0, []
    for c in text:
        if c == "[":
            depth += 1
            if depth == 1:
                current = []
                continue
        elif c == "]":
            depth -= 1
            if depth == 0:
                for part in "".join(current).split(","):
                    name = part.strip().split("=")[0].split("(")[0].strip()
                    if name:
                        attrs.add(name)
                continue
        if depth:
            current.append(c)
        else:
            out.append(c)
    return "".join(out), attrs


def split_top_level(text, separator):
    """The pieces of `text` between separators outside any brackets."""
    pieces, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        elif c == separator and depth == 0:
            pieces.append(text[start:i])
            start = i + 1
    pieces.append(text[start:])
    return pieces


def split_members(body):
    return [m.strip() for m in split_top_level(body, ";") if m.strip()]


def arguments_length(args):
    """The number of arguments before the first optional or variadic one."""
    args = args.strip()
    if not args:
        return 0
    parts = split_top_level(args, ",")
    n = 0
    for p in parts:
        p, _ = strip_ext_attrs(p)
        p = p.strip()
        if p.startswith("optional") or "..." in p:
            break
        n += 1
    return n


class Interface:
    def __init__(self, name):
        self.name = name
        self.parent = None
        self.members = []  # (name, kind, length) kind: "ro", "rw", "op"
        self.consts = []  # (name, value)
        self.constructible = None  # length when it has a constructor
        self.known = False


def parse(idl_dir):
    interfaces, mixins, includes = {}, {}, []
    for file in IDL_FILES:
        path = os.path.join(idl_dir, file)
        if not os.path.exists(path):
            continue
        text = strip_comments(open(path, encoding="utf-8").read())
        for m in re.finditer(r"(\w+)\s+includes\s+(\w+)\s*;", text):
            includes.append((m.group(1), m.group(2)))
        pattern = r"(?:\[[^\]]*\]\s*)?(partial\s+)?interface\s+(mixin\s+)?(\w+)\s*(?::\s*(\w+))?\s*\{"
        for m in re.finditer(pattern, text):
            name, mixin, parent = m.group(3), bool(m.group(2)), m.group(4)
            depth, i = 1, m.end()
            while depth and i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            body = text[m.end():i - 1]
            table = mixins if mixin else interfaces
            iface = table.setdefault(name, Interface(name))
            if not m.group(1):
                iface.known = True
                if parent:
                    iface.parent = parent
            read_members(iface, body)
    for name, parent in EXTRA_INTERFACES.items():
        iface = interfaces.setdefault(name, Interface(name))
        iface.known, iface.parent = True, parent
    for target, mixin in includes:
        if target in interfaces and mixin in mixins and mixin not in LEFT_OUT_MIXINS:
            iface = interfaces[target]
            for member in mixins[mixin].members:
                add_member(iface, *member)
            iface.consts.extend(mixins[mixin].consts)
    return interfaces


def add_member(iface, name, kind, length):
    for i, (other, other_kind, other_length) in enumerate(iface.members):
        if other == name:
            # Overloads: the shortest length answers.
            if kind == "op" and other_kind == "op":
                iface.members[i] = (name, kind, min(length, other_length))
            return
    iface.members.append((name, kind, length))


def read_members(iface, body):
    for raw in split_members(body):
        text, attrs = strip_ext_attrs(raw)
        text = " ".join(text.split())
        if "LegacyUnforgeable" in attrs:
            continue
        if text.startswith("static ") or text.startswith("iterable") or text.startswith("maplike") \
                or text.startswith("setlike") or text.startswith("async iterable"):
            continue
        m = re.match(r"constructor\s*\((.*)\)$", text)
        if m:
            # An [HTMLConstructor] constructs only a defined custom element.
            if "HTMLConstructor" not in attrs:
                iface.constructible = arguments_length(m.group(1))
            continue
        m = re.match(r"const\s+.+?\s+(\w+)\s*=\s*(\S+)$", text)
        if m:
            iface.consts.append((m.group(1), int(m.group(2), 0)))
            continue
        if text == "stringifier":
            add_member(iface, "toString", "op", 0)
            continue
        m = re.match(r"(?:stringifier\s+)?(?:inherit\s+)?(readonly\s+)?attribute\s+.+?\s+(\w+)$", text)
        if m:
            writable = not m.group(1) or "PutForwards" in attrs or "Replaceable" in attrs
            add_member(iface, m.group(2), "rw" if writable else "ro", 0)
            continue
        m = re.match(r"(?:(?:getter|setter|deleter)\s+)*.+?\s(\w+)\s*\((.*)\)$", text)
        if m:
            add_member(iface, m.group(1), "op", arguments_length(m.group(2)))


def node_interfaces(interfaces):
    def reaches_root(name, seen=0):
        iface = interfaces.get(name)
        if not iface or not iface.known or seen > 32:
            return False
        if name == ROOT:
            return True
        return iface.parent is not None and reaches_root(iface.parent, seen + 1)
    return sorted(name for name in interfaces if name == "EventTarget" or reaches_root(name))


def main():
    idl_dir, out = sys.argv[1], sys.argv[2]
    interfaces = parse(idl_dir)
    names = node_interfaces(interfaces)
    index = {name: i for i, name in enumerate(names)}
    member_rows, native_rows, const_rows, iface_rows = [], [], [], []
    kinds = {"ro": "ReadOnly", "rw": "Writable", "op": "Operation"}
    for row, name in enumerate(names):
        iface = interfaces[name]
        first_member, first_const = len(member_rows), len(const_rows)
        for member, kind, length in iface.members:
            i = len(member_rows)
            member_rows.append('    {"%s", DomMemberKind::%s, %d, %d}' % (member, kinds[kind], length, row))
            native = lambda role: "&interface_member_native<%d, DomMemberRole::%s>" % (i, role)
            if kind == "op":
                native_rows.append("    {nullptr, nullptr, %s}" % native("Method"))
            else:
                native_rows.append("    {%s, %s, nullptr}" % (native("Getter"), native("Setter") if kind == "rw" else "nullptr"))
        for const, value in iface.consts:
            const_rows.append('    {"%s", %d}' % (const, value))
        parent = index.get(iface.parent, -1) if name != "EventTarget" else -1
        iface_rows.append('    {"%s", %d, %d, %d, %d, %d, %d}' % (
            name, parent, first_member, len(iface.members), first_const, len(iface.consts),
            -1 if iface.constructible is None else iface.constructible))
    with open(out, "w") as f:
        f.write("// Generated by gen/dom_interface_members.py from the Web IDL. Do not edit.\n")
        f.write('#include "dom/interface_member_table.h"\n\nnamespace js {\n\n')
        f.write("const DomMemberRow kDomMemberRows[] = {\n" + ",\n".join(member_rows) + "\n};\n")
        f.write("const DomMemberNatives kDomMemberNatives[] = {\n" + ",\n".join(native_rows) + "\n};\n")
        f.write("const DomConstantRow kDomConstantRows[] = {\n" + ",\n".join(const_rows) + "\n};\n")
        f.write("const DomInterfaceRow kDomInterfaceRows[] = {\n" + ",\n".join(iface_rows) + "\n};\n")
        f.write("const size_t kDomInterfaceRowCount = %d;\n\n}  // namespace js\n" % len(iface_rows))


if __name__ == "__main__":
    main()
