# The webgl command from the outside: a corpus of canvas scripts (clears,
# viewport changes, readback printed as text, and draws: modes, indices,
# varyings, depth, blending, textures, render to texture, discard) must
# print their expected lines, and their pictures and lines must agree with
# Debian's chromium (SwiftShader WebGL) running the same scripts on a page:
# within 2 per channel for clears; for draws at most 0.5 % of the pixels,
# all on primitive edges, may differ by more than 3. Some draws must also
# give exactly the golden pictures this renderer made; then the command's
# own errors.
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  echo "FAIL chromium is needed for the comparison (scripts/install-deps.sh installs it)"; fails=$((fails+1))
fi
# browser_run NAME WANT ARGS...: the reference browser on a fresh profile,
# its output in $tmp/browser.out and $tmp/browser.err; the run must end well
# and leave the file WANT non-empty. The browser is not what is tested: a run
# that fails so (a crash, or its time limit on a loaded machine) is noted with
# the end of what it printed and run once more before the comparison is
# given up.
browser_run() {
  local name=$1 want=$2 attempt rc; shift 2
  for attempt in 1 2; do
    rm -rf "$tmp/profile" "$want"
    timeout 120 "$browser" --headless --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
      --hide-scrollbars --no-first-run --user-data-dir="$tmp/profile" "$@" >"$tmp/browser.out" 2>"$tmp/browser.err"
    rc=$?
    [ $rc -eq 0 ] && [ -s "$want" ] && return 0
    echo "note: the browser's run for $name (attempt $attempt) ended with status $rc and no output:"
    grep -v -e 'dbus' -e 'unexpected operator' "$tmp/browser.err" | tail -3
  done
  return 1
}
for script in "$here"/webgl/*.js; do
  name=$(basename "$script" .js)
  read -r _ _ width height < <(head -1 "$script")
  expect_out "$name lines" "$(cat "$here/webgl/$name.expected")" \
    "$CLI" webgl --width "$width" --height "$height" --out "$tmp/$name.png" "$script"
  if [ -f "$here/webgl/$name.png" ] &&
     ! out=$(python3 "$here/webgl_compare.py" same "$tmp/$name.png" "$here/webgl/$name.png" 2>&1); then
    echo "FAIL $name against its golden picture: $out"; fails=$((fails+1))
  fi
  [ -n "$browser" ] || continue
  "$CLI" webgl --width "$width" --height "$height" "$script" >"$tmp/$name.txt" 2>/dev/null
  {
    echo '<!doctype html><html><head><style>html,body{margin:0;padding:0;background:#fff;overflow:hidden}'
    echo 'canvas{display:block}</style></head><body>'
    echo "<canvas id=c width=$width height=$height></canvas><pre id=log></pre>"
    echo '<script>const ombrixLines = [], ombrixLog = console.log.bind(console);'
    echo 'console.log = (...a) => ombrixLines.push(a.join(" "));</script>'
    echo '<script>const canvas = document.getElementById("c");'
    cat "$script"
    echo '</script><script>document.getElementById("log").textContent = ombrixLines.join("\n");'
    echo 'ombrixLog("OMBRIX_LINES " + JSON.stringify(ombrixLines));</script>'
    echo '</body></html>'
  } >"$tmp/$name.html"
  # One run gives both the picture and, through the console log on stderr,
  # the lines the script printed (one JSON line, so a line break in a printed
  # text cannot cut it).
  if browser_run "$name" "$tmp/$name.browser.png" --window-size="$width,$height" --enable-logging=stderr --v=0 \
       --screenshot="$tmp/$name.browser.png" "file://$tmp/$name.html"; then
    mode=pixels
    case "$name" in draw_*) mode=draws ;; esac
    if ! out=$(python3 "$here/webgl_compare.py" $mode "$tmp/$name.png" "$tmp/$name.browser.png" 2>&1); then
      echo "FAIL $name pixels: $out"; fails=$((fails+1))
    fi
  else
    echo "FAIL $name pixels: the browser wrote no screenshot"; fails=$((fails+1))
  fi
  if python3 -c 'import json, sys
for line in open(sys.argv[1], errors="replace"):
    at = line.find("\"OMBRIX_LINES ")
    if "CONSOLE" in line and at >= 0:
        text = line[at + len("\"OMBRIX_LINES "):line.rindex("\", source: ")]
        print("\n".join(json.loads(text)))
        break
else:
    sys.exit(1)' "$tmp/browser.err" >"$tmp/$name.browser.txt"; then
    if ! out=$(python3 "$here/webgl_compare.py" text "$tmp/$name.txt" "$tmp/$name.browser.txt" 2>&1); then
      echo "FAIL $name lines against the browser: $out"; fails=$((fails+1))
    fi
  else
    echo "FAIL $name lines against the browser: the browser logged no lines"; fails=$((fails+1))
  fi
done
# Without --out nothing is written; a script without a context still gives
# a clear picture of the asked size.
echo 'console.log("no context")' >"$tmp/plain.js"
expect_out "no context" "no context" "$CLI" webgl --width 3 --height 2 --out "$tmp/plain.png" "$tmp/plain.js"
expect_out "no context picture" "3x2 0" python3 -c '
import sys; sys.path.insert(0, sys.argv[1]); import webgl_compare as w
width, height, rows = w.read_png(sys.argv[2]); print("%dx%d %s" % (width, height, " ".join(str(v) for v in sorted(set(b"".join(rows))))) )' \
  "$here" "$tmp/plain.png"
echo 'console.log("before"); throw new Error("boom")' >"$tmp/throws.js"
out=$("$CLI" webgl "$tmp/throws.js" 2>"$tmp/err"); rc=$?
if [ $rc -ne 1 ] || [ "$out" != "before" ] || ! grep -q "Uncaught Error: boom" "$tmp/err"; then
  echo "FAIL uncaught exception: status $rc, stdout $out, stderr $(cat "$tmp/err")"; fails=$((fails+1))
fi
expect_fail "width not a number" "$CLI" webgl --width ten "$tmp/plain.js"
expect_fail "width zero" "$CLI" webgl --width 0 "$tmp/plain.js"
expect_fail "height past the limit" "$CLI" webgl --height 4097 "$tmp/plain.js"
expect_fail "no script" "$CLI" webgl --width 2
expect_fail "missing script" "$CLI" webgl "$tmp/none.js"
finish
