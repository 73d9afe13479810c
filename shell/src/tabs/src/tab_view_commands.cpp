/*
 * Carries out commands on a single tab: navigation, focus, zoom, muting and reading its address.
 * Each one turns window and tab id into a view label through window_tab, and returns that error
 * without touching a view if the lookup fails. The host then does the work, with muting done by a
 * script built here.
 */
#include "shell/log.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "url/url.h"

namespace tabs {

base::Result<void> run_tab_operation(host::Platform& app, std::string_view window, std::string_view tab_id,
                                     TabOperation operation) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  switch (operation) {
    case TabOperation::GoBack: return app.go_back(*label);
    case TabOperation::GoForward: return app.go_forward(*label);
    case TabOperation::Stop: return app.stop_loading(*label);
    case TabOperation::Reload: return app.reload(*label);
    case TabOperation::Focus: return app.focus_webview(*label);
  }
  // Reached only by a value outside the cases above; it does nothing and reports success.
  return {};
}

base::Result<void> set_tab_zoom(host::Platform& app, std::string_view window, std::string_view tab_id, double factor) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  // The host's refusal is logged and not returned, so an error from this function comes from the
  // tab lookup alone.
  if (auto r = app.set_zoom(*label, factor); !r)
    shell::log_warn(kTabsLogTarget, "zoom of " + *label + " refused: " + r.error());
  return {};
}

// The first pass reaches only the media elements already present, so muting also installs an
// observer that mutes those added later. It is kept on window so that a second mute adds no other
// and unmuting can disconnect it.
std::string mute_script(bool muted) {
  std::string s = "(() => {\n  const muted = ";
  s += muted ? "true" : "false";
  s += ";\n"
       "  document.querySelectorAll('video, audio').forEach(m => m.muted = muted);\n"
       "  if (muted) {\n"
       "    if (!window.__ombrixMuteObserver) {\n"
       "      window.__ombrixMuteObserver = new MutationObserver(() => {\n"
       "        document.querySelectorAll('video, audio').forEach(m => m.muted = true);\n"
       "      });\n"
       "      window.__ombrixMuteObserver.observe(document.documentElement, { childList: true, subtree: true });\n"
       "    }\n"
       "  } else if (window.__ombrixMuteObserver) {\n"
       "    window.__ombrixMuteObserver.disconnect();\n"
       "    delete window.__ombrixMuteObserver;\n"
       "  }\n"
       "})()";
  return s;
}

base::Result<void> set_tab_muted(host::Platform& app, std::string_view window, std::string_view tab_id, bool muted) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  return app.evaluate_script(*label, mute_script(muted));
}

base::Result<std::string> get_tab_url(const host::Platform& app, std::string_view window, std::string_view tab_id) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  auto source = app.current_uri(*label);
  if (!source) return std::unexpected(source.error());
  // Parsing and writing the address out again gives the caller the serialised form instead of the
  // host's raw text; an unparsable one becomes an error with the reason.
  auto parsed = url::parse_with_reason(*source);
  if (!parsed) return base::fail("invalid url: " + std::string(url::reason_text(parsed.error())));
  return parsed->serialize();
}

}  // namespace tabs
