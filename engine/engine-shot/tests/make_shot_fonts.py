#!/usr/bin/python3
"""Makes the font files of the engine front end's font tests from Debian's
DejaVu Sans with fontTools: faces of given OS/2 weights and italic bits, a face
without OS/2, faces cut short inside their OS/2 table, and collections of 5
and 20 faces. Usage: make_shot_fonts.py OUT_DIR"""
import functools
import io
import logging
import os
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


@functools.cache
def subset_bytes():
    font = TTFont(DEJAVU_SANS, recalcTimestamp=False)
    subsetter = subset.Subsetter(subset.Options())
    subsetter.populate(text="ABCabc ")
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def small_face(weight, italic):
    font = TTFont(io.BytesIO(subset_bytes()), recalcTimestamp=False)
    font["OS/2"].usWeightClass = weight
    # fsSelection: bit 0 italic, bit 6 regular; head.macStyle bit 1 italic.
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0x61) | (0x01 if italic else 0x40)
    font["head"].macStyle = (font["head"].macStyle & ~2) | (2 if italic else 0)
    return font


def save(font, out_dir, name):
    out = io.BytesIO()
    font.save(out)
    data = out.getvalue()
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)
    return data


def os2_offset(data):
    (tables,) = struct.unpack(">H", data[4:6])
    for i in range(tables):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag == b"OS/2":
            return offset
    raise SystemExit("no OS/2 table")


def save_collection(faces, out_dir, name):
    collection = TTCollection()
    collection.fonts = faces
    collection.save(os.path.join(out_dir, name))


def main(out_dir):
    logging.disable(logging.WARNING)
    os.makedirs(out_dir, exist_ok=True)
    for name, weight, italic in (("w0.ttf", 0, False), ("w1200.ttf", 1200, False), ("w700i.ttf", 700, True),
                                 ("regular.ttf", 400, False), ("bold.ttf", 700, False),
                                 ("italic.ttf", 400, True), ("bolditalic.ttf", 700, True)):
        save(small_face(weight, italic), out_dir, name)
    font = small_face(400, False)
    del font["OS/2"]
    save(font, out_dir, "no-os2.ttf")
    # Files that end inside the OS/2 table: before usWeightClass is whole, and
    # one byte before and exactly after the fsSelection byte the italic bit is in.
    data = save(small_face(700, True), out_dir, "w700i-whole.ttf")
    os2 = os2_offset(data)
    for cut in (5, 63, 64):
        with open(os.path.join(out_dir, "os2-cut-%d.ttf" % cut), "wb") as f:
            f.write(data[:os2 + cut])
    save_collection([small_face(w, i) for w, i in ((300, False), (400, True), (400, False), (700, False),
                                                  (900, False))], out_dir, "five.ttc")
    save_collection([small_face(100 * (i % 9 + 1), i % 2 == 1) for i in range(20)], out_dir, "twenty.ttc")


if __name__ == "__main__":
    main(sys.argv[1])
