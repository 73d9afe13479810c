#!/usr/bin/env bash
# ombrix-store from outside: the database it writes is checked with an
# independent SQLCipher client ($PROBE) and with Debian's plain sqlite3.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got [$1], want [$2]"; }
expect_has() { case "$1" in *"$2"*) ;; *) fail "$3: [$1] lacks [$2]" ;; esac; }
mode_of() { stat -c %a "$1"; }
# The independent client; the key pragma's own "ok" row is dropped.
probe() { "$PROBE" "$@" | sed '1{/^ok$/d}'; }

expect_eq "$("$STORE" fts-query 'Red apple (FRESH)')" '"red" "apple" "fresh"' "fts-query"
expect_eq "$("$STORE" fts-query '(*)')" '' "fts-query without words"

# First start: a credential store without a secret gets a new key; no key file.
d=$tmp/first cred=$tmp/first.cred
expect_eq "$("$STORE" --data-dir "$d" --credentials "fake:$cred" open)" '{"fallback":false,"movedAside":null}' "first open"
key=$(cat "$cred")
[[ $key =~ ^[0-9a-f]{64}$ ]] || fail "stored key is not 64 hex digits"
[ ! -e "$d/.dbkey" ] || fail "key file written while the store answered"
expect_eq "$(mode_of "$d")" 700 "data directory mode"

# The independent client reads the schema with the passphrase and sees WAL mode.
tables=$(probe "$d/browser.db" "PRAGMA key='$key';" \
  "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE '%\_%' ESCAPE '\\' ORDER BY name);")
expect_eq "$tables" "bookmarks,downloads,history,sessions,settings" "plain tables"
expect_eq "$(probe "$d/browser.db" "PRAGMA key='$key';" "PRAGMA journal_mode;")" "wal" "journal mode"
expect_eq "$(probe "$d/browser.db" "PRAGMA key='$key';" \
  "SELECT count(*) FROM sqlite_master WHERE name IN ('page_text','highlight_text','research_pages','history_meta');")" \
  4 "full-text and research tables"

# Plain SQLite and the key text taken as a raw key both see noise.
plain=$(sqlite3 "$d/browser.db" "SELECT count(*) FROM sqlite_master;" 2>&1 || true)
expect_has "$plain" "file is not a database" "debian sqlite3"
raw=$(probe "$d/browser.db" "PRAGMA key=\"x'$key'\";" "SELECT count(*) FROM sqlite_master;" || true)
expect_eq "$raw" "error: file is not a database" "raw key"

# Commands, one at a time and in a batch.
expect_eq "$("$STORE" --data-dir "$d" --credentials "fake:$cred" call db_key_is_fallback)" false "call"
if "$STORE" --data-dir "$d" --credentials "fake:$cred" call no_such_command 2>"$tmp/err"; then fail "unknown command succeeded"; fi
expect_eq "$(cat "$tmp/err")" "Command no_such_command not found" "unknown command"
batch=$(printf '{"cmd":"db_key_is_fallback","args":{}}\n\n{"cmd":"nope","args":{}}\n{"args":{}}\n' |
  "$STORE" --data-dir "$d" --credentials "fake:$cred" batch -)
expect_eq "$batch" $'{"ok":false}\n{"err":"Command nope not found"}\n{"err":"missing argument cmd"}' "batch"

# A wrong key: the old database is moved aside intact and still opens with its key.
probe "$d/browser.db" "PRAGMA key='$key';" "INSERT INTO settings(key, value) VALUES ('kept', 'yes');"
printf '%s' "$(printf 'b%.0s' $(seq 64))" >"$cred"
out=$("$STORE" --data-dir "$d" --credentials "fake:$cred" --now 1234 open 2>"$tmp/err")
expect_eq "$out" '{"fallback":false,"movedAside":"browser.db.unreadable-1234"}' "wrong key open"
expect_eq "$(cat "$tmp/err")" $'WARN browser_lib::storage: browser.db unreadable with current key; recreating\nWARN browser_lib::storage: moved unreadable database to browser.db.unreadable-1234' "wrong key warnings"
expect_eq "$(probe "$d/browser.db.unreadable-1234" "PRAGMA key='$key';" "SELECT value FROM settings WHERE key='kept';")" yes "old rows kept"
expect_eq "$(probe "$d/browser.db" "PRAGMA key='$(cat "$cred")';" "SELECT count(*) FROM settings;")" 0 "new database empty"
if grep -rq "$key" "$tmp/err"; then fail "key in a log line"; fi

# Carry-over: a database made under the key file stays readable when the store starts working.
d=$tmp/carry cred=$tmp/carry.cred
expect_eq "$("$STORE" --data-dir "$d" --credentials none open 2>"$tmp/err")" '{"fallback":true,"movedAside":null}' "key file open"
expect_eq "$(cat "$tmp/err")" "WARN browser_lib::storage: keychain unavailable or blocked; using key file fallback" "fallback warning"
filekey=$(cat "$d/.dbkey")
expect_eq "$("$STORE" --data-dir "$d" --credentials "fake:$cred" open)" '{"fallback":false,"movedAside":null}' "carry-over open"
expect_eq "$(cat "$cred")" "$filekey" "key carried to the store"
expect_eq "$(probe "$d/browser.db" "PRAGMA key='$filekey';" "SELECT count(*) FROM sqlite_master WHERE name='settings';")" 1 "carried key opens"

# A read error is no answer: nothing is written to the store.
d=$tmp/readerror cred=$tmp/readerror.cred
printf '!error' >"$cred"
expect_eq "$("$STORE" --data-dir "$d" --credentials "fake:$cred" open 2>/dev/null)" '{"fallback":true,"movedAside":null}' "read error open"
expect_eq "$(cat "$cred")" '!error' "read error left the store alone"

# A store that never answers: start-up goes on after about 4 seconds with a private key file.
d=$tmp/hang
start=$(date +%s)
expect_eq "$("$STORE" --data-dir "$d" --credentials hang call db_key_is_fallback 2>"$tmp/err")" true "hang"
took=$(($(date +%s) - start))
# At least the 4-second wait (the clock counts whole seconds); the upper bound
# only catches a wait that never ends, on a loaded machine.
[ "$took" -ge 3 ] && [ "$took" -le 60 ] || fail "hang took ${took}s"
expect_eq "$(grep -c 'keychain unavailable' "$tmp/err")" 1 "hang warns once"
expect_eq "$(mode_of "$d/.dbkey")" 600 "key file mode"
[[ $(cat "$d/.dbkey") =~ ^[0-9a-f]{64}$ ]] || fail "key file content"
expect_eq "$(wc -c <"$d/.dbkey")" 64 "key file has no newline"
echo "store: ok"
