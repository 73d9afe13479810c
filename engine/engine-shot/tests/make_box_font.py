#!/usr/bin/python3
"""Makes "box.ttf" with fontTools: a font whose "X" is a filled square from
the baseline to the ascent, so a test can tell by its pixels that a page's web
font drew its text. Usage: make_box_font.py OUT_DIR"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, size))
    pen.lineTo((size, size))
    pen.lineTo((size, 0))
    pen.closePath()
    return pen.glyph()


def main(out_dir):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder([".notdef", "X", "space"])
    builder.setupCharacterMap({ord("X"): "X", ord(" "): "space"})
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({".notdef": empty, "X": square(800), "space": empty})
    builder.setupHorizontalMetrics({".notdef": (500, 0), "X": (1000, 0), "space": (500, 0)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Box", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.save(os.path.join(out_dir, "box.ttf"))


if __name__ == "__main__":
    main(sys.argv[1])
