#!/usr/bin/env bash
# ombrix-store's engine site storage, settings, window size and window labels
# from outside; engine-sites.db is read with the independent SQLCipher client.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got [$1], want [$2]"; }
probe() { "$PROBE" "$@" | sed '1{/^ok$/d}'; }
d=$tmp/data cred=$tmp/cred
store() { "$STORE" --data-dir "$d" --credentials "fake:$cred" "$@"; }

# Site storage keeps the exact bytes, one row per origin and kind.
expect_eq "$(store engine-get https://a.test local)" null "nothing stored yet"
before=$(date +%s)
printf 'first' | store engine-put https://a.test local -
printf 'tab\there "quoted" \\ \xc3\xa9\n' >"$tmp/value"
store engine-put https://a.test local "$tmp/value"
printf 'db' | store engine-put https://a.test idb
after=$(date +%s)
expect_eq "$(store engine-get https://a.test local)" '"tab\there \"quoted\" \\ é\n"' "engine-get"
expect_eq "$(store engine-get https://a.test idb)" '"db"' "other kind"
key=$(cat "$cred")
sites=$d/engine-sites.db
expect_eq "$(probe "$sites" "PRAGMA key='$key';" "SELECT count(*) FROM engine_storage;")" 2 "rows"
expect_eq "$(probe "$sites" "PRAGMA key='$key';" "SELECT hex(data) FROM engine_storage WHERE kind='local';")" \
  "$(od -An -tx1 "$tmp/value" | tr -d ' \n' | tr a-f A-F)" "stored bytes"
want_sql=$'CREATE TABLE engine_storage (\n    origin TEXT NOT NULL,\n    kind TEXT NOT NULL,\n    data TEXT NOT NULL,\n    updated_at INTEGER NOT NULL DEFAULT 0,\n    PRIMARY KEY (origin, kind)\n)'
expect_eq "$(probe "$sites" "PRAGMA key='$key';" "SELECT sql FROM sqlite_master WHERE name='engine_storage';")" "$want_sql" "table text"
expect_eq "$(probe "$sites" "PRAGMA key='$key';" "PRAGMA journal_mode;")" delete "journal mode"
t=$(probe "$sites" "PRAGMA key='$key';" "SELECT typeof(updated_at) || ' ' || updated_at FROM engine_storage WHERE kind='local';")
[[ $t =~ ^integer\ ([0-9]+)$ ]] || fail "updated_at: $t"
[ "${BASH_REMATCH[1]}" -ge "$before" ] && [ "${BASH_REMATCH[1]}" -le "$after" ] || fail "updated_at ${BASH_REMATCH[1]} outside $before..$after"

# Under another key the site database is moved aside and made afresh.
probe "$d/browser.db" "PRAGMA key='$key';" "PRAGMA rekey='$(printf 'c%.0s' $(seq 64))';" >/dev/null
printf '%s' "$(printf 'c%.0s' $(seq 64))" >"$cred"
expect_eq "$(store --now 777 engine-get https://a.test local 2>"$tmp/err")" null "after a key change"
expect_eq "$(cat "$tmp/err")" "WARN browser_lib::engine_storage: engine-sites.db unreadable with current key; recreating" "site warning"
[ -f "$d/engine-sites.db.unreadable-777" ] || fail "unreadable site database not moved aside"
expect_eq "$(probe "$d/engine-sites.db.unreadable-777" "PRAGMA key='$key';" "SELECT data FROM engine_storage WHERE kind='idb';")" db "old site rows kept"

# Settings through the command surface.
expect_eq "$(store call setting_get '{"key":"theme"}')" null "missing setting"
expect_eq "$(store call setting_set '{"key":"theme","value":"dark"}')" null "setting_set"
expect_eq "$(store call setting_get '{"key":"theme"}')" '"dark"' "setting_get"
if store call setting_get '{"key":7}' 2>"$tmp/err"; then fail "ill-typed key accepted"; fi
expect_eq "$(cat "$tmp/err")" 'invalid args `key` for command `setting_get`: expected string, found 7' "argument error"
if store call setting_set '{"key":"k"}' 2>"$tmp/err"; then fail "missing value accepted"; fi
expect_eq "$(cat "$tmp/err")" 'invalid args `value` for command `setting_set`: command setting_set missing required key value' "missing argument"

# Window size: saved rounded, read back raised to the minimum.
expect_eq "$(store window-size)" '{"width":1280.0,"height":820.0}' "default size"
store window-size-save 1440.6 899.5
expect_eq "$(store call setting_get '{"key":"window_size"}')" '"1441x900"' "saved size"
expect_eq "$(store window-size)" '{"width":1441.0,"height":900.0}' "opening size"
store window-size-save 199.9 900
store window-size-save nan 900
store window-size-save 900 inf
expect_eq "$(store call setting_get '{"key":"window_size"}')" '"1441x900"' "refused sizes"
store call setting_set '{"key":"window_size","value":"800x600"}' >/dev/null
expect_eq "$(store window-size)" '{"width":1000.0,"height":680.0}' "minimum size"

# Window labels: digits only, two in a row differ.
a=$("$STORE" new-window-label) b=$("$STORE" new-window-label)
[[ $a =~ ^[0-9]{14,}$ ]] || fail "label $a"
[ "$a" != "$b" ] || fail "two labels alike"
echo "sites: ok"
