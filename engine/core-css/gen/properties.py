#!/usr/bin/env python3
"""Writes the CSS property-number table as C++ (a header or its source).

Every property name the cascade stores and the layout and paint readers ask
for: the longhands with their initial values (CSS 2.2 and the CSS level 3/4
modules' property index), the shorthands the cascade keeps beside their
longhands, and whether the cascade inherits each one. Names outside the
table (vendor prefixes, unknown names, the cascade's "__" notes) live in a
computed style's side store. Numbers follow the name order, so a sorted
name list is also a sorted number list.

Usage: properties.py OUTPUT.h | OUTPUT.cpp
"""
import re
import sys

# The properties the cascade inherits from the parent element: exactly the
# list it has always inherited (the computed-style outputs depend on it).
INHERITED = {
    "color", "font-size", "font-family", "line-height", "text-align", "font-weight", "font-style",
    "text-transform", "letter-spacing", "white-space", "list-style-type", "visibility", "direction",
    "text-indent", "word-spacing", "font-variant", "font-stretch", "list-style-position",
    "list-style-image", "list-style", "cursor", "quotes", "text-shadow", "word-break", "overflow-wrap",
    "word-wrap", "hyphens", "tab-size", "text-align-last", "caption-side", "empty-cells",
    "border-collapse", "border-spacing", "orphans", "widows", "writing-mode", "text-orientation",
    "font-kerning", "font-variant-numeric", "font-variant-ligatures", "font-feature-settings", "text-rendering", "unicode-bidi",
    "pointer-events", "text-decoration-color",
}

SIDES = ("top", "right", "bottom", "left")
CORNERS = ("top-left", "top-right", "bottom-right", "bottom-left")

# (name, initial value) of each longhand.
LONGHANDS = [
    ("accent-color", "auto"), ("align-content", "normal"), ("align-items", "normal"),
    ("align-self", "auto"), ("animation-delay", "0s"), ("animation-direction", "normal"),
    ("animation-duration", "0s"), ("animation-fill-mode", "none"), ("animation-iteration-count", "1"),
    ("animation-name", "none"), ("animation-play-state", "running"), ("animation-timing-function", "ease"),
    ("appearance", "none"), ("aspect-ratio", "auto"), ("backdrop-filter", "none"),
    ("backface-visibility", "visible"), ("background-attachment", "scroll"), ("background-blend-mode", "normal"),
    ("background-clip", "border-box"), ("background-color", "transparent"), ("background-image", "none"),
    ("background-origin", "padding-box"), ("background-position", "0% 0%"), ("background-position-x", "0%"),
    ("background-position-y", "0%"), ("background-repeat", "repeat"), ("background-size", "auto"),
    ("block-size", "auto"), ("border-collapse", "separate"), ("border-image-outset", "0"),
    ("border-image-repeat", "stretch"), ("border-image-slice", "100%"), ("border-image-source", "none"),
    ("border-image-width", "1"), ("border-spacing", "0px 0px"), ("bottom", "auto"),
    ("box-decoration-break", "slice"), ("box-shadow", "none"), ("box-sizing", "content-box"),
    ("break-after", "auto"), ("break-before", "auto"), ("break-inside", "auto"), ("caption-side", "top"),
    ("caret-color", "auto"), ("clear", "none"), ("clip", "auto"), ("clip-path", "none"), ("color", "canvastext"),
    ("color-scheme", "normal"), ("column-count", "auto"), ("column-fill", "balance"), ("column-gap", "normal"),
    ("column-rule-color", "currentcolor"), ("column-rule-style", "none"), ("column-rule-width", "medium"),
    ("column-span", "none"), ("column-width", "auto"), ("contain", "none"), ("container-name", "none"),
    ("container-type", "normal"), ("content", "normal"), ("content-visibility", "visible"),
    ("counter-increment", "none"), ("counter-reset", "none"), ("counter-set", "none"), ("cursor", "auto"),
    ("direction", "ltr"), ("display", "inline"), ("empty-cells", "show"), ("fill", "black"),
    ("fill-opacity", "1"), ("fill-rule", "nonzero"), ("filter", "none"), ("flex-basis", "auto"),
    ("flex-direction", "row"), ("flex-grow", "0"), ("flex-shrink", "1"), ("flex-wrap", "nowrap"),
    ("float", "none"), ("font-family", ""), ("font-feature-settings", "normal"), ("font-kerning", "auto"),
    ("font-size", "medium"), ("font-stretch", "normal"), ("font-style", "normal"), ("font-variant", "normal"),
    ("font-variant-ligatures", "normal"), ("font-variant-numeric", "normal"), ("font-variation-settings", "normal"), ("font-weight", "normal"),
    ("grid-auto-columns", "auto"), ("grid-auto-flow", "row"), ("grid-auto-rows", "auto"),
    ("grid-column-end", "auto"), ("grid-column-start", "auto"), ("grid-row-end", "auto"),
    ("grid-row-start", "auto"), ("grid-template-areas", "none"), ("grid-template-columns", "none"),
    ("grid-template-rows", "none"), ("height", "auto"), ("hyphens", "manual"), ("image-rendering", "auto"),
    ("inline-size", "auto"), ("isolation", "auto"), ("justify-content", "normal"), ("justify-items", "legacy"),
    ("justify-self", "auto"), ("left", "auto"), ("letter-spacing", "normal"), ("line-clamp", "none"),
    ("line-height", "normal"), ("list-style-image", "none"), ("list-style-position", "outside"),
    ("list-style-type", "disc"), ("mask-image", "none"), ("mask-mode", "match-source"),
    ("mask-position", "0% 0%"), ("mask-repeat", "repeat"), ("mask-size", "auto"), ("max-height", "none"),
    ("max-width", "none"), ("min-height", "auto"), ("min-width", "auto"), ("mix-blend-mode", "normal"),
    ("object-fit", "fill"), ("object-position", "50% 50%"), ("opacity", "1"), ("order", "0"),
    ("orphans", "2"), ("outline-color", "currentcolor"), ("outline-offset", "0"), ("outline-style", "none"),
    ("outline-width", "medium"), ("overflow-wrap", "normal"), ("overflow-x", "visible"),
    ("overflow-y", "visible"), ("perspective", "none"), ("perspective-origin", "50% 50%"),
    ("pointer-events", "auto"), ("position", "static"), ("quotes", "auto"), ("resize", "none"),
    ("right", "auto"), ("rotate", "none"), ("row-gap", "normal"), ("scale", "none"),
    ("scroll-behavior", "auto"), ("stroke", "none"), ("stroke-dasharray", "none"),
    ("stroke-dashoffset", "0"), ("stroke-linecap", "butt"), ("stroke-linejoin", "miter"),
    ("stroke-opacity", "1"), ("stroke-width", "1"), ("tab-size", "8"), ("table-layout", "auto"),
    ("text-align", "start"), ("text-align-last", "auto"), ("text-decoration-color", "currentcolor"),
    ("text-decoration-line", "none"), ("text-decoration-style", "solid"),
    ("text-decoration-thickness", "auto"), ("text-emphasis-color", "currentcolor"),
    ("text-indent", "0"), ("text-orientation", "mixed"), ("text-overflow", "clip"),
    ("text-rendering", "auto"), ("text-shadow", "none"), ("text-transform", "none"),
    ("text-underline-offset", "auto"), ("text-underline-position", "auto"), ("top", "auto"),
    ("transform", "none"), ("transform-box", "view-box"), ("transform-origin", "50% 50% 0"),
    ("transform-style", "flat"), ("transition-delay", "0s"), ("transition-duration", "0s"),
    ("transition-property", "all"), ("transition-timing-function", "ease"), ("translate", "none"),
    ("unicode-bidi", "normal"), ("user-select", "auto"), ("vertical-align", "baseline"),
    ("visibility", "visible"), ("white-space", "normal"), ("widows", "2"), ("width", "auto"),
    ("will-change", "auto"), ("word-break", "normal"), ("word-spacing", "normal"),
    ("writing-mode", "horizontal-tb"), ("z-index", "auto"),
]
for side in SIDES:
    LONGHANDS += [(f"margin-{side}", "0"), (f"padding-{side}", "0"),
                  (f"border-{side}-width", "medium"), (f"border-{side}-style", "none"),
                  (f"border-{side}-color", "currentcolor")]
for corner in CORNERS:
    LONGHANDS.append((f"border-{corner}-radius", "0"))

# Shorthands the cascade keeps as text beside the longhands it writes (an
# empty initial: a shorthand has none of its own), and the word-wrap alias.
SHORTHANDS = [
    "animation", "background", "border", "border-color", "border-image", "border-radius", "border-style",
    "border-width", "column-rule", "columns", "container", "flex", "flex-flow", "font", "gap", "grid",
    "grid-area", "grid-column", "grid-gap", "grid-row", "grid-template", "inset", "inset-block",
    "inset-inline", "list-style", "margin", "margin-block", "margin-inline", "mask", "outline", "overflow",
    "padding", "padding-block", "padding-inline", "place-content", "place-items", "place-self",
    "text-decoration", "text-emphasis", "transition", "word-wrap",
] + [f"border-{side}" for side in SIDES]


def table():
    rows = {}
    for name, initial in LONGHANDS:
        if name in rows:
            raise SystemExit(f"properties.py: {name} listed twice")
        rows[name] = (initial, False)
    for name in SHORTHANDS:
        if name in rows:
            raise SystemExit(f"properties.py: {name} listed twice")
        rows[name] = ("", True)
    unknown = INHERITED - rows.keys()
    if unknown:
        raise SystemExit(f"properties.py: inherited but not listed: {sorted(unknown)}")
    return sorted(rows.items())


def enum_name(name):
    return "k" + "".join(part.capitalize() for part in re.split(r"-", name))


def header(rows):
    lines = [
        "// Generated by gen/properties.py; do not edit.",
        "#pragma once",
        "#include <cstdint>",
        "",
        "namespace css {",
        "",
        "// The number of each known property, in name order.",
        "enum class PropertyId : std::uint16_t {",
    ]
    for name, _ in rows:
        lines.append(f"  {enum_name(name)},  // {name}")
    lines += [
        "};",
        "",
        f"inline constexpr std::uint16_t kPropertyCount = {len(rows)};",
        "// How many of them the cascade inherits.",
        f"inline constexpr std::uint16_t kInheritedPropertyCount = {sum(1 for name, _ in rows if name in INHERITED)};",
        "// The number every name outside the table shares (it sorts after all of them).",
        "inline constexpr std::uint16_t kUnknownPropertyNumber = 0xffff;",
        "",
        "}  // namespace css",
        "",
    ]
    return "\n".join(lines)


def name_hash(name):
    """FNV-1a over the name's bytes, 32 bits (the C++ side computes the same)."""
    h = 2166136261
    for c in name.encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h


HASH_SLOTS = 2048  # a power of two, four times the table or more


def hash_slots(rows):
    if len(rows) * 4 > HASH_SLOTS:
        raise SystemExit("properties.py: the hash table is too small")
    slots = [0xFFFF] * HASH_SLOTS
    for number, (name, _) in enumerate(rows):
        i = name_hash(name) & (HASH_SLOTS - 1)
        while slots[i] != 0xFFFF:
            i = (i + 1) & (HASH_SLOTS - 1)
        slots[i] = number
    return slots


def source(rows):
    lines = [
        "// Generated by gen/properties.py; do not edit.",
        '#include "css/property_table.h"',
        "",
        "#include <cstdint>",
        "",
        "namespace css {",
        "",
    ]
    # Names and initial values side by side in one text, the rows holding
    # offsets into it: no pointer in the table for the loader to relocate.
    text, at, entries = [], 0, []
    for name, (initial, shorthand) in rows:
        inherited = "true" if name in INHERITED else "false"
        assert len(name) < 256 and len(initial) < 256
        entries.append(f'    {{{at}, {len(name)}, {len(initial)}, {inherited}, {"true" if shorthand else "false"}}},')
        text.append(f'    "{name}{initial}"')
        at += len(name) + len(initial)
    lines += [f"constinit const char PROPERTY_TEXT[{at + 1}] =", *text, "    ;", "",
              "constinit const PropertyInfo kProperties[kPropertyCount] = {", *entries]
    lines += ["};", "", "const PropertyId kInheritedProperties[kInheritedPropertyCount] = {"]
    for name, _ in rows:
        if name in INHERITED:
            lines.append(f"    PropertyId::{enum_name(name)},")
    lines += ["};", "", "namespace {", "",
              "// Open addressing over the FNV-1a hash of the name, linear probing;",
              "// 0xffff marks an empty slot.",
              f"constexpr std::uint32_t kSlotMask = {HASH_SLOTS - 1};",
              f"const std::uint16_t kSlots[{HASH_SLOTS}] = {{"]
    slots = hash_slots(rows)
    for i in range(0, HASH_SLOTS, 16):
        lines.append("    " + ", ".join(str(v) for v in slots[i:i + 16]) + ",")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::optional<PropertyId> find_property_id(std::string_view name) {",
        "  std::uint32_t h = 2166136261u;",
        "  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;",
        "  for (std::uint32_t i = h & kSlotMask;; i = (i + 1) & kSlotMask) {",
        "    const std::uint16_t number = kSlots[i];",
        "    if (number == 0xffff) return std::nullopt;",
        "    if (kProperties[number].name() == name) return static_cast<PropertyId>(number);",
        "  }",
        "}",
        "",
        "}  // namespace css",
        "",
    ]
    return "\n".join(lines)


def main():
    out = sys.argv[1]
    rows = table()
    text = header(rows) if out.endswith(".h") else source(rows)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
