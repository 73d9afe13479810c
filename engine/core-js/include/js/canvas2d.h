#pragma once
// The 2D canvas context of script (HTML §4.12.5.1): recording of drawing
// calls into per-canvas command lists that the canvas interpreter replays,
// the context's remembered properties and saved states, bitmaps for
// script read-back, and the registry of decoded page images. Everything is
// per thread and used by the script thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/shared_document.h"
#include "js/value.h"
#include "js/webgl.h"
#include "layout/canvas.h"

namespace js {

// ---- command lists ----

// The most commands one canvas's list holds; the list reaching it is drawn
// into one picture command and recording goes on after it.
inline constexpr size_t kMaxCanvasCommands = 200'000;

struct CanvasCommandList {
  std::vector<layout::CanvasCommand> commands;
  // Grows with every change of the list; equal versions mean equal lists.
  uint64_t version = 0;
};

// Appends one command to the canvas element's list. A clearRect or an
// opaque fillRect covering the whole canvas under the identity transform
// first drops the commands before it (their pixels are covered), keeping
// the drawing state; a full list is drawn into one picture first.
void canvas_push_command(const dom::SharedDocument& doc, size_t node, layout::CanvasCommand command);
// A copy of the element's list (empty when none).
std::vector<layout::CanvasCommand> canvas_recorded_commands(size_t node);
// A copy of every list, by element, for the page's own painting.
std::unordered_map<size_t, CanvasCommandList> canvas_command_lists();
// A resized canvas starts blank: its list is dropped, and its context's
// remembered values and saved states with it (HTML §4.12.5 "reset the
// rendering context to its default state").
void canvas_drop_commands(size_t node);

// ---- the context state ----

// The values script assigned on the element's contexts, by name, in order
// of first assignment; assigning a name again replaces its value in place.
void canvas_state_set(size_t node, std::string_view name, Value v);
std::optional<Value> canvas_state_assigned(size_t node, std::string_view name);
std::vector<std::pair<Rc<StrData>, Value>> canvas_state_of(size_t node);
// The assigned value or the context's default (none for unknown names).
std::optional<Value> canvas_state_get(size_t node, std::string_view name);
// save(): a copy of the state on the element's stack (at most
// layout::kMaxCanvasSaveDepth kept; deeper saves are only counted).
// restore(): the newest copy becomes the state; nothing with an empty stack.
void canvas_save_state(size_t node);
void canvas_restore_state(size_t node);

// ---- bitmaps ----

struct CanvasBitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  layout::SharedPixels pixels;  // width × height × 4 RGBA bytes, rows top down
};
// The nesting a script read-back starts with: canvases drawn into canvases
// show down to that many levels.
inline constexpr unsigned kCanvasReadbackNesting = 4;
// The element's list replayed at its "width" × "height" (300 × 150 when
// absent or unparsable, each side kept within 1..4096), text leaving no
// pixels; drawn elements are rendered one level lower, none at level 1 or
// below (so a read-back shows four canvases drawn into each other).
// The picture is kept while the list and the size stay the same.
CanvasBitmap canvas_bitmap(const dom::SharedDocument& doc, size_t node, unsigned level);
// The picture of a canvas wrapper or 2D context, or a registered image's.
std::optional<CanvasBitmap> canvas_of_element(const Value& v);
// The page's decoded images the page may read (same origin, or allowed by
// Access-Control-Allow-Origin), by image element.
void register_image_bitmap(size_t node, uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
void clear_image_bitmaps();
// What a WebGL texture upload takes from an element or context: the
// canvas's picture, or a registered image's.
std::optional<WebglElementImage> canvas_webgl_picture(const Value& element);

// ---- read-back signals ----

// Each script read of pixels notes its signal ("canvas-readback",
// "webgl-readback", ...): one counter per name.
void note_readback(std::string_view signal);
uint64_t readback_count(std::string_view signal);

// ---- page life ----

// At a page's end: the contexts, their remembered values and saved states
// go (they hold script values). The command lists stay for the page's
// painting until the next page's scripts start, which drops them too.
void canvas_release_script_values();
void canvas_reset_recordings();

// ---- the context's members ----

// A name read on a 2D context: the state, then the members.
Value canvas_context_member(const Value& context, std::string_view name);
// A name assigned on a 2D context: remembered, and recorded for the six
// drawing properties.
void canvas_context_store(const Value& context, std::string_view name, const Value& v);
// getContext(type) on canvas elements: a 2D context for "2d", a WebGL 1
// context for "webgl" and "experimental-webgl", null otherwise.
Completion canvas_get_context_native(const Value& self, const Value* args, size_t argc);
// new Path2D(): an object with the path methods, each doing nothing.
Completion path2d_construct(const Value& self, const Value* args, size_t argc);
// toDataURL and toBlob on canvas elements.
Completion canvas_to_data_url_native(const Value& self, const Value* args, size_t argc);
Completion canvas_to_blob_native(const Value& self, const Value* args, size_t argc);
// A fillStyle or strokeStyle text as the context reads it back: "#rrggbb"
// for an opaque colour, "rgba(r, g, b, a)" otherwise; not a colour: none.
std::optional<std::string> canvas_color_text(std::string_view text);
// The pixel size and family of a CSS font shorthand ("bold 20px Arial");
// size 0 when it names none.
struct CanvasFont {
  float size = 0;
  std::string family;
};
CanvasFont parse_font_shorthand(std::string_view text);

}  // namespace js
