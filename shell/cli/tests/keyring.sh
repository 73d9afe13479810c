#!/usr/bin/env bash
# The real Secret Service: a private session bus with gnome-keyring. Skipped
# (code 77) when the tools are not installed or the keyring cannot start.
set -euo pipefail
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  if ! command -v "$tool" >/dev/null; then echo "skip: $tool not installed"; exit 77; fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -euo pipefail -c '
  # A login keyring with a throw-away password: an empty one makes the daemon ask a prompter.
  if ! printf "ombrix-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 ||
     ! gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; then
    echo "skip: gnome-keyring-daemon did not start"; exit 77
  fi
  out=$("$STORE" --credentials secret open)
  [ "$out" = "{\"fallback\":false,\"movedAside\":null}" ] || { echo "FAIL: open gave $out"; exit 1; }
  key=$(secret-tool lookup service dev.ombrix.Browser username db-key)
  [[ $key =~ ^[0-9a-f]{64}$ ]] || { echo "FAIL: stored key [$key]"; exit 1; }
  [ ! -e "$XDG_DATA_HOME/dev.ombrix.Browser/.dbkey" ] || { echo "FAIL: key file written"; exit 1; }
  out=$("$STORE" --credentials secret open)
  [ "$out" = "{\"fallback\":false,\"movedAside\":null}" ] || { echo "FAIL: second open gave $out"; exit 1; }
  [ "$(secret-tool lookup service dev.ombrix.Browser username db-key)" = "$key" ] || { echo "FAIL: key changed"; exit 1; }
  echo "keyring: ok"
'
