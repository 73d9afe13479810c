#!/usr/bin/python3
"""Makes the font files of the web-font and text-measurer tests with fontTools:
DejaVu Sans subsets with and without the Latin letters A, a and e (as TTF,
WOFF and WOFF2), the Greek subset as a one-face collection, a subset with kerning, a variable font with a narrow weight
axis (350..360) and one with a full weight axis (100..900).
Usage: make_web_fonts.py OUT_DIR"""
import io
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_var_fonts  # noqa: E402

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def subset_font(text, flavor=None, keep_kern=False):
    font = TTFont(DEJAVU_SANS, recalcTimestamp=False)
    options = subset.Options()
    if keep_kern:
        options.legacy_kern = True
        options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    font.flavor = flavor
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def write(out_dir, name, data):
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)


def main(out_dir):
    logging.disable(logging.WARNING)
    os.makedirs(out_dir, exist_ok=True)
    latin = "AaeVWTo ."
    write(out_dir, "latin.ttf", subset_font(latin))
    write(out_dir, "latin.woff", subset_font(latin, "woff"))
    write(out_dir, "latin.woff2", subset_font(latin, "woff2"))
    write(out_dir, "greek.ttf", subset_font("αβγ"))
    collection = TTCollection()
    collection.fonts = [TTFont(io.BytesIO(subset_font("αβγ")), recalcTimestamp=False)]
    collection.save(os.path.join(out_dir, "greek.ttc"))
    write(out_dir, "kern.ttf", subset_font(latin, keep_kern=True))
    # The kerned subset with pairs of the space (DejaVu kerns none).
    spaced = TTFont(io.BytesIO(subset_font(latin, keep_kern=True)), recalcTimestamp=False)
    spaced["kern"].kernTables[0].kernTable.update({("A", "space"): -100, ("space", "V"): -60})
    out = io.BytesIO()
    spaced.save(out)
    write(out_dir, "space-kern.ttf", out.getvalue())

    fb = make_var_fonts.builder("Ombrix Narrow Test", [("wght", 350, 355, 360, "Weight")])
    fb.setupGvar({})
    fb.save(os.path.join(out_dir, "narrow-wght.ttf"))
    fb = make_var_fonts.builder("Ombrix Var Test", [("wght", 100, 400, 900, "Weight")])
    variations = make_var_fonts.wght_variations()
    make_var_fonts.fix_o_point_count(fb.font, variations)
    fb.setupGvar(variations)
    fb.save(os.path.join(out_dir, "wght.ttf"))


if __name__ == "__main__":
    main(sys.argv[1])
