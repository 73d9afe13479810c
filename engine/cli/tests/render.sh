. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
# probe FILE.png X Y: the pixel's RGBA bytes in hex, from the decoded PNG.
probe() {
  local size w
  size=$("$CLI" image --rgba "$dir/probe.rgba" "$1" | cut -d' ' -f1) || return 1
  w=${size%x*}
  od -An -tx1 -j $(( ($3 * w + $2) * 4 )) -N4 "$dir/probe.rgba" | tr -d ' \n'
}
cat > "$dir/page.html" <<'H'
<style>body{margin:0} #a{background:#f00;width:100px;height:50px} p{margin:0;font-size:20px}</style>
<div id=a></div><p>Text</p>
H
printf 'p{color:#00f}' > "$dir/blue.css"
expect_out "page height" "200x89" "$CLI" render "$dir/page.html" --width 200 -o "$dir/page.png"
expect_out "png written" "$(printf '\x89PNG')" head -c 4 "$dir/page.png"
expect_out "red box" "ff0000ff" probe "$dir/page.png" 10 10
expect_out "white beside it" "ffffffff" probe "$dir/page.png" 150 10
expect_out "window height" "200x30" "$CLI" render "$dir/page.html" --width 200 --height 30 -o "$dir/top.png"
expect_out "window below the content" "200x400" "$CLI" render "$dir/page.html" --width 200 --height 400 -o "$dir/tall.png"
expect_out "white below the content" "ffffffff" probe "$dir/tall.png" 10 300
expect_out "css file" "200x89" "$CLI" render "$dir/page.html" --width 200 --css "$dir/blue.css" -o "$dir/blue.png"
expect_out "css file draws the text blue" "differ" sh -c "cmp -s \"$dir/page.png\" \"$dir/blue.png\" && echo same || echo differ"
expect_out "stats on standard error" "1" sh -c \
  "\"$CLI\" render \"$dir/page.html\" --width 200 --stats -o \"$dir/s.png\" 2>&1 >/dev/null |
   grep -cE '^\[stats\] measure=[0-9]+ width-hits=[0-9]+ advance-hits=[0-9]+$'"
expect_out "empty page" "300x64" "$CLI" render /dev/null --width 300 -o "$dir/empty.png"
expect_out "widest" "16384x64" "$CLI" render /dev/null --width 16384 -o "$dir/wide.png"
for bad in 0 16385 -5 12px ""; do
  expect_fail "width '$bad'" "$CLI" render "$dir/page.html" --width "$bad" -o "$dir/x.png"
done
for bad in 0 20001 tall; do
  expect_fail "height '$bad'" "$CLI" render "$dir/page.html" --width 100 --height "$bad" -o "$dir/x.png"
done
expect_fail "no width" "$CLI" render "$dir/page.html" -o "$dir/x.png"
expect_fail "no output" "$CLI" render "$dir/page.html" --width 100
expect_fail "missing file" "$CLI" render "$dir/missing.html" --width 100 -o "$dir/x.png"
expect_fail "missing css" "$CLI" render "$dir/page.html" --width 100 --css "$dir/missing.css" -o "$dir/x.png"
expect_fail "unwritable output" "$CLI" render "$dir/page.html" --width 100 -o "$dir/no/such/dir/x.png"
# With --height the layout viewport is the window: vh units, fixed boxes and
# media queries see 200 x 400; without it the height stays modelled.
cat > "$dir/window.html" <<'H'
<style>body{margin:0} #a{height:50vh;background:#f00}
#f{position:fixed;left:0;bottom:0;width:20px;height:10px;background:#00f}
@media (min-height: 300px) { #m { background: #0f0; height: 10px } }</style>
<div id=a></div><div id=m></div><div id=f></div>
H
expect_out "window render" "200x400" "$CLI" render "$dir/window.html" --width 200 --height 400 -o "$dir/window.png"
expect_out "50vh of the window" "ff0000ff" probe "$dir/window.png" 100 195
expect_out "media query on the window height" "00ff00ff" probe "$dir/window.png" 100 205
expect_out "below the half" "ffffffff" probe "$dir/window.png" 100 300
expect_out "fixed box at the window bottom" "0000ffff" probe "$dir/window.png" 5 395
expect_out "no height: modelled viewport" "200x141" "$CLI" render "$dir/window.html" --width 200 -o "$dir/nowindow.png"
expect_out "50vh of the modelled height" "ffffffff" probe "$dir/nowindow.png" 100 70
# An inline element's background lies behind text that sits in its nested
# inline children (no-break spaces: no glyph covers the probe).
cat > "$dir/nested.html" <<'H'
<style>body{margin:0;font-size:20px} code{background:#f00} p{margin:0}</style>
<p><code><span><b>&nbsp;&nbsp;&nbsp;&nbsp;</b></span></code></p>
H
expect_out "nested inline render" "200x64" "$CLI" render "$dir/nested.html" --width 200 -o "$dir/nested.png"
expect_out "background behind nested text" "ff0000ff" probe "$dir/nested.png" 10 12
expect_out "nothing past the text" "ffffffff" probe "$dir/nested.png" 150 12
# Scripts run before layout: the box a script adds is drawn, and a script
# reading geometry sees the page laid out at the render width (the script
# stands in the body: in the head it would find no body yet).
cat > "$dir/script.html" <<'H'
<style>body{margin:0} #a{background:#f00;height:50px}</style>
<body><script>const a = document.createElement('div'); a.id = 'a'; document.body.appendChild(a);
if (a.offsetWidth === 200) a.className = 'wide'; a.textContent = a.offsetWidth</script>
<style>.wide{background:#00f !important}</style>
H
expect_out "scripted box" "200" sh -c "\"$CLI\" render \"$dir/script.html\" --width 200 -o \"$dir/script.png\" | cut -dx -f1"
expect_out "scripted box drawn after its geometry read" "0000ffff" probe "$dir/script.png" 150 10
expect_out "no scripts" "200" sh -c "\"$CLI\" render \"$dir/script.html\" --width 200 --no-scripts -o \"$dir/plain.png\" | cut -dx -f1"
expect_out "no scripts: no box" "ffffffff" probe "$dir/plain.png" 150 10
# The batch form: one answer line per request line, in order; each page drawn
# exactly as a render of its own draws it (a scripted page after a plain one
# included), and a bad line, a missing page or "-" answers an error and the
# batch goes on.
printf '%s\t%s\n' "$dir/page.html" "$dir/b1.png" "$dir/missing.html" "$dir/b2.png" - "$dir/b3.png" \
  "$dir/script.html" "$dir/b4.png" > "$dir/batch.txt"
printf 'no tab here\n%s\t%s\n' "$dir/page.html" "$dir/b5.png" >> "$dir/batch.txt"
"$CLI" render --batch --width 200 < "$dir/batch.txt" > "$dir/answers.txt"
script_size=$("$CLI" render "$dir/script.html" --width 200 -o "$dir/script.png")
expect_out "batch answers" "200x89|error|error|$script_size|error|200x89" sh -c \
  "cut -d: -f1 \"$dir/answers.txt\" | paste -sd'|'"
expect_out "batch page as drawn alone" "same" sh -c "cmp -s \"$dir/page.png\" \"$dir/b1.png\" && echo same"
expect_out "batch scripted page as drawn alone" "same" sh -c "cmp -s \"$dir/script.png\" \"$dir/b4.png\" && echo same"
expect_out "batch page after the others" "same" sh -c "cmp -s \"$dir/page.png\" \"$dir/b5.png\" && echo same"
expect_fail "batch with a page argument" "$CLI" render --batch "$dir/page.html" --width 200
expect_fail "batch with an output" "$CLI" render --batch --width 200 -o "$dir/x.png"
rm -rf "$dir"
finish
