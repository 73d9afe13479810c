#!/usr/bin/env python3
"""Writes a script file as a C++ source defining one function that returns its
text: embed_script_text.py SCRIPT FUNCTION OUTPUT (FUNCTION in namespace js)."""
import sys


def main():
    script, function, output = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(script, "rb") as f:
        data = f.read()
    # Byte escapes keep the text exact whatever it holds; lines of 32 bytes.
    rows = []
    for i in range(0, len(data), 32):
        rows.append('    "' + "".join("\\x%02x" % b for b in data[i:i + 32]) + '"')
    body = "\n".join(rows) if rows else '    ""'
    with open(output, "w") as out:
        out.write("// Generated from %s; do not edit.\n" % script.rsplit("/", 1)[-1])
        out.write("#include <string_view>\n\nnamespace js {\n\n")
        out.write("std::string_view %s() {\n  static constexpr char kText[] =\n%s;\n" % (function, body))
        out.write("  return std::string_view(kText, sizeof(kText) - 1);\n}\n\n}  // namespace js\n")


if __name__ == "__main__":
    main()
