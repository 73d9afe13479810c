#!/usr/bin/env bash
# The GPU view: with OMBRIX_GPU_VIEW set, a second window "Ombrix GPU view"
# shows each engine frame again through the GPU compositor on a Vulkan window
# surface (lavapipe here). A capture of that window equals the frame, that is
# `ombrix-cli render` of the page, within the compositor's edge tolerance.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_test_lib.bash"
run_in_display "$@"
command -v vulkaninfo >/dev/null && ! vulkaninfo --summary >/dev/null 2>&1 && { echo "skipped: no Vulkan device"; exit 77; }

mkdir -p "$work/site"
cat >"$work/site/page.html" <<'HTML'
<!doctype html><html><body style="margin:0;background:#f4f1ea">
<div style="height:120px;background:#1b5fb8"></div>
<div style="margin:30px;width:300px;height:160px;background:#d83b2b"></div>
<div style="margin:30px;width:500px;height:90px;background:#2f9e55"></div>
<div style="height:900px;background:#e8c547"></div>
</body></html>
HTML
serve_site
url="http://127.0.0.1:$port/page.html"
OMBRIX_GPU_VIEW=1 start_browser "ombrix://engine-view?url=$url"
wait_for_log "gpu-view: enabled (window open, waiting for engine frames)" 30
wait_for_log "engine_session_load_url width " 30
wait_for_log "gpu-view: swapchain up (" 60
wait_for_log "gpu-view: presented " 60
grep -q "gpu-view: no usable GPU surface" "$log" && fail "a frame found no GPU surface"
width=$(grep -o 'engine_session_load_url width [0-9]*' "$log" | head -1 | awk '{print $3}')

"$OMBRIX_CLI" render "$url" --width "$width" -o "$work/page.png" >/dev/null || fail "ombrix-cli render failed"
# The window shows the frame's top-left corner at one frame pixel per screen pixel.
convert "$work/page.png" -crop 1000x700+0+0 +repage "$work/corner.png"
gpu_window=$(xdotool search --name '^Ombrix GPU view$' | head -1)
[ -n "$gpu_window" ] || fail "no window named Ombrix GPU view"
shows_frame() {
  import -window "$gpu_window" "$work/window.png" 2>/dev/null &&
    convert "$work/window.png" -crop 1000x700+0+0 +repage "$work/gpu.png" &&
    python3 "$here/screen_check.py" same "$work/gpu.png" "$work/corner.png" 0 0 1000 700 2
}
end=$((SECONDS + 30))
until shows_frame; do
  [ $SECONDS -lt $end ] || { [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work"/window.png "$work"/corner.png "$OMBRIX_TEST_SCREENS/"; fail "the GPU view never showed the frame"; }
  sleep 0.5
done
echo "the GPU view shows the engine frame ($(grep -c 'gpu-view: presented' "$log") frames presented)"

close_and_expect_exit_zero
echo "ok"
