#!/usr/bin/env bash
# Runs the chrome's browser tests (test/e2e/*.test.js, one file after another) in one engine against
# the built chrome in dist/: `run.sh chromium` (headless, through playwright-core)
# or `run.sh webkit` (MiniBrowser through WebKitWebDriver, in a headless X
# server). Exits 77 when the engine is not installed (scripts/install-deps.sh
# installs both).
#
# A test that does not end within 150 s fails, and a file that has not ended
# within 240 s is stopped (a browser that stopped answering its driver would
# otherwise hold the whole run); a file with a failure runs once more on its
# own: on a loaded machine a real engine now and then misses a step, and a
# second failure of the same file fails the run.
set -uo pipefail
engine=${1:-chromium}
ui=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The engines keep their profiles and caches in the test's own directory.
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
cd "$ui" || exit 1
case $engine in
  chromium)
    command -v "${OMBRIX_CHROMIUM:-/usr/bin/chromium}" >/dev/null || { echo "skipped: chromium is missing"; exit 77; }
    OMBRIX_ENGINE=chromium bash "$ui/test/e2e/run.sh" --files
    exit $?
    ;;
  webkit)
    for tool in xvfb-run WebKitWebDriver; do
      command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
    done
    ls /usr/lib/x86_64-linux-gnu/webkit2gtk-4.*/MiniBrowser >/dev/null 2>&1 || { echo "skipped: MiniBrowser is missing"; exit 77; }
    export WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
    # A display number of this process's own: xvfb-run -a races with the window
    # tests starting beside it.
    display=$(($$ % 50000 + 1000))
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    OMBRIX_ENGINE=webkit xvfb-run -n "$display" -s "-screen 0 1280x900x24" bash "$ui/test/e2e/run.sh" --files
    exit $?
    ;;
  --files)
    # Each test file in the engine named by OMBRIX_ENGINE (set above), retried once.
    failed=()
    for file in test/e2e/*.test.js; do
      timeout -k 10 240 node --test --test-concurrency=1 --test-timeout=150000 "$file" && continue
      echo "# $file failed in $OMBRIX_ENGINE: running it once more"
      timeout -k 10 240 node --test --test-concurrency=1 --test-timeout=150000 "$file" || failed+=("$file")
    done
    [ ${#failed[@]} -eq 0 ] || { echo "# failed twice in $OMBRIX_ENGINE: ${failed[*]}"; exit 1; }
    exit 0
    ;;
  *)
    echo "usage: run.sh chromium|webkit" >&2
    exit 2
    ;;
esac
