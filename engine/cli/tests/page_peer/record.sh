#!/usr/bin/env bash
# Records the chromium references of page_peer.sh: each NAME.html (or the
# ones named) through Debian's headless chromium, its timers run on
# chromium's virtual time, the dump written to NAME.chromium.html. A page
# with a NAME.server.py beside it is loaded from that server on a free
# loopback port.
set -euo pipefail
cd "$(dirname "$0")"
names=("$@")
[ ${#names[@]} -gt 0 ] || for f in *.html; do case "$f" in *.chromium.html) ;; *) names+=("${f%.html}") ;; esac; done
. ../../../../scripts/test-ports.sh
for name in "${names[@]}"; do
  url="file://$PWD/$name.html" server=
  if [ -f "$name.server.py" ]; then
    port=$(free_port)
    python3 "$name.server.py" "$port" & server=$!
    sleep 1
    url="http://127.0.0.1:$port/$name.html"
  fi
  chromium --headless --no-sandbox --virtual-time-budget=10000 --dump-dom "$url" 2>/dev/null > "$name.chromium.html"
  [ -z "$server" ] || kill "$server"
done
