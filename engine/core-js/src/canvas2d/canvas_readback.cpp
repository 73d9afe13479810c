// Canvas pictures for script (HTML §4.12.5.1.16 pixel manipulation): the
// element's command list replayed into RGBA bytes, getImageData and
// createImageData, the fixed toDataURL and toBlob answers, getContext, and
// the pictures WebGL uploads take from elements.
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "canvas2d/canvas_internal.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/gl.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "js/webgl.h"

namespace js {

namespace {

constexpr uint32_t kMaxBitmapSide = 4096;

// A 1 × 1 grey-and-alpha PNG: what every canvas answers, whatever it shows,
// so that a page cannot read drawn pixels through an encoded image.
constexpr std::string_view kFixedDataUrl =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+M8AAAMEAQDW1B7pAAAAAElFTkSuQmCC";
constexpr std::string_view kCanvasReadback = "canvas-readback";

// HTML §2.3.4.2 rules for parsing non-negative integers; none on failure.
std::optional<uint64_t> non_negative_integer(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && base::is_ascii_space(s[i])) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  if (i >= s.size() || !base::is_ascii_digit(s[i])) return std::nullopt;
  uint64_t v = 0;
  for (; i < s.size() && base::is_ascii_digit(s[i]); ++i) v = std::min<uint64_t>(v * 10 + (s[i] - '0'), 1u << 31);
  return v;
}

uint32_t side_of(const dom::Document& d, size_t node, std::string_view name, uint32_t fallback) {
  std::optional<uint64_t> v;
  if (std::optional<std::string_view> text = d.get_attribute(node, name)) v = non_negative_integer(*text);
  return static_cast<uint32_t>(std::clamp<uint64_t>(v.value_or(fallback), 1, kMaxBitmapSide));
}

// The text painter of script-side pictures: text leaves no pixels.
layout::NullTextPainter& null_painter() {
  thread_local layout::NullTextPainter painter;
  return painter;
}

bool is_canvas_wrapper(const Value& v) {
  if (!v.is_heap_kind(HeapKind::Dom) || !v.dom_document()) return false;
  auto d = v.dom_document()->borrow();
  return d->contains(v.dom_node()) && base::equals_ignore_ascii_case(d->tag(v.dom_node()), "canvas");
}

// The finite number an argument converts to; a non-finite one throws
// TypeError (WebIDL restricted double).
std::optional<double> finite_argument(const Value* args, size_t argc, size_t i) {
  const double d = i < argc ? args[i].to_number() : NAN;
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

Completion non_finite() { return throw_error("TypeError: The provided double value is non-finite."); }

// A size argument truncated toward zero, its sign dropped, at most 2^31.
uint64_t size_of(double d) { return static_cast<uint64_t>(std::min(std::fabs(std::trunc(d)), 2147483648.0)); }

int64_t origin_of(double d) { return static_cast<int64_t>(std::clamp(std::trunc(d), -9.0e15, 9.0e15)); }

// Whether the canvas already has a WebGL context (its mode is webgl).
bool has_webgl_context(const dom::SharedDocument& doc, size_t node) {
  const uint64_t document = webgl_document_key(doc);
  auto table = GL_CONTEXTS.borrow();
  for (const auto& [id, ctx] : *table)
    if (ctx.document == document && ctx.canvas == node) return true;
  return false;
}

Completion get_image_data(const Value& self, const Value* args, size_t argc) {
  note_readback(kCanvasReadback);
  double v[4];
  for (size_t i = 0; i < 4; ++i) {
    std::optional<double> d = finite_argument(args, argc, i);
    if (!d) return non_finite();
    v[i] = *d;
  }
  const uint64_t w = size_of(v[2]), h = size_of(v[3]);
  if (w == 0 || h == 0) return throw_dom_error("IndexSizeError", "The source width or height is 0.");
  // A negative size reaches back from the origin (HTML §4.12.5.1.16).
  int64_t x0 = origin_of(v[0]), y0 = origin_of(v[1]);
  if (v[2] < 0) x0 -= static_cast<int64_t>(w);
  if (v[3] < 0) y0 -= static_cast<int64_t>(h);
  Completion made = make_image_data(w, h);
  if (made.thrown || !self.is_heap_kind(HeapKind::CanvasCtx)) return made;
  const CanvasBitmap b = canvas_bitmap(self.dom_document(), self.dom_node(), kCanvasReadbackNesting);
  std::vector<uint8_t> out(static_cast<size_t>(w * h * 4));
  // Only rows and columns inside the picture are copied; the rest stays
  // transparent black.
  const int64_t col0 = std::max<int64_t>(x0, 0), col1 = std::min<int64_t>(x0 + static_cast<int64_t>(w), b.width);
  const int64_t row0 = std::max<int64_t>(y0, 0), row1 = std::min<int64_t>(y0 + static_cast<int64_t>(h), b.height);
  if (b.pixels && col0 < col1) {
    for (int64_t y = row0; y < row1; ++y) {
      const uint8_t* from = b.pixels->data() + (static_cast<size_t>(y) * b.width + static_cast<size_t>(col0)) * 4;
      uint8_t* to = out.data() + (static_cast<size_t>(y - y0) * w + static_cast<size_t>(col0 - x0)) * 4;
      std::copy(from, from + static_cast<size_t>(col1 - col0) * 4, to);
    }
  }
  const uint64_t bytes = out.size();
  set_property(made.value, "data", make_typed_array(TypedArrayKind::Uint8Clamped, new_array_buffer(std::move(out)), 0, bytes));
  return made;
}

Completion create_image_data(const Value&, const Value* args, size_t argc) {
  double w = 0, h = 0;
  if (argc >= 2) {
    std::optional<double> a = finite_argument(args, argc, 0), b = finite_argument(args, argc, 1);
    if (!a || !b) return non_finite();
    w = *a, h = *b;
  } else {
    // createImageData(imagedata): the sizes of the given ImageData.
    const Value source = argc >= 1 ? args[0] : Value();
    if (!source.is_object()) return throw_error("TypeError: parameter 1 is not of type 'ImageData'");
    w = get_member(source, "width").to_number();
    h = get_member(source, "height").to_number();
    if (!std::isfinite(w) || !std::isfinite(h)) return non_finite();
  }
  const uint64_t sw = size_of(w), sh = size_of(h);
  if (sw == 0 || sh == 0) return throw_dom_error("IndexSizeError", "The source width or height is 0.");
  return make_image_data(sw, sh);
}

// putImageData(imagedata, dx, dy[, dirtyX, dirtyY, dirtyWidth, dirtyHeight])
// (HTML §4.12.5.1.16): the dirty rectangle of the ImageData's pixels replaces
// the canvas's, ignoring the transform, alpha and compositing.
Completion put_image_data(const Value& self, const Value* args, size_t argc) {
  const Value source = argc >= 1 ? args[0] : Value();
  const Value data = source.is_object() ? get_member(source, "data") : Value();
  const TypedArrayBuffer view = typed_array_view_buffer(data);
  if (view.kind != TypedArrayKind::Uint8Clamped || !view.buffer)
    return throw_error("TypeError: parameter 1 is not of type 'ImageData'");
  double v[6] = {0, 0, 0, 0, 0, 0};
  const size_t count = argc >= 7 ? 6 : 2;
  for (size_t i = 0; i < count; ++i) {
    std::optional<double> d = finite_argument(args, argc, i + 1);
    if (!d) return non_finite();
    v[i] = std::trunc(*d);
  }
  if (!self.is_heap_kind(HeapKind::CanvasCtx)) return Completion::normal(Value());
  const double w = get_member(source, "width").to_number(), h = get_member(source, "height").to_number();
  if (!(w >= 1 && h >= 1 && w * h * 4 <= static_cast<double>(view.length))) return Completion::normal(Value());
  const auto width = static_cast<uint32_t>(std::min(w, 4294967295.0)), height = static_cast<uint32_t>(std::min(h, 4294967295.0));
  double dirty_x = 0, dirty_y = 0, dirty_w = width, dirty_h = height;
  if (argc >= 7) {
    dirty_x = v[2], dirty_y = v[3], dirty_w = v[4], dirty_h = v[5];
    if (dirty_w < 0) dirty_x += dirty_w, dirty_w = -dirty_w;
    if (dirty_h < 0) dirty_y += dirty_h, dirty_h = -dirty_h;
    if (dirty_x < 0) dirty_w += dirty_x, dirty_x = 0;
    if (dirty_y < 0) dirty_h += dirty_y, dirty_y = 0;
    dirty_w = std::min(dirty_w, width - dirty_x);
    dirty_h = std::min(dirty_h, height - dirty_y);
  }
  if (!(dirty_w > 0 && dirty_h > 0)) return Completion::normal(Value());
  const size_t bytes = size_t{width} * height * 4;
  if (view.byte_offset > view.buffer->size() || bytes > view.buffer->size() - view.byte_offset)
    return Completion::normal(Value());
  const uint8_t* at = view.buffer->data() + view.byte_offset;
  layout::CanvasCommand c;
  c.kind = layout::CanvasCommandKind::DrawImagePixels;
  c.image.replace = true;
  c.image.pixels = std::make_shared<const std::vector<uint8_t>>(at, at + bytes);
  c.image.width = width, c.image.height = height;
  c.image.sx = static_cast<float>(dirty_x), c.image.sy = static_cast<float>(dirty_y);
  c.image.sw = static_cast<float>(dirty_w), c.image.sh = static_cast<float>(dirty_h);
  c.image.dx = static_cast<float>(std::clamp(v[0], -1e9, 1e9)), c.image.dy = static_cast<float>(std::clamp(v[1], -1e9, 1e9));
  note_dom_mutation();
  canvas_push_command(self.dom_document(), self.dom_node(), std::move(c));
  return Completion::normal(Value());
}

}  // namespace

Completion throw_dom_error(std::string_view name, std::string_view message) {
  return Completion::thrown_value(new_dom_exception(name, message));
}

CanvasSize canvas_element_size(const dom::SharedDocument& doc, size_t node) {
  if (!doc) return {};
  auto d = doc->borrow();
  if (!d->contains(node)) return {};
  return {side_of(*d, node, "width", 300), side_of(*d, node, "height", 150)};
}

layout::SharedPixels render_commands(const dom::SharedDocument& doc, const std::vector<layout::CanvasCommand>& commands,
                                     CanvasSize size, unsigned level) {
  // The document is not held while the interpreter runs: the resolver
  // renders the drawn elements from their own lists.
  layout::ImageSourceResolver resolver = [&](uint64_t element) -> std::optional<layout::ResolvedImage> {
    // `level` canvases are shown in all: a picture at level 1 draws no
    // other canvas.
    if (level <= 1) return std::nullopt;
    if (std::optional<CanvasBitmap> image = registered_image(static_cast<size_t>(element)))
      return layout::ResolvedImage{image->width, image->height, image->pixels};
    const CanvasBitmap b = canvas_bitmap(doc, static_cast<size_t>(element), level - 1);
    return layout::ResolvedImage{b.width, b.height, b.pixels};
  };
  return std::make_shared<const std::vector<uint8_t>>(
      layout::render_canvas(commands, size.width, size.height, null_painter(), resolver));
}

CanvasBitmap canvas_bitmap(const dom::SharedDocument& doc, size_t node, unsigned level) {
  const CanvasSize size = canvas_element_size(doc, node);
  bool draws_elements = false;
  const CanvasCommandList* list = canvas_list_of(node, draws_elements);
  if (!list) {
    // Nothing drawn: transparent black.
    return {size.width, size.height,
            std::make_shared<const std::vector<uint8_t>>(size_t{size.width} * size.height * 4, uint8_t{0})};
  }
  // A picture that draws no other element depends only on its own list.
  const uint64_t version = list->version;
  if (!draws_elements)
    if (std::optional<CanvasBitmap> kept = kept_bitmap(node, version, size, 0)) return *kept;
  const std::vector<layout::CanvasCommand> commands = list->commands;
  CanvasBitmap b{size.width, size.height, render_commands(doc, commands, size, level)};
  if (!draws_elements) keep_bitmap(node, version, 0, b);
  return b;
}

std::optional<CanvasBitmap> canvas_of_element(const Value& v) {
  if (v.is_heap_kind(HeapKind::CanvasCtx)) return canvas_bitmap(v.dom_document(), v.dom_node(), kCanvasReadbackNesting);
  if (!v.is_heap_kind(HeapKind::Dom)) return std::nullopt;
  if (is_canvas_wrapper(v)) return canvas_bitmap(v.dom_document(), v.dom_node(), kCanvasReadbackNesting);
  return registered_image(v.dom_node());
}

Completion canvas_get_context_native(const Value& self, const Value* args, size_t argc) {
  if (!is_canvas_wrapper(self)) return Completion::normal(Value::null());
  const std::string type = argc >= 1 ? args[0].to_string() : std::string();
  // HTML §4.12.5 getContext: a canvas whose mode is 2d answers null for
  // every other type, one whose mode is webgl for "2d".
  if (type == "2d") {
    if (!has_canvas_context(self.dom_document(), self.dom_node()) && has_webgl_context(self.dom_document(), self.dom_node()))
      return Completion::normal(Value::null());
    return Completion::normal(canvas_context_of(self.dom_document(), self.dom_node()));
  }
  if (is_webgl_context_type(type) && !has_canvas_context(self.dom_document(), self.dom_node()))
    return native_canvas_get_context(self, args, argc);
  return Completion::normal(Value::null());
}

Completion canvas_to_data_url_native(const Value&, const Value*, size_t) {
  note_readback(kCanvasReadback);
  return Completion::normal(Value::from_str(kFixedDataUrl));
}

Completion canvas_to_blob_native(const Value&, const Value* args, size_t argc) {
  note_readback(kCanvasReadback);
  const std::string_view base64 = kFixedDataUrl.substr(kFixedDataUrl.find(',') + 1);
  std::optional<std::vector<uint8_t>> bytes = base64_decode(base64);
  Vm* vm = current_vm();
  if (vm && argc >= 1 && is_callable(args[0]) && bytes)
    enqueue_microtask_call(*vm, args[0], make_blob_object(std::move(*bytes), "image/png"));
  return Completion::normal(Value());
}

NativeFn canvas_readback_native(std::string_view name) {
  if (name == "getImageData") return get_image_data;
  if (name == "createImageData") return create_image_data;
  if (name == "putImageData") return put_image_data;
  return nullptr;
}

// WebGL texture uploads take the same pictures.
std::optional<WebglElementImage> canvas_webgl_picture(const Value& element) {
  std::optional<CanvasBitmap> b = canvas_of_element(element);
  if (!b || !b->pixels) return std::nullopt;
  return WebglElementImage{b->width, b->height, *b->pixels};
}

}  // namespace js
