# render URL: pages from loopback peers (python3 http.server with scripted
# paths, python3-h2 over TLS from a test CA) through the page loader.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
PY=/usr/bin/python3
mkdir -p "$tmp/www"
probe() {
  local size w
  size=$("$CLI" image --rgba "$tmp/probe.rgba" "$1" | cut -d' ' -f1) || return 1
  w=${size%x*}
  od -An -tx1 -j $(( ($3 * w + $2) * 4 )) -N4 "$tmp/probe.rgba" | tr -d ' \n'
}
start_loader_peer
cat > "$tmp/www/page.html" <<'H'
<style>body{margin:0} #a{background:#f00;width:100px;height:50px}</style>
<link rel=stylesheet href=green.css><div id=a></div><img src=missing.png>
H
printf '#a{background:#0f0}' > "$tmp/www/green.css"

expect_out "a page over http" "200x82" "$CLI" render "$base/page.html" --width 200 -o "$tmp/page.png"
expect_out "its linked sheet applies" "00ff00ff" probe "$tmp/page.png" 10 10
expect_out "a window height" "200x30" "$CLI" render "$base/page.html" --width 200 --height 30 -o "$tmp/top.png"
expect_out "a file path" "200x82" "$CLI" render "$tmp/www/page.html" --width 200 -o "$tmp/local.png"
expect_out "loads its sheet from beside it" "00ff00ff" probe "$tmp/local.png" 10 10
# A <video> shows its first frame (a red VP8 clip made here with ffmpeg), over
# http and from a local page alike; a video without a decodable frame keeps
# its placeholder.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:size=64x48:rate=10 -t 0.5 \
  -c:v libvpx -g 5 "$tmp/www/red.webm"
printf 'not a webm' > "$tmp/www/broken.webm"
cat > "$tmp/www/video.html" <<'H'
<style>body{margin:0} video{display:block}</style>
<video src=red.webm width=64 height=48></video><video src=broken.webm width=64 height=48></video>
H
expect_out "a page with videos" "100x96" "$CLI" render "$base/video.html" --width 100 --height 96 -o "$tmp/video.png"
red_pixel() { probe "$1" "$2" "$3" | cut -c1-2; }
expect_out "the video's first frame over http" "fe" red_pixel "$tmp/video.png" 32 24
first_video=$(probe "$tmp/video.png" 32 24) second_video=$(probe "$tmp/video.png" 32 72)
expect_out "a broken video keeps its placeholder" "differs" sh -c "[ '$first_video' != '$second_video' ] && echo differs"
expect_out "a local page's video" "100x96" "$CLI" render "$tmp/www/video.html" --width 100 --height 96 -o "$tmp/video-local.png"
expect_out "the video's first frame from a file" "fe" red_pixel "$tmp/video-local.png" 32 24
# The error page has no DOCTYPE: quirks mode drops the heading's top margin.
expect_out "an empty 404 renders the error page" "300x189" "$CLI" render "$base/empty404" --width 300 -o "$tmp/404.png"
expect_out "bad url" "bad url http://[oops" sh -c "\"$CLI\" render 'http://[oops' --width 100 -o \"$tmp/x.png\" 2>&1; true"
expect_fail "bad url status" "$CLI" render "http://[oops" --width 100 -o "$tmp/x.png"
closed=$(free_port)
expect_out "a failed fetch prints its error" "connect 127.0.0.1:$closed: Connection refused" \
  sh -c "\"$CLI\" render http://127.0.0.1:$closed/ --width 100 -o \"$tmp/x.png\" 2>&1; true"
expect_fail "a failed fetch's status" "$CLI" render "http://127.0.0.1:$closed/" --width 100 -o "$tmp/x.png"
expect_fail "an unsupported scheme" "$CLI" render "ftp://127.0.0.1/x" --width 100 -o "$tmp/x.png"
expect_fail "a bad --timeout" "$CLI" render "$base/page.html" --width 100 --timeout never -o "$tmp/x.png"

# OMBRIX_TIMING: nine phase lines in order, the loader's marks and a line per sub-resource.
OMBRIX_TIMING= "$CLI" render "$base/page.html" --width 200 -o "$tmp/t.png" 2>"$tmp/timing" >/dev/null
expect_out "nine phase lines in order" \
  "fetch (page+css+images)|fonts|scripts|post-script css|cascade + layout|bg images|images+links|display list|raster (200x82)" \
  sh -c "grep -E '^\[timing\] [^ ]' \"$tmp/timing\" | sed -E 's/^\[timing\] (.*): [0-9]+\.[0-9]ms$/\1/' | paste -sd'|'"
expect_out "the loader's marks" "page|stylesheets|scripts fetch|web fonts|images|iframe cascade" \
  sh -c "grep -E '^\[timing\]  fetch/' \"$tmp/timing\" | sed -E 's/^\[timing\]  fetch\/(.*): [0-9]+\.[0-9]ms$/\1/' | paste -sd'|'"
expect_out "a line per sub-resource" "ok $base/green.css|FAIL $base/missing.png" \
  sh -c "grep -E '^\[timing\]   res [0-9]+ms ' \"$tmp/timing\" | sed -E 's/^\[timing\]   res [0-9]+ms //' | paste -sd'|'"
expect_out "no timing lines without the switch" "0" sh -c \
  "\"$CLI\" render \"$base/page.html\" --width 200 -o \"$tmp/t.png\" 2>&1 >/dev/null | grep -c timing; true"

# OMBRIX_DUMP_DOM: the matching elements with their depth, then the count.
cat > "$tmp/www/two.html" <<'H'
<p id=one class='a "b\'>x</p><div><p style="color:red">y</p></div>
H
OMBRIX_DUMP_DOM=p "$CLI" render "$base/two.html" --width 100 -o "$tmp/d.png" 2>"$tmp/dump" >/dev/null
expect_out "element dump" \
  '[dom]    <p> id="one" class="a \"b\\" style="" children=1|[dom]     <p> id="" class="" style="color:red" children=1|[dom] 2 element(s) matched "p" after scripts' \
  sh -c "grep '^\[dom\]' \"$tmp/dump\" | paste -sd'|'"

# HTTP/2 over TLS: the scripted python3-h2 peer answers "hello PATH".
make_test_pki "$tmp" || { echo "FAIL test PKI"; exit 1; }
h2port=$(free_port)
"$PY" "$(dirname "$0")/h2_peer.py" "$h2port" "$tmp/server.pem" "$tmp/server.key" "$tmp/h2.log" >/dev/null 2>&1 &
pids+=($!)
wait_port "$h2port" || { echo "FAIL h2 peer did not start"; exit 1; }
expect_out "a page over h2" "200x64" "$CLI" render "https://a.test:$h2port/page" --ca "$tmp/ca.pem" \
  --resolve a.test=127.0.0.1 --width 200 -o "$tmp/h2.png"
expect_out "asked over h2" "1" grep -c "GET /page" "$tmp/h2.log"
expect_fail "an untrusted certificate" "$CLI" render "https://a.test:$h2port/page" --resolve a.test=127.0.0.1 \
  --width 200 -o "$tmp/h2.png"
finish
