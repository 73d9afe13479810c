# page_peer: the pages of page_peer/ run through `page` and their document
# dumps compared with a headless chromium's, recorded once into
# page_peer/NAME.chromium.html (page_peer/record.sh writes them). Each page's
# scripts write what they saw into the document, so a dump that differs names
# the behaviour that went wrong. Pages that call a loopback server (NAME.server
# beside them) get it started on a free port for their run.
. "$(dirname "$0")/lib.sh"
pages="$(dirname "$0")/page_peer"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for page in "$pages"/*.html; do
  case "$page" in *.chromium.html) continue ;; esac
  name=$(basename "$page" .html)
  want="$pages/$name.chromium.html"
  [ -f "$want" ] || { echo "FAIL $name: no chromium reference"; fails=$((fails+1)); continue; }
  args=()
  if [ -f "$pages/$name.server.py" ]; then
    port=$(free_port)
    python3 "$pages/$name.server.py" "$port" & server=$!
    wait_port "$port"
    args=(--url "http://127.0.0.1:$port/$name.html")
  fi
  bounded "$CLI" page "$page" --dump html "${args[@]}" > "$tmp/got" 2>"$tmp/err"; rc=$?
  [ ${#args[@]} -eq 0 ] || { kill "$server"; wait "$server" 2>/dev/null; }
  if [ $rc -ne 0 ]; then
    echo "FAIL $name: page failed: $(head -c 400 "$tmp/err")"; fails=$((fails+1)); continue
  fi
  if ! diff -u "$want" "$tmp/got" > "$tmp/diff"; then
    echo "FAIL $name differs from chromium:"; head -40 "$tmp/diff"; fails=$((fails+1))
  fi
done
finish
