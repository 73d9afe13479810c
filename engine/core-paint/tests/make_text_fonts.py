#!/usr/bin/python3
"""Makes the faces of the text tests from Debian's DejaVu fonts with fontTools:
DejaVu Sans without the letter b, DejaVu Sans Mono with a 'kern' table of
one pair (A, V) of -300 units, DejaVu Sans Mono with a 'GPOS' kern feature
of a listed pair, a class pair and an extension lookup, and DejaVu Sans with
a version 2 OS/2 table whose x-height is 900 units, and DejaVu Sans with
typographic metrics of its own, once marked for use (USE_TYPO_METRICS) and
once not. Usage: make_text_fonts.py OUT_DIR"""
import os
import sys

from fontTools import subset
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

DEJAVU = "/usr/share/fonts/truetype/dejavu"


def main(out_dir):
    font = TTFont(os.path.join(DEJAVU, "DejaVuSans.ttf"))
    options = subset.Options()
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="acdefghijklmnopqrstuvwxyzAV ")
    subsetter.subset(font)
    font.save(os.path.join(out_dir, "sans-without-b.ttf"))

    mono = TTFont(os.path.join(DEJAVU, "DejaVuSansMono.ttf"))
    cmap = mono.getBestCmap()
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version = 0
    sub.coverage = 1
    sub.format = 0
    sub.kernTable = {(cmap[ord("A")], cmap[ord("V")]): -300}
    kern.kernTables = [sub]
    mono["kern"] = kern
    mono.save(os.path.join(out_dir, "mono-kern.ttf"))

    gpos = TTFont(os.path.join(DEJAVU, "DejaVuSansMono.ttf"))
    addOpenTypeFeaturesFromString(gpos, GPOS_KERN, tables=["GPOS"])
    gpos.save(os.path.join(out_dir, "mono-gpos-kern.ttf"))

    tall = TTFont(os.path.join(DEJAVU, "DejaVuSans.ttf"))
    os2 = tall["OS/2"]
    os2.version = 2
    os2.sxHeight = 900
    os2.sCapHeight = 1493
    os2.usDefaultChar = 0
    os2.usBreakChar = 32
    os2.usMaxContext = 2
    tall.save(os.path.join(out_dir, "sans-os2-xheight.ttf"))

    for name, use_typo in (("sans-typo-metrics.ttf", True), ("sans-typo-unused.ttf", False)):
        typo = TTFont(os.path.join(DEJAVU, "DejaVuSans.ttf"))
        os2 = typo["OS/2"]
        os2.version = 4
        os2.sxHeight = 1120
        os2.sCapHeight = 1493
        os2.usDefaultChar = 0
        os2.usBreakChar = 32
        os2.usMaxContext = 2
        os2.sTypoAscender = 1500
        os2.sTypoDescender = -400
        os2.sTypoLineGap = 300
        os2.fsSelection = (os2.fsSelection | 1 << 7) if use_typo else (os2.fsSelection & ~(1 << 7))
        typo.save(os.path.join(out_dir, name))


GPOS_KERN = """
languagesystem DFLT dflt;
languagesystem latn dflt;
@LEFT = [T F P];
@RIGHT = [o a];
lookup listed { pos A V -300; } listed;
lookup classes { pos @LEFT @RIGHT -120; } classes;
lookup extended useExtension { pos L y -80; pos P a -50; } extended;
feature kern { lookup listed; lookup classes; lookup extended; } kern;
"""


if __name__ == "__main__":
    main(sys.argv[1])
