// The per-thread canvas tables: command lists with the drawing state their
// replay reaches, the remembered context properties and their saved
// copies, the kept read-back pictures, the page image registry and the
// read-back counters.
#include <algorithm>
#include <map>

#include "canvas2d/canvas_internal.h"
#include "js/canvas2d.h"
#include "js/cycles.h"
#include "js/object.h"
#include "layout/css_color.h"

namespace js {

namespace {

using layout::CanvasCommand;
using K = layout::CanvasCommandKind;

// One canvas's list and the track of the state its replay reaches.
struct RecordedList {
  CanvasCommandList list;
  layout::CanvasTrack track;
  size_t element_draws = 0;  // DrawImageElement commands in the list
};

struct KeptBitmap {
  uint64_t version = 0;
  uint32_t width = 0, height = 0;
  unsigned level = 0;
  layout::SharedPixels pixels;
};

using StateList = std::vector<std::pair<Rc<StrData>, Value>>;

struct SavedStates {
  std::vector<StateList> stack;
  uint64_t unsaved_depth = 0;  // saves past the limit
};

struct CanvasTables {
  std::unordered_map<size_t, RecordedList> commands;
  std::unordered_map<size_t, StateList> states;
  std::unordered_map<size_t, SavedStates> saved;
  std::unordered_map<size_t, KeptBitmap> kept;
  std::unordered_map<size_t, CanvasBitmap> images;
  std::map<std::string, uint64_t, std::less<>> readbacks;
  std::unordered_map<size_t, Value> contexts;
  uint64_t next_version = 1;
};

CanvasTables& tables() {
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local CanvasTables t;
  return t;
}

// The most path points a cut-short list rebuilds: the rebuilt list stays
// well below the cap, so one cut is followed by many commands, never by
// another cut at once. Older subpaths of a longer path are dropped.
constexpr size_t kMaxRebuiltPathPoints = kMaxCanvasCommands / 4;

// Whether the command paints every pixel of a w × h canvas with the same
// result whatever was drawn before: a clearRect, or a fillRect of an opaque
// colour at full global alpha, covering the canvas under the identity
// transform.
bool covers_canvas(const CanvasCommand& c, const layout::CanvasTrack& track, float w, float h) {
  if (c.kind != K::ClearRect && c.kind != K::FillRect) return false;
  if (!track.identity_transform()) return false;
  if (c.kind == K::FillRect && (layout::rgba_alpha(track.state.fill_color) != 255 || !(track.state.global_alpha >= 1)))
    return false;
  const auto& a = c.args;
  float x0 = a[0], y0 = a[1], x1 = a[0] + a[2], y1 = a[1] + a[3];
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h;
}

void restart_list(RecordedList& r, std::vector<CanvasCommand> commands) {
  r.list.commands = std::move(commands);
  r.element_draws = 0;
  for (const CanvasCommand& c : r.list.commands)
    if (c.kind == K::DrawImageElement) ++r.element_draws;
}

void append(RecordedList& r, CanvasCommand c) {
  if (c.kind == K::DrawImageElement) ++r.element_draws;
  r.track.apply(c);
  r.list.commands.push_back(std::move(c));
  r.list.version = tables().next_version++;
}

}  // namespace

void canvas_push_command(const dom::SharedDocument& doc, size_t node, CanvasCommand command) {
  CanvasTables& t = tables();
  RecordedList& r = t.commands[node];
  if ((command.kind == K::ClearRect || command.kind == K::FillRect) && !r.list.commands.empty() &&
      r.track.identity_transform() && command.args[0] <= 0 && command.args[1] <= 0) {
    const CanvasSize size = canvas_element_size(doc, node);
    if (covers_canvas(command, r.track, static_cast<float>(size.width), static_cast<float>(size.height))) {
      // Only when it makes the list shorter: a long path may rebuild to
      // more commands than it took.
      std::vector<CanvasCommand> prefix = r.track.prefix_commands(kMaxRebuiltPathPoints);
      if (prefix.size() < r.list.commands.size()) restart_list(r, std::move(prefix));
    }
  }
  if (r.list.commands.size() >= kMaxCanvasCommands) {
    // The list so far becomes one picture at the canvas's size, drawn under
    // the default state, followed by the commands that bring the state back.
    const CanvasSize size = canvas_element_size(doc, node);
    std::vector<CanvasCommand> old = std::move(r.list.commands);
    const layout::SharedPixels pixels = render_commands(doc, old, size, kCanvasReadbackNesting);
    CanvasCommand base;
    base.kind = K::DrawImagePixels;
    base.image.pixels = pixels;
    base.image.width = size.width;
    base.image.height = size.height;
    base.image.dw = static_cast<float>(size.width);
    base.image.dh = static_cast<float>(size.height);
    std::vector<CanvasCommand> rebuilt = r.track.prefix_commands(kMaxRebuiltPathPoints);
    rebuilt.insert(rebuilt.begin(), std::move(base));
    restart_list(r, std::move(rebuilt));
  }
  append(r, std::move(command));
}

std::vector<CanvasCommand> canvas_recorded_commands(size_t node) {
  CanvasTables& t = tables();
  auto it = t.commands.find(node);
  return it == t.commands.end() ? std::vector<CanvasCommand>{} : it->second.list.commands;
}

std::unordered_map<size_t, CanvasCommandList> canvas_command_lists() {
  std::unordered_map<size_t, CanvasCommandList> out;
  for (const auto& [node, r] : tables().commands) out.emplace(node, r.list);
  return out;
}

void canvas_drop_commands(size_t node) {
  CanvasTables& t = tables();
  t.commands.erase(node);
  t.kept.erase(node);
  StateList old_state;
  SavedStates old_saved;
  if (auto it = t.states.find(node); it != t.states.end()) old_state = std::move(it->second), t.states.erase(it);
  if (auto it = t.saved.find(node); it != t.saved.end()) old_saved = std::move(it->second), t.saved.erase(it);
}

const CanvasCommandList* canvas_list_of(size_t node, bool& draws_elements) {
  CanvasTables& t = tables();
  auto it = t.commands.find(node);
  if (it == t.commands.end()) return nullptr;
  draws_elements = it->second.element_draws > 0;
  return &it->second.list;
}

std::optional<CanvasBitmap> kept_bitmap(size_t node, uint64_t version, CanvasSize size, unsigned level) {
  CanvasTables& t = tables();
  auto it = t.kept.find(node);
  if (it == t.kept.end()) return std::nullopt;
  const KeptBitmap& k = it->second;
  if (k.version != version || k.width != size.width || k.height != size.height || k.level != level)
    return std::nullopt;
  return CanvasBitmap{k.width, k.height, k.pixels};
}

void keep_bitmap(size_t node, uint64_t version, unsigned level, const CanvasBitmap& b) {
  tables().kept.insert_or_assign(node, KeptBitmap{version, b.width, b.height, level, b.pixels});
}

Value canvas_context_of(const dom::SharedDocument& doc, size_t node) {
  CanvasTables& t = tables();
  auto it = t.contexts.find(node);
  if (it != t.contexts.end() && it->second.dom_document() == doc) return it->second;
  Value made = Value::new_canvas_ctx(doc, node);
  t.contexts.insert_or_assign(node, made);
  return made;
}

bool has_canvas_context(const dom::SharedDocument& doc, size_t node) {
  CanvasTables& t = tables();
  auto it = t.contexts.find(node);
  return it != t.contexts.end() && it->second.dom_document() == doc;
}

// ---- the context state ----

void canvas_state_set(size_t node, std::string_view name, Value v) {
  Value old;  // released once the table is left
  StateList& list = tables().states[node];
  for (auto& [key, value] : list) {
    if (key->text == name) {
      old = std::exchange(value, std::move(v));
      return;
    }
  }
  list.emplace_back(make_str(name), std::move(v));
}

std::optional<Value> canvas_state_assigned(size_t node, std::string_view name) {
  CanvasTables& t = tables();
  auto it = t.states.find(node);
  if (it == t.states.end()) return std::nullopt;
  for (const auto& [key, value] : it->second)
    if (key->text == name) return value;
  return std::nullopt;
}

std::vector<std::pair<Rc<StrData>, Value>> canvas_state_of(size_t node) {
  CanvasTables& t = tables();
  auto it = t.states.find(node);
  return it == t.states.end() ? StateList{} : it->second;
}

void canvas_save_state(size_t node) {
  CanvasTables& t = tables();
  SavedStates& s = t.saved[node];
  if (s.stack.size() >= layout::kMaxCanvasSaveDepth || s.unsaved_depth > 0) {
    ++s.unsaved_depth;
    return;
  }
  auto it = t.states.find(node);
  s.stack.push_back(it == t.states.end() ? StateList{} : it->second);
}

void canvas_restore_state(size_t node) {
  CanvasTables& t = tables();
  auto it = t.saved.find(node);
  if (it == t.saved.end()) return;
  SavedStates& s = it->second;
  if (s.unsaved_depth > 0) {
    --s.unsaved_depth;
    return;
  }
  if (s.stack.empty()) return;
  StateList back = std::move(s.stack.back());
  s.stack.pop_back();
  StateList old = std::exchange(t.states[node], std::move(back));
}

// ---- images ----

void register_image_bitmap(size_t node, uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
  if (rgba.size() != size_t{width} * height * 4) return;
  tables().images.insert_or_assign(
      node, CanvasBitmap{width, height, std::make_shared<const std::vector<uint8_t>>(std::move(rgba))});
}

void clear_image_bitmaps() { tables().images.clear(); }

std::optional<CanvasBitmap> registered_image(size_t node) {
  CanvasTables& t = tables();
  auto it = t.images.find(node);
  if (it == t.images.end()) return std::nullopt;
  return it->second;
}

// ---- page life ----

void canvas_release_script_values() {
  CanvasTables& t = tables();
  // Moved out first: releasing a value may run no script, but keeps the
  // tables whole while it happens.
  auto contexts = std::move(t.contexts);
  auto states = std::move(t.states);
  auto saved = std::move(t.saved);
  t.contexts.clear(), t.states.clear(), t.saved.clear();
}

void canvas_reset_recordings() {
  CanvasTables& t = tables();
  t.commands.clear();
  t.kept.clear();
}

// ---- read-back signals ----

void note_readback(std::string_view signal) {
  CanvasTables& t = tables();
  auto it = t.readbacks.find(signal);
  if (it == t.readbacks.end()) t.readbacks.emplace(std::string(signal), 1);
  else ++it->second;
}

uint64_t readback_count(std::string_view signal) {
  CanvasTables& t = tables();
  auto it = t.readbacks.find(signal);
  return it == t.readbacks.end() ? 0 : it->second;
}

}  // namespace js
