#pragma once
// What the canvas files share among themselves.
#include <cstdint>
#include <optional>
#include <vector>

#include "dom/binding_records.h"
#include "js/canvas2d.h"
#include "js/webgl.h"

namespace js {

struct CanvasSize {
  uint32_t width = 300;
  uint32_t height = 150;
};
// The element's "width" and "height" attributes as a bitmap's size: white
// space and trailing "px" removed, 300 × 150 when absent or unparsable,
// each side kept within 1..4096.
CanvasSize canvas_element_size(const dom::SharedDocument& doc, size_t node);
// The commands replayed at that size, text leaving no pixels, drawn
// elements rendered with canvas_bitmap one level lower.
layout::SharedPixels render_commands(const dom::SharedDocument& doc, const std::vector<layout::CanvasCommand>& commands,
                                     CanvasSize size, unsigned level);

// The element's list (null when none) and whether it draws other elements.
const CanvasCommandList* canvas_list_of(size_t node, bool& draws_elements);
// The picture kept for the element when it was made from that version of
// its list at that size and level.
std::optional<CanvasBitmap> kept_bitmap(size_t node, uint64_t version, CanvasSize size, unsigned level);
void keep_bitmap(size_t node, uint64_t version, unsigned level, const CanvasBitmap& b);
std::optional<CanvasBitmap> registered_image(size_t node);

// The element's 2D context: one object per canvas, made on first request.
Value canvas_context_of(const dom::SharedDocument& doc, size_t node);
bool has_canvas_context(const dom::SharedDocument& doc, size_t node);
// The recording natives of a 2D context by name, and the read-back ones
// (getImageData, createImageData); null when not one.
NativeFn canvas_recording_native(std::string_view name);
NativeFn canvas_readback_native(std::string_view name);
Completion throw_dom_error(std::string_view name, std::string_view message);

// Every recorded command counts as a change of the page, so that the page's
// painting sees it.
inline void note_dom_mutation() { ++DOM_MUTATION_COUNT; }
// Narrowing of a script number to a command operand.
float canvas_operand(const Value* args, size_t argc, size_t i);

}  // namespace js
