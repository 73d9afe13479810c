// The drawing methods of a 2D context (HTML §4.12.5.1.7 paths, .8
// transformations, .10 rectangles, .11 text, .14 images): each records one
// command for the context's canvas; nothing is drawn until the list is
// replayed. Arguments are converted with ToNumber and narrowed to 32-bit
// floats; missing ones count as 0, and a call with a non-finite one records
// nothing.
#include <cmath>

#include "canvas2d/canvas_internal.h"
#include "js/builtins.h"

namespace js {

namespace {

using layout::CanvasCommand;
using K = layout::CanvasCommandKind;

struct RecordingMethod {
  std::string_view name;
  K kind;
  uint8_t numbers;      // leading number arguments taken
  uint8_t text_first;   // 1: the first argument is the text (fillText, strokeText)
};

constexpr RecordingMethod kRecordingMethods[] = {
    {"translate", K::Translate, 2, 0},       {"scale", K::Scale, 2, 0},
    {"rotate", K::Rotate, 1, 0},             {"transform", K::Transform, 6, 0},
    {"setTransform", K::SetTransform, 6, 0}, {"resetTransform", K::SetTransform, 0, 0},
    {"beginPath", K::BeginPath, 0, 0},       {"closePath", K::ClosePath, 0, 0},
    {"moveTo", K::MoveTo, 2, 0},             {"lineTo", K::LineTo, 2, 0},
    {"rect", K::AddRect, 4, 0},              {"arc", K::Arc, 5, 0},
    {"quadraticCurveTo", K::QuadraticCurveTo, 4, 0}, {"bezierCurveTo", K::BezierCurveTo, 6, 0},
    {"fill", K::Fill, 0, 0},                 {"stroke", K::Stroke, 0, 0},
    {"fillRect", K::FillRect, 4, 0},         {"strokeRect", K::StrokeRect, 4, 0},
    {"clearRect", K::ClearRect, 4, 0},       {"fillText", K::FillText, 2, 1},
    {"strokeText", K::StrokeText, 2, 1},     {"save", K::Save, 0, 0},
    {"restore", K::Restore, 0, 0},
};
constexpr size_t kRecordingCount = std::size(kRecordingMethods);

void record(const Value& self, CanvasCommand c) {
  note_dom_mutation();
  canvas_push_command(self.dom_document(), self.dom_node(), std::move(c));
}

template <size_t I>
Completion recording_native(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::CanvasCtx)) return Completion::normal(Value());
  constexpr RecordingMethod m = kRecordingMethods[I];
  CanvasCommand c;
  c.kind = m.kind;
  const size_t first = m.text_first;
  if (m.text_first) c.text = argc >= 1 ? args[0].to_string() : std::string();
  for (size_t i = 0; i < m.numbers; ++i) c.args[i] = canvas_operand(args, argc, first + i);
  // HTML §4.12.5.1: a call with an infinite or NaN number does nothing.
  for (size_t i = 0; i < m.numbers; ++i)
    if (!std::isfinite(c.args[i])) return Completion::normal(Value());
  if constexpr (m.kind == K::Arc) c.anticlockwise = argc >= 6 && args[5].to_boolean();  // WebIDL boolean
  if constexpr (m.name == "resetTransform") c.args = {1, 0, 0, 1, 0, 0};
  if constexpr (m.kind == K::Save) canvas_save_state(self.dom_node());
  if constexpr (m.kind == K::Restore) canvas_restore_state(self.dom_node());
  record(self, std::move(c));
  return Completion::normal(Value());
}

template <size_t... I>
constexpr std::array<NativeFn, kRecordingCount> recording_table(std::index_sequence<I...>) {
  return {recording_native<I>...};
}
constexpr std::array<NativeFn, kRecordingCount> kRecordingNatives = recording_table(std::make_index_sequence<kRecordingCount>{});

// drawImage(image, dx, dy), (image, dx, dy, dw, dh) or (image, sx, sy, sw,
// sh, dx, dy, dw, dh): the source is an element (its picture is taken
// when the list is replayed) or a 2D context's canvas.
Completion draw_image(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::CanvasCtx) || argc == 0) return Completion::normal(Value());
  const Value& source = args[0];
  if (!source.is_heap_kind(HeapKind::Dom) && !source.is_heap_kind(HeapKind::CanvasCtx))
    return Completion::normal(Value());
  CanvasCommand c;
  c.kind = K::DrawImageElement;
  c.image.element = source.dom_node();
  auto n = [&](size_t i) { return canvas_operand(args, argc, i); };
  if (argc >= 9) {
    c.image.sx = n(1), c.image.sy = n(2), c.image.sw = n(3), c.image.sh = n(4);
    c.image.dx = n(5), c.image.dy = n(6), c.image.dw = n(7), c.image.dh = n(8);
  } else if (argc == 5) {
    c.image.dx = n(1), c.image.dy = n(2), c.image.dw = n(3), c.image.dh = n(4);
  } else {
    c.image.dx = n(1), c.image.dy = n(2);
  }
  for (float v : {c.image.sx, c.image.sy, c.image.dx, c.image.dy, c.image.sw.value_or(0), c.image.sh.value_or(0),
                  c.image.dw.value_or(0), c.image.dh.value_or(0)})
    if (!std::isfinite(v)) return Completion::normal(Value());
  record(self, std::move(c));
  return Completion::normal(Value());
}

}  // namespace

float canvas_operand(const Value* args, size_t argc, size_t i) {
  return i < argc ? static_cast<float>(args[i].to_number()) : 0.0f;
}

NativeFn canvas_recording_native(std::string_view name) {
  for (size_t i = 0; i < kRecordingCount; ++i)
    if (kRecordingMethods[i].name == name) return kRecordingNatives[i];
  if (name == "drawImage") return draw_image;
  return nullptr;
}

}  // namespace js

namespace js {

// new Path2D(...): the path methods, which record nothing; the arguments
// (a path text or another path) are not read.
Completion path2d_construct(const Value&, const Value*, size_t) {
  static constexpr std::string_view kMethods[] = {"moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo",
                                                  "arc",    "arcTo",  "ellipse",       "rect",
                                                  "roundRect", "closePath", "addPath"};
  std::vector<std::pair<std::string, Value>> pairs = {{"__path2d", Value::boolean(true)}};
  for (std::string_view m : kMethods) pairs.emplace_back(std::string(m), shared_native(noop_native));
  return Completion::normal(Value::object_from_pairs(std::move(pairs)));
}

}  // namespace js
