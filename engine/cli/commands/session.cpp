// session: a page kept open as a live session and driven by a list of
// actions (clicks, pointer moves, selections, form text, keys, scrolling,
// resizing, video time, event-loop turns, console evaluation, bands), one
// JSON line per action, with the band PNG of every action that changed the page.
#if __has_include("shot/session.h")
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/file.h"
#include "base/float_text.h"
#include "base/json.h"
#include "command.h"
#include "commands/page_target.h"
#include "layout/driver.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/gpu_filters.h"
#include "shot/session.h"

namespace {

// Opens one page as a session, applies a JSON array of actions to it in order and prints one JSON
// line for each. The options, the action file and the output folder are dealt with before the page
// is opened. For each action, action_line takes a frame stamp, lets run_action do the work with
// members read through ActionFields, and takes a second stamp; if the page changed or a band was
// asked for, write_band stores a PNG. SessionRun carries the band position from one action to the
// next. A failed action is reported in its own line and the run goes on.
constexpr const char* kSessionUsage =
    "usage: session URL|FILE|- --width W [--band-height H] --actions FILE.json --out-dir D";
constexpr uint32_t kMaxSessionWidth = cli::kMaxPageWidth;

// The members an action reads, with the error of a missing or mistyped one.
class ActionFields {
 public:
  // Keeps a reference, so the JSON value must outlive this object.
  explicit ActionFields(const base::JsonValue& action) : action_(action) {}
  // A bad member records an error and reads as 0. Callers therefore read every member first and
  // test error() once before they use the values.
  float number(std::string_view name) {
    const base::JsonValue* v = action_.find(name);
    if (!v || v->kind != base::JsonValue::Kind::Number) {
      missing(name, "a number");
      return 0;
    }
    return static_cast<float>(v->number);
  }
  // Keeps the full double, which number would narrow to float.
  double wide_number(std::string_view name) {
    const base::JsonValue* v = action_.find(name);
    if (!v || v->kind != base::JsonValue::Kind::Number) {
      missing(name, "a number");
      return 0;
    }
    return v->number;
  }
  // A count from 0 to `max`: fractions cut, the rest clamped.
  uint32_t count(std::string_view name, uint32_t max) {
    const double v = wide_number(name);
    // Written so that NaN gives 0 along with zero and negatives. The comparison with max comes
    // before the cast, which would be undefined for a value too large for uint32_t. With max 4000,
    // 12.9 gives 12, -3 gives 0 and 1e12 gives 4000.
    if (!(v > 0)) return 0;
    return v >= max ? max : static_cast<uint32_t>(v);
  }
  std::string text(std::string_view name) {
    const base::JsonValue* v = action_.find(name);
    if (!v || !v->is_string()) {
      missing(name, "a string");
      return {};
    }
    return v->string;
  }
  const std::optional<std::string>& error() const { return error_; }

 private:
  void missing(std::string_view name, std::string_view kind) {
    // Only the first error is kept, so a click without x and y complains of x, which is read
    // first.
    if (!error_) error_ = "\"" + std::string(name) + "\" must be " + std::string(kind);
  }
  const base::JsonValue& action_;
  std::optional<std::string> error_;
};

// What one action hands back to action_line. The result is put into the line as it stands, so
// whoever sets it must supply valid, escaped JSON. A set error replaces the rest of the answer. A
// band_top without wants_band only moves the position used for bands from then on.
struct ActionOutcome {
  std::optional<std::string> nav_href;
  std::string result = "null";  // JSON text
  bool wants_band = false;
  std::optional<float> band_top;
  std::optional<uint32_t> band_height;
  std::optional<std::string> error;
};

// JSON has no literal for infinity or NaN, so those become null.
std::string json_number(float v) { return std::isfinite(v) ? base::format_f32(v) : "null"; }

std::string rects_json(const std::vector<paint::Rect>& rects) {
  std::string out = "[";
  for (size_t i = 0; i < rects.size(); ++i) {
    if (i) out += ',';
    out += "[" + json_number(rects[i].x) + "," + json_number(rects[i].y) + "," + json_number(rects[i].width) + "," +
           json_number(rects[i].height) + "]";
  }
  return out + "]";
}

// Each branch reads its members before it touches the session, so an action with a missing or
// mistyped member leaves the page as it was.
ActionOutcome run_action(shot::Session& session, std::string_view kind, ActionFields& f) {
  ActionOutcome out;
  if (kind == "click") {
    const float x = f.number("x"), y = f.number("y");
    if (!f.error()) out.nav_href = session.click(x, y);
  } else if (kind == "hover") {
    const float x = f.number("x"), y = f.number("y");
    if (!f.error()) out.result = session.hover(x, y) ? "true" : "false";
  } else if (kind == "select") {
    const float x0 = f.number("x0"), y0 = f.number("y0"), x1 = f.number("x1"), y1 = f.number("y1");
    if (!f.error()) {
      const shot::SelectionText s = session.select_text(x0, y0, x1, y1);
      out.result = "{\"text\":" + base::json_string(s.text) + ",\"context\":" + base::json_string(s.context) +
                   ",\"rects\":" + rects_json(s.rects) + "}";
    }
  } else if (kind == "input") {
    const float x = f.number("x"), y = f.number("y");
    const std::string value = f.text("value");
    if (!f.error()) session.input_text(x, y, value);
  } else if (kind == "key") {
    const std::string key = f.text("key");
    if (!f.error()) session.key(key);
  } else if (kind == "scroll") {
    const float y = f.number("y");
    if (!f.error()) {
      session.scroll(y);
      // Asks for no band: a scroll is drawn only if the stamps show a change, but the position is
      // remembered either way.
      out.band_top = y;
    }
  } else if (kind == "resize") {
    const uint32_t width = f.count("width", kMaxSessionWidth), height = f.count("height", kMaxSessionWidth);
    if (!f.error()) session.resize(width, height);
  } else if (kind == "tick") {
    const double ms = f.wide_number("ms");
    if (!f.error()) out.result = session.tick(ms) ? "true" : "false";
  } else if (kind == "pump") {
    session.pump();
  } else if (kind == "eval") {
    const std::string source = f.text("source");
    if (!f.error()) {
      base::Result<std::string> value = session.eval(source);
      if (value) {
        out.result = base::json_string(*value);
      } else {
        // A failed script becomes the action's error, which leads action_line to answer without a
        // band.
        out.error = value.error();
      }
    }
  } else if (kind == "band") {
    const float top = f.number("top");
    const uint32_t height = f.count("height", shot::kMaxBandHeight);
    if (!f.error()) {
      out.wants_band = true;
      out.band_top = top;
      out.band_height = height;
    }
  } else {
    out.error = "unknown action " + base::json_string(kind);
  }
  // Puts the action's name before a member error, as in: click: "x" must be a number. An unknown
  // action reads no members, so its own error is not overwritten here.
  if (f.error()) out.error = std::string(kind) + ": " + *f.error();
  return out;
}

// The dirty mark counts only when it appears: false to true is a change, while true to true and
// true to false are not, unless another part of the stamp differs.
bool page_changed(const shot::FrameStamp& before, const shot::FrameStamp& after) {
  return before.mutations != after.mutations || before.css_len != after.css_len || before.width != after.width ||
         (after.dirty && !before.dirty);
}

std::string stamp_json(const shot::FrameStamp& s) {
  return "[" + std::to_string(s.mutations) + "," + std::to_string(s.css_len) + "," + std::to_string(s.width) + "," +
         (s.dirty ? "true" : "false") + "]";
}

// State that outlasts one action: the height used when an action names none, the output folder and
// the current band top.
struct SessionRun {
  uint32_t band_height = shot::kMaxBandHeight;
  std::string out_dir;
  float band_top = 0;
};

// Writes the band PNG; its path, or the error.
base::Result<std::string> write_band(shot::Session& session, SessionRun& run, size_t index, float top,
                                     uint32_t height, float& used_top, uint32_t& used_height) {
  shot::BandImage band = session.render_band(top, height);
  // The session may use another top or height than was asked for, so the values of the band it
  // returned are handed back to the caller.
  used_top = band.top;
  used_height = band.canvas.height;
  if (band.canvas.empty()) return base::fail("band canvas size refused");
  auto png = paint::encode_png_compressed(band.canvas.width, band.canvas.height, band.canvas.pixels);
  if (!png) return base::fail(png.error());
  // Files are named by action index, counted from 0, so the numbers have gaps where an action drew
  // nothing.
  std::string path = run.out_dir + "/" + std::to_string(index) + ".png";
  if (auto ok = base::write_file(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())); !ok)
    return base::fail(ok.error());
  return path;
}

std::string action_line(shot::Session& session, SessionRun& run, size_t index, const base::JsonValue& action) {
  std::string head = "{\"i\":" + std::to_string(index) + ",\"do\":";
  // find is called only on an object; any other value takes the same error answer as a missing
  // "do".
  const base::JsonValue* kind = action.is_object() ? action.find("do") : nullptr;
  if (!kind || !kind->is_string())
    return head + "null,\"error\":" + base::json_string("an action is an object with a \"do\" string") + "}";
  head += base::json_string(kind->string);
  ActionFields fields(action);
  // Must be taken before run_action, as the change is judged by comparing the two stamps.
  const shot::FrameStamp before = session.frame_stamp();
  ActionOutcome outcome = run_action(session, kind->string, fields);
  if (outcome.error) return head + ",\"error\":" + base::json_string(*outcome.error) + "}";
  const shot::FrameStamp after = session.frame_stamp();
  const bool changed = page_changed(before, after);
  // Stored before the band is drawn, so a scroll that changed the page is drawn at its new
  // position.
  if (outcome.band_top) run.band_top = *outcome.band_top;
  std::string png = "null";
  if (outcome.wants_band || changed) {
    float used_top = 0;
    uint32_t used_height = 0;
    // A height named by a band action holds for that action alone; other bands use the height of
    // the run.
    base::Result<std::string> path =
        write_band(session, run, index, run.band_top, outcome.band_height.value_or(run.band_height), used_top,
                   used_height);
    if (!path) return head + ",\"error\":" + base::json_string(path.error()) + "}";
    png = base::json_string(*path);
    // Only a requested band takes over the top that was really used and reports it as its result.
    // A band drawn because of a change keeps the stored top and the action's own result.
    if (outcome.wants_band) {
      run.band_top = used_top;
      outcome.result = "{\"top\":" + json_number(used_top) + ",\"height\":" + std::to_string(used_height) + "}";
    }
  }
  return head + ",\"changed\":" + (changed ? "true" : "false") +
         ",\"navHref\":" + (outcome.nav_href ? base::json_string(*outcome.nav_href) : "null") +
         ",\"stamp\":" + stamp_json(after) + ",\"pageHeight\":" + std::to_string(session.page_height()) +
         ",\"png\":" + png + ",\"result\":" + outcome.result + "}";
}

int run_session(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width", "band-height", "actions", "out-dir"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* width_text = parsed->option("width");
  const std::string* actions_path = parsed->option("actions");
  const std::string* out_dir = parsed->option("out-dir");
  if (parsed->positional.size() != 1 || !width_text || !actions_path || !out_dir) return cli::fail(kSessionUsage);
  uint32_t width = 0;
  if (!cli::read_page_dimension(*width_text, kMaxSessionWidth, width)) return cli::fail("session: bad width: " + *width_text);
  SessionRun run;
  run.out_dir = *out_dir;
  // Without this option the band height stays at its default, kMaxBandHeight.
  if (const std::string* h = parsed->option("band-height");
      h && !cli::read_page_dimension(*h, shot::kMaxBandHeight, run.band_height))
    return cli::fail("session: bad band height: " + *h);
  auto actions_text = base::read_file(*actions_path);
  if (!actions_text) return cli::fail(*actions_path + ": " + actions_text.error());
  auto actions = base::parse_json(*actions_text);
  if (!actions) return cli::fail(*actions_path + ": " + actions.error());
  if (!actions->is_array()) return cli::fail(*actions_path + ": the actions are not a JSON array");
  std::error_code made;
  // The error_code form reports failure without throwing, and a folder that already exists is not
  // an error.
  std::filesystem::create_directories(*out_dir, made);
  if (made) return cli::fail("session: cannot make " + *out_dir + ": " + made.message());

  const std::string& target = parsed->positional[0];
  // Optional, so that empty standard input still counts as given HTML and does not fall through to
  // the URL branch.
  std::optional<std::string> html;
  std::string url;
  if (target == "-") {
    auto text = cli::read_input(&target);
    if (!text) return cli::fail(text.error());
    html = std::move(*text);
  } else {
    auto target_url = cli::page_url_of_target(target, "session");
    if (!target_url) return cli::fail(target_url.error());
    url = std::move(*target_url);
  }
  std::optional<std::string> open_error;
  // The session is opened, used and destroyed inside this callback. It captures locals by
  // reference and open_error is read right after, so the call must not return before the callback
  // is done.
  layout::run_on_layout_thread([&] {
    shot::install_gpu_blur_hook();
    base::Result<shot::Session> session = html ? shot::Session::open_html(*html, "", width, shot::load_render_font_set())
                                               : shot::Session::open_url(url, width, shot::load_render_font_set());
    if (!session) {
      open_error = session.error();
      return;
    }
    for (size_t i = 0; i < actions->array.size(); ++i) {
      const std::string line = action_line(*session, run, i, actions->array[i]) + "\n";
      cli::write_stdout(line);
      // Flushed after each action, so a reader on a pipe gets every answer before the next action
      // starts.
      std::fflush(stdout);
    }
  });
  if (open_error) return cli::fail(*open_error);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("session", "session URL|FILE|- --width W [--band-height H] --actions FILE.json --out-dir D",
                   "keep a page open as a live session and run a JSON list of actions on it (click, hover, select, "
                   "input, key, scroll, resize, tick, pump, eval, band), printing one JSON line per action and "
                   "writing the band PNG of every action that changed the page",
                   run_session);
#endif
