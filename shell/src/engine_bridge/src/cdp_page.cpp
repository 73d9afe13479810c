/*
 * Answers the DevTools methods that need the live session or the transport's own state, and builds
 * the script text that passes a call to the page's __cdp object. serve_engine_cdp_method is the
 * entry: it returns a complete JSON answer, or nothing when the method is not one it serves.
 * CdpPageState carries the emulated size, the load log and the pending console lines from call to
 * call. Console lines and navigation targets travel as extra members spliced into the end of an
 * answer's JSON object, and console lines are removed from the state as they are taken.
 */
#include "cdp_page.h"

#include <algorithm>
#include <cmath>

#include "css/style_settings.h"
#include "engine_bridge/engine_frame.h"
#include "js/devtools_session.h"
#include "paint/canvas.h"
#include "shot/page_style_text.h"
#include "shot/session.h"

namespace engine_bridge {

namespace {

// Complete answers, returned as they stand, so each must remain valid JSON with an "error" object.
constexpr std::string_view kFormatNotSupported = R"({"error":{"code":-32000,"message":"format not supported"}})";
constexpr std::string_view kScaleNotSupported = R"({"error":{"code":-32000,"message":"clip scale not supported"}})";
constexpr std::string_view kNoPageAnswer = R"({"error":{"code":-32000,"message":"no page loaded"}})";

// The transport's own JSON writer: the page's JSON object is not relied on.
// Values nested past 64 levels, and everything past 200,000 values, are null.
constexpr std::string_view kJsonWriterScript = R"js(
var __ombrixCdpJson = (function () {
  var hex = "0123456789abcdef";
  var count = 0;
  function plain(s) {
    for (var i = 0; i < s.length; i++) {
      var c = s.charCodeAt(i);
      if (c < 32 || c === 34 || c === 92 || c === 0x2028 || c === 0x2029) return false;
    }
    return true;
  }
  function str(s) {
    if (plain(s)) return '"' + s + '"';
    var out = '"';
    for (var i = 0; i < s.length; i++) {
      var ch = s.charAt(i), c = s.charCodeAt(i);
      if (ch === '"') out += '\\"';
      else if (ch === "\\") out += "\\\\";
      else if (c < 32 || c === 0x2028 || c === 0x2029)
        out += "\\u" + hex.charAt((c >> 12) & 15) + hex.charAt((c >> 8) & 15) + hex.charAt((c >> 4) & 15) + hex.charAt(c & 15);
      else out += ch;
    }
    return out + '"';
  }
  function skipped(x) { var t = typeof x; return x === undefined || t === "function" || t === "symbol"; }
  function enc(v, depth) {
    if (++count > 200000 || v === null || v === undefined) return "null";
    var t = typeof v;
    if (t === "string") return str(v);
    if (t === "number") return isFinite(v) ? String(v) : "null";
    if (t === "boolean") return v ? "true" : "false";
    if (t === "bigint") return str(String(v));
    if (t !== "object" || depth > 64) return "null";
    var parts = [], i, x;
    if (Array.isArray(v)) {
      for (i = 0; i < v.length; i++) { x = v[i]; parts.push(skipped(x) ? "null" : enc(x, depth + 1)); }
      return "[" + parts.join(",") + "]";
    }
    var keys = Object.keys(v);
    for (i = 0; i < keys.length; i++) {
      try { x = v[keys[i]]; } catch (e) { continue; }
      if (skipped(x)) continue;
      parts.push(str(keys[i]) + ":" + enc(x, depth + 1));
    }
    return "{" + parts.join(",") + "}";
  }
  return function (v) { count = 0; return enc(v, 0); };
})();
)js";


// A JSON number member as an integer in [lo, hi], or nothing.
std::optional<int64_t> int_member(const base::JsonValue* v, int64_t lo, int64_t hi) {
  // A missing member, a non-number and a non-finite number all give nothing, which lets callers
  // supply their own default; a number out of range is clamped instead.
  if (!v || v->kind != base::JsonValue::Kind::Number || !std::isfinite(v->number)) return std::nullopt;
  // The clamp runs on the double before the cast, so a huge value such as 1e30 becomes `hi` and
  // cannot overflow the integer. With a range of 0 to 100, 3.7 gives 3 and -5 gives 0.
  return static_cast<int64_t>(std::clamp<double>(std::floor(v->number), static_cast<double>(lo), static_cast<double>(hi)));
}

// Cuts out a vertical strip, trimmed to the canvas: from one 800 pixels wide, x = 700 and width =
// 300 give the last 100 columns. The input must be at least one pixel wide, because in.width - 1
// is unsigned.
paint::Canvas columns_of(const paint::Canvas& in, uint32_t x, uint32_t width) {
  x = std::min(x, in.width - 1);
  width = std::min(width, in.width - x);
  paint::Canvas out = paint::Canvas::new_white(width, in.height);
  for (uint32_t y = 0; y < in.height; ++y)
    std::copy_n(in.pixels.begin() + static_cast<ptrdiff_t>(in.byte_offset(x, y)), size_t{width} * 4,
                out.pixels.begin() + static_cast<ptrdiff_t>(out.byte_offset(0, y)));
  return out;
}

// The rows a screenshot of this width may have.
uint32_t max_rows_for(uint32_t width) {
  // Bounds width times rows by kMaxShotPixels, so a wider page may have fewer rows. The inner max
  // avoids a division by zero, and the clamp leaves at least one row.
  const uint64_t by_pixels = kMaxShotPixels / std::max<uint32_t>(width, 1);
  return static_cast<uint32_t>(std::clamp<uint64_t>(by_pixels, 1, shot::kMaxShotPageHeight));
}

std::string png_data_reply(const paint::Canvas& canvas) {
  auto frame = EngineFrame::make(canvas.pixels, canvas.width, canvas.height, kEngineName);
  if (!frame) return R"({"error":{"code":-32000,"message":"screenshot failed"}})";
  std::string out = R"({"data":")";
  // Base64 holds no character that JSON must escape, so it is appended directly.
  out += frame->png_base64;
  out += "\"}";
  return out;
}

std::string capture_screenshot(const CdpPageState& state, shot::Session& session, const base::JsonValue& params) {
  const base::JsonValue* format = params.find("format");
  if (format && (!format->is_string() || format->string != "png")) return std::string(kFormatNotSupported);
  // The refresh precedes every read of the width, page height and pixels, so the limits below are
  // worked out for the page that is painted.
  session.refresh();
  const uint32_t width = session.width();
  const uint32_t viewport = viewport_height_of(state, width);
  // A clip object decides the area alone: this branch returns before captureBeyondViewport is
  // read. Members left out fall back to the left edge, the top, the full width and the viewport's
  // height.
  if (const base::JsonValue* clip = params.find("clip"); clip && clip->is_object()) {
    const base::JsonValue* scale = clip->find("scale");
    if (scale && (scale->kind != base::JsonValue::Kind::Number || scale->number != 1))
      return std::string(kScaleNotSupported);
    const int64_t max_side = shot::kMaxShotPageHeight;
    const int64_t x = int_member(clip->find("x"), 0, width - 1).value_or(0);
    const int64_t y = int_member(clip->find("y"), 0, max_side - 1).value_or(0);
    // This limit ignores x, so x + w may pass the right edge; columns_of trims the rest.
    const int64_t w = int_member(clip->find("width"), 1, width).value_or(width);
    const int64_t h = int_member(clip->find("height"), 1, max_rows_for(width)).value_or(std::min(viewport, max_rows_for(width)));
    return png_data_reply(columns_of(session.paint_rows(static_cast<float>(y), static_cast<uint32_t>(h)),
                                     static_cast<uint32_t>(x), static_cast<uint32_t>(w)));
  }
  // Only a JSON true counts. The whole page is then asked for, but max_rows_for still cuts a very
  // tall one at the bottom.
  const base::JsonValue* beyond = params.find("captureBeyondViewport");
  const uint32_t rows = beyond && beyond->kind == base::JsonValue::Kind::Bool && beyond->boolean
                            ? std::max<uint32_t>(session.page_height(), 1)
                            : viewport;
  return png_data_reply(session.paint_rows(0, std::min(rows, max_rows_for(width))));
}

// The three boxes under their names: "layoutViewport", "visualViewport",
// "contentSize", or with `css` the "cssLayoutViewport" family.
void append_viewports(std::string& out, bool css, uint32_t w, uint32_t vh, uint32_t ph) {
  // The page offsets are constant zeros, as the scroll position is not passed in. The text ends
  // without a comma, so the caller must put one between the two families.
  const std::string W = std::to_string(w), VH = std::to_string(vh), PH = std::to_string(ph);
  out += css ? "\"cssLayoutViewport\"" : "\"layoutViewport\"";
  out += ":{\"pageX\":0,\"pageY\":0,\"clientWidth\":" + W + ",\"clientHeight\":" + VH + "},";
  out += css ? "\"cssVisualViewport\"" : "\"visualViewport\"";
  out += ":{\"offsetX\":0,\"offsetY\":0,\"pageX\":0,\"pageY\":0,\"clientWidth\":" + W + ",\"clientHeight\":" + VH +
         ",\"scale\":1,\"zoom\":1},";
  out += css ? "\"cssContentSize\"" : "\"contentSize\"";
  out += ":{\"x\":0,\"y\":0,\"width\":" + W + ",\"height\":" + PH + "}";
}

// One device pixel is one CSS pixel here, so both families carry the same figures.
std::string layout_metrics(const CdpPageState& state, shot::Session& session) {
  session.refresh();
  const uint32_t w = session.width(), vh = viewport_height_of(state, w), ph = session.page_height();
  std::string out = "{";
  append_viewports(out, false, w, vh, ph);
  out += ',';
  append_viewports(out, true, w, vh, ph);
  out += '}';
  return out;
}

std::string set_device_metrics(CdpPageState& state, shot::Session* session, const base::JsonValue& params) {
  // Zero, and a negative number clamped to zero, leaves the earlier value in place, as does a
  // missing member. An override therefore cannot be cleared by sending 0.
  const std::optional<int64_t> w = int_member(params.find("width"), 0, kMaxEmulatedSide);
  const std::optional<int64_t> h = int_member(params.find("height"), 0, kMaxEmulatedSide);
  if (w && *w > 0) state.width = static_cast<uint32_t>(*w);
  if (h && *h > 0) {
    state.viewport_height = static_cast<uint32_t>(*h);
    // Lengths and queries that read the window's height see the emulated one.
    css::set_window_height(static_cast<float>(*h));
  }
  // The resize needs a known width: a height sent before any width is stored without resizing the
  // session. Without a session the size is likewise just kept in the state.
  if (session && state.width) session->resize(*state.width, state.viewport_height.value_or(0));
  return "{}";
}

// Reads the log without emptying it, so a repeated call lists the same loads again. The "error"
// member appears only for entries that have one.
std::string network_log_text(const CdpPageState& state) {
  std::string out = "{\"requests\":[";
  for (size_t i = 0; i < state.load_log.size(); ++i) {
    const net::netlog::NetlogEvent& e = state.load_log[i];
    if (i) out += ',';
    out += "{\"method\":";
    base::append_json_string(out, e.method);
    out += ",\"url\":";
    base::append_json_string(out, e.url);
    out += ",\"status\":" + std::to_string(e.status) + ",\"bytes\":" + std::to_string(e.bytes) + ",\"mimeType\":";
    base::append_json_string(out, e.content_type);
    out += ",\"cached\":";
    out += e.cached ? "true" : "false";
    if (e.error) {
      out += ",\"error\":";
      base::append_json_string(out, *e.error);
    }
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace

std::optional<std::string> serve_engine_cdp_method(CdpPageState& state, shot::Session* session, std::string_view method,
                                                   const base::JsonValue& params) {
  // The order matters. The first three methods work with no page loaded, and the input methods do
  // their own session check.
  if (method == "Emulation.setDeviceMetricsOverride") return set_device_metrics(state, session, params);
  if (method == "Ombrix.networkLog") return network_log_text(state);
  if (method == "Ombrix.takeEvents") return with_console_member(state, "{}");
  if (std::optional<std::string> input = serve_input_method(state, session, method, params))
    return with_console_member(state, std::move(*input));
  // Methods not served here must return nothing before the session check; otherwise they would get
  // the "no page loaded" answer whenever there is no session.
  if (method != "Page.captureScreenshot" && method != "Page.getLayoutMetrics") return std::nullopt;
  if (!session) return std::string(kNoPageAnswer);
  if (method == "Page.captureScreenshot") return capture_screenshot(state, *session, params);
  return layout_metrics(state, *session);
}

// The JSON is pasted into script source, where older JavaScript rules treat U+2028 and U+2029 as
// line ends that break a string literal. Writing them as escapes keeps the value the same.
std::string json_as_script_literal(const base::JsonValue& params) {
  const std::string json = base::write_json(params);
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    // Inside JSON text these bytes occur only within strings.
    if (json.compare(i, 3, "\xE2\x80\xA8") == 0 || json.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Together with the loop's own step this passes all three bytes of the character.
      i += 2;
      continue;
    }
    out += json[i];
  }
  return out;
}

std::string cdp_page_install_script() {
  std::string script(kJsonWriterScript);
  // Running the script again keeps an existing __cdp, along with whatever state it holds. The
  // prelude text stands as the last operand of a conditional, so it must be a single expression.
  script += "var __cdp = (typeof __cdp !== 'undefined' && __cdp) ? __cdp : ";
  script += js::devtools_prelude_text();
  script += ";\n";
  return script;
}

// The script's value is a JSON string in both cases: the encoded result of send, or a ready-made
// error when the page has no __cdp. The typeof test keeps a missing name from throwing.
// __ombrixCdpJson comes from the install script, which must have run first in the same realm.
std::string cdp_send_script(std::string_view method, const base::JsonValue& params) {
  std::string script = "(typeof __cdp!=='undefined'&&__cdp)?__ombrixCdpJson(__cdp.send(";
  base::append_json_string(script, method);
  script += ',';
  script += json_as_script_literal(params);
  script += R"js()):'{"error":{"code":-32000,"message":"no __cdp on this page"}}')js";
  return script;
}

void note_console_line(CdpPageState& state, uint8_t level, std::string_view text) {
  // At the limit the oldest line makes room, so the newest ones are kept when nobody collects
  // them.
  if (state.console.size() >= kMaxPendingConsoleLines) state.console.erase(state.console.begin());
  state.console.push_back({level, std::string(text)});
}

// The result starts with a comma, the form with_member expects: one line "hi" at level 1 gives
// ,"ombrixConsole":[[1,"hi"]]. With no lines it is empty and the answer stays unchanged.
std::string take_console_member(CdpPageState& state) {
  if (state.console.empty()) return {};
  std::string out = ",\"ombrixConsole\":[";
  for (size_t i = 0; i < state.console.size(); ++i) {
    if (i) out += ',';
    out += '[' + std::to_string(state.console[i].level) + ',';
    base::append_json_string(out, state.console[i].text);
    out += ']';
  }
  out += ']';
  state.console.clear();
  return out;
}

std::string with_member(std::string answer, std::string_view member) {
  // The member must begin with a comma. Adding ,"a":1 turns {} into {"a":1} and {"x":2} into
  // {"x":2,"a":1}. The size test guarantees a character is left to look at after the brace is
  // removed.
  if (member.empty() || answer.size() < 2 || answer.back() != '}') return answer;
  answer.pop_back();
  // An empty object takes the member without its comma.
  answer += answer.back() == '{' ? member.substr(1) : member;
  answer += '}';
  return answer;
}

std::string with_console_member(CdpPageState& state, std::string answer) {
  // The temporary string lives until the call returns, so with_member may view it without a copy.
  return with_member(std::move(answer), take_console_member(state));
}

std::string with_navigation_member(std::string answer, std::string_view url) {
  std::string member = ",\"ombrixNavigate\":";
  base::append_json_string(member, url);
  return with_member(std::move(answer), member);
}

uint32_t viewport_height_of(const CdpPageState& state, uint32_t width) {
  // An emulated height wins; otherwise the height is 0.625 of the width, rounded: 1280 gives 800
  // and 375 gives 234. Width 0 still gives 1.
  if (state.viewport_height) return *state.viewport_height;
  return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(0.625 * width)));
}

}  // namespace engine_bridge
