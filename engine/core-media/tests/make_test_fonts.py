#!/usr/bin/python3
"""Makes the web fonts of the WOFF tests from Debian's DejaVu fonts with
fontTools: a subset with simple and composite glyphs and hinting, and a whole
font, each as sfnt, WOFF 1.0 and WOFF 2.0. Usage: make_test_fonts.py OUT_DIR"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu"


def save_all(font_path, name, out_dir, text=None):
    # Timestamps are kept: a save that crossed a second boundary would otherwise
    # give the WOFF files a head table that differs from the .ttf's.
    font = TTFont(font_path, recalcTimestamp=False)
    if text is not None:
        options = subset.Options()
        options.hinting = True
        options.glyph_names = True
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
    font.flavor = None
    font.save(os.path.join(out_dir, name + ".ttf"))
    for flavor in ("woff", "woff2"):
        font = TTFont(os.path.join(out_dir, name + ".ttf"), recalcTimestamp=False)
        font.flavor = flavor
        font.save(os.path.join(out_dir, name + "." + flavor))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    latin = "".join(chr(c) for c in range(0x20, 0x7F)) + "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿŁłŒœŠšŽžﬁﬂ€"
    save_all(os.path.join(DEJAVU, "DejaVuSans.ttf"), "sans-subset", out_dir, latin)
    save_all(os.path.join(DEJAVU, "DejaVuSansMono.ttf"), "mono", out_dir)


if __name__ == "__main__":
    main()
