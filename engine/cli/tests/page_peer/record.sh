#!/usr/bin/env bash
# Records the chromium references of page_peer.sh: each NAME.html (or the
# ones named) through Debian's headless chromium, its timers run on
# chromium's virtual time, the dump written to NAME.chromium.html.
set -euo pipefail
cd "$(dirname "$0")"
names=("$@")
[ ${#names[@]} -gt 0 ] || for f in *.html; do case "$f" in *.chromium.html) ;; *) names+=("${f%.html}") ;; esac; done
for name in "${names[@]}"; do
  chromium --headless --no-sandbox --virtual-time-budget=10000 --dump-dom "file://$PWD/$name.html" 2>/dev/null > "$name.chromium.html"
done
