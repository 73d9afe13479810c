# Helpers of the window tests: a headless X server with a session bus, the
# browser started in it with a fresh data directory, bounded waits.
# Sourced by the tests; OMBRIX and OMBRIX_CLI name the programs.

for tool in xvfb-run dbus-run-session import xdotool convert python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
# Under the sanitizer build, what the desktop libraries keep until exit is not the browser's leak.
tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tests_dir/lsan_desktop_libraries.supp:print_suppressions=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}suppressions=$tests_dir/ubsan_desktop_libraries.supp"
mkdir -p "$XDG_DATA_HOME"
log=$work/ombrix.log
app_pid=

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "--- browser log"; tail -40 "$log"; }
  exit 1
}

# Runs the rest of the test inside the X server and session bus. With
# WINDOW_TEST_NO_SERVICES=1 the bus starts no services on demand: no keyring
# daemon comes up to open its password prompt, which holds the pointer and
# keyboard until the browser withdraws it as its start stops waiting for the
# store (the store then keeps its key in the key file).
run_in_display() {
  if [ -z "${OMBRIX_IN_DISPLAY:-}" ]; then
    local bus=()
    if [ -n "${WINDOW_TEST_NO_SERVICES:-}" ]; then
      printf '%s\n' '<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>' \
        '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>' \
        >"$work/session-bus.conf"
      bus=(--config-file="$work/session-bus.conf")
    fi
    # The display number comes from this process's id, not from xvfb-run -a,
    # whose look for a free number races when several window tests start at
    # once (two servers then claim one number and a browser finds none).
    local display=$(($$ % 50000 + 1000))
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    # A network of its own with only loopback up, where the system allows one:
    # a test that goes wrong (a stray search from the address bar) cannot reach
    # past 127.0.0.1.
    local net=()
    if command -v ip >/dev/null && unshare -n true 2>/dev/null; then
      net=(unshare -n sh -c 'ip link set lo up && exec "$@"' sh)
    fi
    OMBRIX_IN_DISPLAY=1 exec "${net[@]}" xvfb-run -n "$display" -s "-screen 0 1280x900x24" \
      dbus-run-session "${bus[@]}" -- bash "$0" "$@"
  fi
}

# The browser starts without its first-run splash and onboarding, which would
# cover the window the test clicks in, unless WINDOW_TEST_FIRST_RUN=1.
start_browser() {
  local quiet=(--no-first-run)
  [ -n "${WINDOW_TEST_FIRST_RUN:-}" ] && quiet=()
  "$OMBRIX" --data-dir "$work/profile" "${quiet[@]}" "$@" >"$log" 2>&1 &
  app_pid=$!
}

# free_port prints a free TCP port of 127.0.0.1 that no other test holds.
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/test-ports.sh"

# Waits until 127.0.0.1:PORT takes connections, at most 30 s.
wait_for_port() {
  local port=$1
  local end=$((SECONDS + 30))
  until python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "the loopback server did not start"
    sleep 0.2
  done
}

# Serves $work/site on a free port of 127.0.0.1 (named in $port); the server
# ends with the test, or by itself after at most five minutes.
serve_site() {
  port=$(free_port)
  timeout 300 python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_for_port "$port"
}

# Waits until a window's title is exactly TITLE, at most SECONDS; every
# browser window title seen meanwhile goes to $work/titles.txt, and they are
# listed when none matches.
wait_for_window_title() {
  local title=$1 seconds=$2
  local end=$((SECONDS + seconds))
  until xdotool search --name "^$title\$" >/dev/null 2>&1; do
    xdotool search --name 'Ombrix Browser' getwindowname 2>/dev/null >>"$work/titles.txt"
    if [ $SECONDS -ge $end ]; then
      sort -u "$work/titles.txt" | sed 's/^/window title seen: /'
      fail "no window titled \"$title\""
    fi
    sleep 0.3
  done
}

# Types ADDRESS and waits up to SECONDS for the window titled TITLE; on a busy
# machine the address field can take only the first letters, so the address is
# typed again, at most three times in all, before the test fails.
open_address() {
  local address=$1 title=$2 seconds=$3 attempt
  for attempt in 1 2 3; do
    type_address "$address"
    local end=$((SECONDS + seconds / 3))
    while [ $SECONDS -lt $end ]; do
      xdotool search --name "^$title\$" >/dev/null 2>&1 && return 0
      sleep 0.3
    done
  done
  wait_for_window_title "$title" 1
}

# Ctrl+L focuses the address field and selects its text, which typing
# replaces; the pointer rests over the window, which then takes the keys.
type_address() {
  xdotool mousemove 640 400
  xdotool key ctrl+l
  sleep 0.5
  xdotool type --delay 30 "$1"
  sleep 0.3
  xdotool key Return
}

# Sets rx ry rw rh to the main window's last logged tab layout: the content area.
read_content_rect() {
  read -r rx ry rw rh < <(grep -o 'layout main tab-[^ ]* [0-9.,x -]*' "$log" | tail -1 | awk '{split($4,a,","); split($5,b,"x"); print a[1], a[2], b[1], b[2]}')
  echo "content rect $rx,$ry ${rw}x$rh"
}

# Waits until the log holds a line with TEXT, at most SECONDS.
wait_for_log() {
  local text=$1 seconds=$2
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    grep -qF -- "$text" "$log" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the browser ended before logging \"$text\""
    sleep 0.2
  done
  fail "no \"$text\" within $seconds s"
}

# Takes screenshots of the root window until CHECK (a command given the PNG
# path) succeeds, at most SECONDS.
screenshot_until() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    if import -window root "$work/screen.png" 2>/dev/null && "$@" "$work/screen.png"; then
      # OMBRIX_TEST_SCREENS keeps the screen that passed, for a person to look at.
      [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/screen.png" "$OMBRIX_TEST_SCREENS/$(basename "$0" .sh).png"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Prints the id of the browser's window, waiting at most SECONDS (10).
main_window_id() {
  local wid="" end=$((SECONDS + ${1:-10}))
  # A search fails as a whole (BadWindow) when some window goes away while it
  # reads the names, as a closing popup does: it is asked again.
  until wid=$(xdotool search --name 'Ombrix Browser$' 2>/dev/null | head -1) && [ -n "$wid" ]; do
    [ $SECONDS -lt $end ] || fail "no window named Ombrix Browser" >&2
    sleep 0.3
  done
  echo "$wid"
}

# Waits at most 30 s for the browser to end after its last window closed and
# expects status 0.
expect_exit_zero() {
  local end=$((SECONDS + 30))
  while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  kill -0 "$app_pid" 2>/dev/null && fail "the browser still runs 30 s after its windows closed"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || fail "the browser ended with status $status"
}

# Closes the main window as the user would and expects the process to end with 0.
close_and_expect_exit_zero() {
  local wid
  wid=$(main_window_id) || exit 1
  python3 "$here/close_window.py" "$wid" || fail "could not ask the window to close"
  expect_exit_zero
}

# Closes every browser window as the user would; the process ends with 0.
close_all_and_expect_exit_zero() {
  local wid
  for wid in $(xdotool search --name 'Ombrix Browser$'); do
    python3 "$here/close_window.py" "$wid" || fail "could not ask window $wid to close"
  done
  expect_exit_zero
}
