#!/usr/bin/python3
"""Compares an instance made by the engine with fontTools' instancer at the
same axis values (every other axis pinned at its default): the points of every
glyph that is simple in the source, and every advance, within 1 font unit.
Usage: compare_instance.py SOURCE OURS [TAG=VALUE...]; prints the differences
and exits 1 when there are any."""
import io
import logging
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer


def reference(source, values):
    font = TTFont(source)
    location = {axis.axisTag: axis.defaultValue for axis in font["fvar"].axes}
    location.update(values)
    out = io.BytesIO()
    instancer.instantiateVariableFont(font, location).save(out)
    out.seek(0)
    return TTFont(out)


def main(source, ours_path, *pairs):
    logging.disable(logging.WARNING)
    values = {}
    for pair in pairs:
        tag, value = pair.split("=")
        values[tag] = float(value)
    source_font = TTFont(source)
    want = reference(source, values)
    ours = TTFont(ours_path)
    problems = []
    for name in source_font.getGlyphOrder():
        a, b = want["hmtx"][name][0], ours["hmtx"][name][0]
        if abs(a - b) > 1:
            problems.append("%s advance %d, want %d" % (name, b, a))
        if source_font["glyf"][name].isComposite() or source_font["glyf"][name].numberOfContours <= 0:
            continue
        wc = list(want["glyf"][name].getCoordinates(want["glyf"])[0])
        oc = list(ours["glyf"][name].getCoordinates(ours["glyf"])[0])
        if len(wc) != len(oc):
            problems.append("%s has %d points, want %d" % (name, len(oc), len(wc)))
            continue
        for i, (p, q) in enumerate(zip(wc, oc)):
            if abs(p[0] - q[0]) > 1 or abs(p[1] - q[1]) > 1:
                problems.append("%s point %d at %s, want %s" % (name, i, q, p))
                break
    if problems:
        for line in problems[:20]:
            print(line)
        print("%d glyphs, %d differ" % (len(source_font.getGlyphOrder()), len(problems)))
        sys.exit(1)


if __name__ == "__main__":
    main(*sys.argv[1:])
