#!/usr/bin/python3
"""Makes the small variable fonts of the instancing tests with fontTools'
FontBuilder: 'wght' fonts without HVAR (advances from phantom points) with
peak and intermediate regions, shared and private point numbers, shared
tuples, an 'avar' map and a composite glyph; an 'opsz' font with a 'trak'
table whose normal track is its second entry; and a static font.
Usage: make_var_fonts.py OUT_DIR"""
import logging
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._t_r_a_k import TrackData, TrackTableEntry
from fontTools.ttLib.tables.TupleVariation import TupleVariation

ORDER = [".notdef", "space", "A", "B", "O", "C"]


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def glyphs():
    out = {}
    pen = TTGlyphPen(None)
    box(pen, 50, 0, 450, 700)
    out[".notdef"] = pen.glyph()
    out["space"] = TTGlyphPen(None).glyph()
    pen = TTGlyphPen(None)  # A: outer box and an inner counter, 8 points
    box(pen, 20, 0, 580, 700)
    box(pen, 150, 200, 450, 500)
    out["A"] = pen.glyph()
    pen = TTGlyphPen(None)  # B: one contour of 5 points
    pen.moveTo((60, 0))
    pen.lineTo((60, 700))
    pen.lineTo((400, 700))
    pen.lineTo((520, 350))
    pen.lineTo((400, 0))
    pen.closePath()
    out["B"] = pen.glyph()
    pen = TTGlyphPen(None)  # O: quadratic curves, off-curve points
    pen.moveTo((300, 0))
    pen.qCurveTo((40, 0), (40, 350))
    pen.qCurveTo((40, 700), (300, 700))
    pen.qCurveTo((560, 700), (560, 350))
    pen.qCurveTo((560, 0), (300, 0))
    pen.closePath()
    out["O"] = pen.glyph()
    pen = TTGlyphPen({"A": out["A"]})  # C: a composite of A moved right
    pen.addComponent("A", (1, 0, 0, 1, 40, 0))
    out["C"] = pen.glyph()
    return out


def builder(family, axes, avar=None):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({32: "space", 65: "A", 66: "B", 79: "O", 67: "C"})
    gl = glyphs()
    fb.setupGlyf(gl)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in ORDER:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (600 if name != "space" else 250, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(usWeightClass=400)
    fb.setupPost()
    fb.setupFvar(axes=axes, instances=[])
    if avar:
        from fontTools.ttLib.tables._a_v_a_r import table__a_v_a_r
        table = table__a_v_a_r()
        table.segments = avar
        fb.font["avar"] = table
    return fb


def phantom(deltas, right=(0, 0)):
    """Point deltas followed by the four phantom points' (left, right, top, bottom)."""
    return list(deltas) + [(0, 0), right, (0, 0), (0, 0)]


def wght_variations():
    A8 = [(-10, 0), (-10, 5), (30, 5), (30, 0), (-20, -10), (-20, 10), (20, 10), (20, -10)]
    return {
        # A: two tuples over every point (shared point numbers, and the
        # peak wght=1 shared with B, a shared tuple); an intermediate region.
        "A": [TupleVariation({"wght": (0, 1.0, 1.0)}, phantom(A8, (40, 0))),
              TupleVariation({"wght": (0.2, 0.5, 1.0)}, phantom([(d[0] // 2, d[1] + 3) for d in A8], (10, 0))),
              TupleVariation({"wght": (-1.0, -1.0, 0)}, phantom([(-d[0], -d[1]) for d in A8], (-30, 0)))],
        # B: private point numbers, with untouched points to infer.
        "B": [TupleVariation({"wght": (0, 1.0, 1.0)}, [(0, 0), None, (50, 0), None, (0, 0), None, (60, 0), None, None]),
              TupleVariation({"wght": (0, 0.5, 1.0)}, [None, (0, 20), None, None, None, None, None, None, None])],
        # O: one touched point in each contour moves it rigidly.
        "O": [TupleVariation({"wght": (0, 1.0, 1.0)}, [None, None, (25, -5), None, None, None, None, None, None, None,
                                                       None, None])],
        "C": [TupleVariation({"wght": (0, 1.0, 1.0)}, [(15, 0), (0, 0), (20, 0), (0, 0), (0, 0)])],
    }


def fix_o_point_count(font, variations):
    count = len(font["glyf"]["O"].coordinates) + 4
    tv = variations["O"][0]
    tv.coordinates = (tv.coordinates + [None] * count)[:count]
    tv.coordinates[2] = (25, -5)


def trak_table(tracks):
    """A 'trak' table of horizontal tracks {track value: {size: value}}."""
    trak = newTable("trak")
    trak.version = 1.0
    trak.format = 0
    horiz = TrackData()
    for name_index, (track, values) in enumerate(sorted(tracks.items())):
        horiz[track] = TrackTableEntry(values, nameIndex=256 + name_index)
    trak.horizData = horiz
    trak.vertData = TrackData()
    return trak


def main(out_dir):
    logging.disable(logging.WARNING)
    os.makedirs(out_dir, exist_ok=True)
    wght = [("wght", 100, 400, 900, "Weight")]

    fb = builder("Ombrix Var Test", wght)
    variations = wght_variations()
    fix_o_point_count(fb.font, variations)
    fb.setupGvar(variations)
    fb.save(os.path.join(out_dir, "wght.ttf"))

    fb = builder("Ombrix Avar Test", wght, avar={"wght": {-1.0: -1.0, 0.0: 0.0, 0.5: 0.8, 1.0: 1.0}})
    variations = wght_variations()
    fix_o_point_count(fb.font, variations)
    fb.setupGvar(variations)
    fb.save(os.path.join(out_dir, "wght-avar.ttf"))

    fb = builder("Ombrix Opsz Test", [("opsz", 8, 12, 72, "Optical size")])
    A8 = [(5, 0)] * 8
    fb.setupGvar({"A": [TupleVariation({"opsz": (0, 1.0, 1.0)}, phantom(A8, (20, 0)))]})
    fb.font["trak"] = trak_table({-1.0: {9.0: -15, 12.0: -10, 24.0: -20}, 0.0: {9.0: 30, 12.0: 5, 24.0: -3},
                                  1.0: {9.0: 60, 12.0: 40, 24.0: 10}})
    fb.save(os.path.join(out_dir, "opsz-trak.ttf"))

    # A point pushed past the 16-bit coordinate range at wght 900.
    fb = builder("Ombrix Far Test", wght)
    far = fb.font["glyf"]["B"]
    far.coordinates[3] = (32000, 350)
    fb.setupGvar({"B": [TupleVariation({"wght": (0, 1.0, 1.0)}, [None, None, None, (8000, 0), None,
                                                                 None, None, None, None])]})
    fb.save(os.path.join(out_dir, "far.ttf"))

    # A 'trak' table with tracks -1 and 1 only: no normal track.
    fb = builder("Ombrix Trak Test", [("opsz", 8, 12, 72, "Optical size")])
    fb.setupGvar({})
    fb.font["trak"] = trak_table({-1.0: {12.0: -10}, 1.0: {12.0: 40}})
    fb.save(os.path.join(out_dir, "trak-no-normal.ttf"))

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({65: "A"})
    fb.setupGlyf(glyphs())
    fb.setupHorizontalMetrics({name: (600, 0) for name in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Ombrix Static Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(os.path.join(out_dir, "static.ttf"))


if __name__ == "__main__":
    main(sys.argv[1])
