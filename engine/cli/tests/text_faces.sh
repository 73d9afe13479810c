. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/make_web_fonts.py" "$dir/made"

# A web font from a file: URL (HTML given by the caller reads local files).
printf '@font-face{font-family:Georgia;src:url(file://%s)}\np{font-family:Georgia,serif}\n' "$dir/made/latin.ttf" >"$dir/web.css"
expect_out "a web family is not looked up among system ones" 'face slot=4 family="georgia" w=400 i=false' \
  sh -c "'$CLI' fonts '$dir/web.css' | head -1"
expect_out "generic regular entry at the serif default face" 'face slot=2 family="serif" w=400 i=false' \
  sh -c "'$CLI' fonts '$dir/web.css' | grep '\"serif\" w=400 i=false'"
expect_out "faces count closes the list" "faces" sh -c "'$CLI' fonts '$dir/web.css' | tail -1 | cut -d' ' -f1"
expect_out "standard input" "faces" sh -c "printf 'p{color:red}' | '$CLI' fonts | tail -1 | cut -d' ' -f1"
expect_out "font debug lines name the loaded web font" \
  "webfont loaded: \"georgia\" style=normal weight=400 latin=true ranges=0 from file://$dir/made/latin.ttf" \
  sh -c "OMBRIX_FONT_DEBUG=1 '$CLI' fonts '$dir/web.css' 2>&1 >/dev/null | grep '^webfont'"
expect_out "font debug lines list the entries" 'face slot=4 family="georgia" w=400 i=false' \
  sh -c "OMBRIX_FONT_DEBUG=1 '$CLI' fonts '$dir/web.css' 2>&1 >/dev/null | grep '^face slot=' | head -1"
expect_fail "fonts takes one file" "$CLI" fonts a b
expect_fail "fonts of a missing file" "$CLI" fonts "$dir/none.css"

if [ -f /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ]; then
  # Ascent and descent are whole pixels, as browsers round a font's line metrics.
  expect_out "Arial is Liberation Sans, kerned" "82.39844 14 3
59.265625 14 3
0 14 3" "$CLI" measure --family Arial --size 16 "Hello World" AVATAR ""
  expect_out "lines of standard input" "25.820312 18 4" \
    sh -c "echo 'To.' | '$CLI' measure --family 'Times New Roman' --size 20"
fi
got=$("$CLI" measure --css "$dir/web.css" --family Georgia --size 16 eo | cut -d' ' -f1)
expect_out "a web family measured to 0.01 px of its advances" "ok" /usr/bin/python3 - "$dir/made/latin.ttf" "$got" <<'PY'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); cmap = f.getBestCmap(); upem = f["head"].unitsPerEm
w = sum(f["hmtx"][cmap[ord(c)]][0] for c in "eo") * 16 / upem
print("ok" if abs(w - float(sys.argv[2])) < 0.01 else f"{w} vs {sys.argv[2]}")
PY
# Its GPOS kern pairs (V o, o T, T e) take 3.96 px off, as HarfBuzz shapes it.
expect_out "a web family kerned by its GPOS pairs" "36.390625" \
  sh -c "'$CLI' measure --css '$dir/web.css' --family Georgia --size 16 VoTe | cut -d' ' -f1"
expect_fail "measure without a size" "$CLI" measure --family Arial text
expect_fail "measure with a bad weight" "$CLI" measure --family Arial --size 16 --weight 5000 text

cat >"$dir/p.html" <<'HTML'
<style>a{}</style><style media=print>b{}</style><p style="font-family:Georgia">x</p>
HTML
printf 's{}' >"$dir/s.css"
expect_out "page style text" "a{}

s{}" "$CLI" page-css --css "$dir/s.css" "$dir/p.html"
expect_out "font scan text" "a{}
x{font-family:Georgia}

s{}" "$CLI" page-css --font-scan --css "$dir/s.css" "$dir/p.html"
expect_fail "page-css without a file" "$CLI" page-css
finish
