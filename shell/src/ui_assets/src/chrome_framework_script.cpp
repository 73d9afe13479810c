/*
 * Holds the script that turns presses and link clicks in the chrome into plugin commands, posted
 * as a cmd and its args.
 */
#include "ui_assets/chrome_framework_script.h"

namespace ui_assets {

// The press listener runs in the capture phase, ahead of the target's own handlers, and looks at
// the target itself, not its ancestors. The click listener sits on the window in the bubble phase,
// so it sees whether an earlier handler called preventDefault. Relative links resolve against the
// document's base before the scheme is tested. A failed post is swallowed, whether it throws or
// rejects.
std::string_view chrome_framework_script() {
  return R"js((() => {
  const send = (cmd, args) => {
    try {
      Promise.resolve(window.webkit.messageHandlers.ombrix.postMessage({ cmd, args })).catch(() => {});
    } catch (e) {}
  };
  document.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    const t = e.target;
    if (!(t instanceof Element) || t.getAttribute('data-drag-region') !== 'true') return;
    if (e.detail === 2) {
      send('plugin:window|internal_toggle_maximize', {});
    } else if (e.detail === 1) {
      send('plugin:window|start_dragging', {});
    }
  }, true);
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!a) return;
    if (a.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try {
      url = new URL(a.getAttribute('href'), document.baseURI);
    } catch (err) {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    send('plugin:opener|open_url', { url: url.href });
  });
})();
)js";
}

}  // namespace ui_assets
