#!/usr/bin/python3
"""Makes the sample page's web font: the Latin Playfair Display Bold Italic of
npm's @fontsource/playfair-display (SIL Open Font License 1.1) cut down with
fontTools to the letters of one line and renamed "Ombrix Sample Display", as
the licence asks of a modified version of a font with a reserved name; the
copyright and licence records of the name table stay. Prints the font as a
data: URL. Usage: make_sample_font.py [TEXT]"""
import base64
import io
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "node_modules/@fontsource/playfair-display/files/playfair-display-latin-700-italic.woff2")
NEW_NAME = "Ombrix Sample Display"
# Family, subfamily, unique id, full name, PostScript name, typographic family and subfamily.
RENAMED_IDS = {1: NEW_NAME, 2: "Bold Italic", 3: NEW_NAME + " Bold Italic", 4: NEW_NAME + " Bold Italic",
               6: "OmbrixSampleDisplay-BoldItalic", 16: NEW_NAME, 17: "Bold Italic"}


def main(text):
    logging.disable(logging.WARNING)
    font = TTFont(SOURCE, recalcTimestamp=False)
    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14, 16, 17]
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    name = font["name"]
    for record in list(name.names):
        if record.nameID in RENAMED_IDS:
            record.string = RENAMED_IDS[record.nameID]
    font.flavor = None
    out = io.BytesIO()
    font.save(out)
    print("data:font/ttf;base64," + base64.b64encode(out.getvalue()).decode("ascii"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "A web font from a data: URL")
