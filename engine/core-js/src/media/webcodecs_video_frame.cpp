// VideoFrame: the pixel formats and their plane layouts (every size computed
// without wrap-around and bounded at 2^28 bytes), the object with its copyTo,
// allocationSize and clone, and the conversion to RGBA the 2D canvas draws
// through (integer BT.601 limited-range coefficients for the YUV formats).
#include <algorithm>

#include "js/webcodecs.h"
#include "media/webcodecs_values.h"

namespace js {

namespace {

// A plane of row_bytes × rows added to the layout, with the running total
// checked; false once the layout is too large.
bool add_plane(PlaneLayout& layout, std::optional<uint64_t> row_bytes, uint64_t rows) {
  // An empty row_bytes is a product that already overflowed in the caller, so callers can pass
  // wc_checked_product straight in.
  if (!row_bytes) return false;
  std::optional<uint64_t> size = wc_checked_product(*row_bytes, rows);
  if (!size) return false;
  uint64_t total;
  // The overflow test must come first, because total means nothing after a wrapped sum. The layout
  // is changed only after this line, so a refused plane leaves it as it was.
  if (__builtin_add_overflow(layout.total, *size, &total) || total > kMaxWebCodecsBytes) return false;
  layout.planes.push_back({*row_bytes, rows});
  layout.total = total;
  return true;
}

// Conversion results can fall outside a byte, and the narrowing cast after this call would wrap
// them: 481 would become 225 instead of 255.
int wc_clamp_byte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// There are three outcomes: none for an unknown format, a layout marked too_large, or a complete
// layout. Callers have to test the first two before using the planes. A zero width or height is
// not refused here and gives a total of 0.
std::optional<PlaneLayout> video_plane_layout(std::string_view format, uint64_t w, uint64_t h) {
  // Half sizes round up so that an odd last column or row still has chroma, and w - w / 2 cannot
  // wrap the way (w + 1) / 2 could. A 5 × 3 I420 picture has 3 × 2 chroma planes and takes 15 + 6
  // + 6 = 27 bytes.
  const uint64_t cw = w - w / 2, ch = h - h / 2;
  PlaneLayout layout;
  bool ok = true;
  if (format == "I420" || format == "I420A") {
    ok = add_plane(layout, w, h) && add_plane(layout, cw, ch) && add_plane(layout, cw, ch) &&
         (format == "I420" || add_plane(layout, w, h));
  } else if (format == "I422") {
    ok = add_plane(layout, w, h) && add_plane(layout, cw, h) && add_plane(layout, cw, h);
  } else if (format == "I444") {
    ok = add_plane(layout, w, h) && add_plane(layout, w, h) && add_plane(layout, w, h);
  } else if (format == "NV12") {
    // NV12 keeps U and V interleaved in one plane, so its rows are 2 · cw bytes long; for width 5
    // that is 6 bytes, one more than a luma row.
    ok = add_plane(layout, w, h) && add_plane(layout, wc_checked_product(cw, 2), ch);
  } else if (format == "RGBA" || format == "RGBX" || format == "BGRA" || format == "BGRX") {
    ok = add_plane(layout, wc_checked_product(w, 4), h);
  } else {
    return std::nullopt;
  }
  // Planes added before the failure are thrown away, so a layout that is too large never shows a
  // partial list or total.
  if (!ok) {
    layout.planes.clear();
    layout.total = 0;
    layout.too_large = true;
  }
  return layout;
}

Value make_rect_object(double width, double height) {
  return Value::object_from_pairs({
      {"x", Value::number(0)},
      {"y", Value::number(0)},
      {"width", Value::number(width)},
      {"height", Value::number(height)},
      {"top", Value::number(0)},
      {"left", Value::number(0)},
      {"right", Value::number(width)},
      {"bottom", Value::number(height)},
  });
}

// The data length is not compared with the format here. The constructor and the image decoder
// check it before calling, and copyTo and video_frame_to_rgba measure it again before they read
// pixels.
Value make_video_frame(std::string_view format, uint64_t width, uint64_t height, double timestamp, Value duration,
                       double display_width, double display_height, std::vector<uint8_t> data) {
  const double w = double(width), h = double(height);
  Value color_space = Value::object_from_pairs({
      {"primaries", Value::from_str("bt709")},
      {"transfer", Value::from_str("bt709")},
      {"matrix", Value::from_str("bt709")},
      {"fullRange", Value::boolean(false)},
  });
  // The two rectangles are built by separate calls, so a script that changes codedRect does not
  // change visibleRect.
  return Value::object_from_pairs({
      {"__wc_kind", Value::from_str("VideoFrame")},
      {"format", Value::from_str(format)},
      {"codedWidth", Value::number(w)},
      {"codedHeight", Value::number(h)},
      {"codedRect", make_rect_object(w, h)},
      {"visibleRect", make_rect_object(w, h)},
      {"displayWidth", Value::number(display_width)},
      {"displayHeight", Value::number(display_height)},
      {"timestamp", Value::number(timestamp)},
      {"duration", std::move(duration)},
      {"colorSpace", std::move(color_space)},
      {"__wc_data", wc_array_buffer(std::move(data))},
      {"allocationSize", Value::new_native(video_frame_allocation_size)},
      {"copyTo", Value::new_native(video_frame_copy_to)},
      {"clone", Value::new_native(video_frame_clone)},
      {"close", Value::new_native(webcodecs_close)},
  });
}

// The state is read back from the object's own members on every call, so it reflects their present
// values. An empty answer covers a non-object, a zero size and missing bytes, and the methods
// report all of these as a closed frame. The format is taken as it is; callers check it through
// video_plane_layout.
std::optional<VideoFrameState> video_frame_state(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  VideoFrameState s;
  s.format = wc_own(v, "format").to_string();
  s.width = webcodecs_count(wc_own(v, "codedWidth").to_number());
  s.height = webcodecs_count(wc_own(v, "codedHeight").to_number());
  if (s.width == 0 || s.height == 0) return std::nullopt;
  // This makes an owned copy, which copyTo can trim and clone can move into a new frame without
  // touching the source frame.
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(wc_own(v, "__wc_data"));
  if (!bytes) return std::nullopt;
  s.bytes = std::move(*bytes);
  return s;
}

Completion video_frame_ctor(const Value&, const Value* args, size_t argc) {
  const Value& data = arg_at(args, argc, 0);
  const Value& init = arg_at(args, argc, 1);
  const std::string format = wc_own(init, "format").to_string();
  const uint64_t width = webcodecs_count(webcodecs_number_field(init, "codedWidth", 0));
  const uint64_t height = webcodecs_count(webcodecs_number_field(init, "codedHeight", 0));
  std::optional<PlaneLayout> layout = video_plane_layout(format, width, height);
  if (!layout) return wc_throw(webcodecs_type_error("VideoFrame: unsupported format"));
  if (width == 0 || height == 0) return wc_throw(webcodecs_type_error("VideoFrame: codedWidth/codedHeight must be positive"));
  if (layout->too_large) return throw_error("RangeError: VideoFrame: the planes pass 2^28 bytes");
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(data);
  if (!bytes) return wc_throw(webcodecs_type_error("VideoFrame: data is not a BufferSource"));
  // Longer data is accepted and kept whole. A 2 × 2 I420 frame needs 4 + 1 + 1 = 6 bytes, so 5
  // fail and 10 pass.
  if (bytes->size() < layout->total) return wc_throw(webcodecs_type_error("VideoFrame: data is smaller than the coded size"));
  Value duration = wc_duration_of(init);
  const double display_width = webcodecs_number_field(init, "displayWidth", double(width));
  const double display_height = webcodecs_number_field(init, "displayHeight", double(height));
  const double timestamp = webcodecs_number_field(init, "timestamp", 0);
  return Completion::normal(make_video_frame(format, width, height, timestamp, std::move(duration), display_width,
                                             display_height, std::move(*bytes)));
}

Completion video_frame_copy_to(const Value& self, const Value* args, size_t argc) {
  std::optional<VideoFrameState> state = video_frame_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("copyTo: VideoFrame is closed"));
  // The layout is worked out afresh from the format and size, as the frame object does not store
  // one.
  std::optional<PlaneLayout> layout = video_plane_layout(state->format, state->width, state->height);
  if (!layout) return wc_throw(webcodecs_type_error("copyTo: unsupported format"));
  if (layout->too_large) return throw_error("RangeError: copyTo: the planes pass 2^28 bytes");
  const Value& destination = arg_at(args, argc, 0);
  // Nothing is written unless the whole frame fits and exists.
  if (state->bytes.size() < layout->total || wc_destination_room(destination) < layout->total)
    return wc_throw(webcodecs_type_error("copyTo: destination is too small"));
  // The test above ensures that this only ever shortens: surplus bytes kept since construction are
  // cut off, so exactly layout->total bytes are written.
  state->bytes.resize(layout->total);
  if (write_into_buffer_source(destination, 0, state->bytes) < layout->total)
    return wc_throw(webcodecs_type_error("copyTo: destination is too small"));
  std::vector<Value> planes;
  uint64_t offset = 0;
  // Planes lie back to back with no padding, so the stride equals the row length. A 4 × 2 NV12
  // frame reports offset 0, stride 4 for luma and offset 8, stride 4 for chroma.
  for (const PlaneExtent& p : layout->planes) {
    planes.push_back(Value::object_from_pairs(
        {{"offset", Value::number(double(offset))}, {"stride", Value::number(double(p.row_bytes))}}));
    offset += p.row_bytes * p.rows;
  }
  return Completion::normal(new_promise(1, Value::new_array(std::move(planes))));
}

Completion video_frame_allocation_size(const Value& self, const Value*, size_t) {
  std::optional<VideoFrameState> state = video_frame_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("allocationSize: VideoFrame is closed"));
  std::optional<PlaneLayout> layout = video_plane_layout(state->format, state->width, state->height);
  if (!layout) return wc_throw(webcodecs_type_error("allocationSize: unsupported format"));
  if (layout->too_large) return throw_error("RangeError: allocationSize: the planes pass 2^28 bytes");
  // This is the total of the layout and not the number of bytes held, so it matches the room
  // copyTo asks for even when the frame was built from longer data.
  return Completion::normal(Value::number(double(layout->total)));
}

Completion video_frame_clone(const Value& self, const Value*, size_t) {
  std::optional<VideoFrameState> state = video_frame_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("clone: VideoFrame is closed"));
  // The pixels come from the copy inside state, so the clone owns its bytes and does not depend on
  // the original staying open.
  return Completion::normal(make_video_frame(state->format, state->width, state->height,
                                             wc_own(self, "timestamp").to_number(), wc_own(self, "duration"),
                                             wc_own(self, "displayWidth").to_number(),
                                             wc_own(self, "displayHeight").to_number(), std::move(state->bytes)));
}

// Unlike the script methods this reports every problem as an empty result and never throws. The
// __wc_kind test keeps out other objects that happen to carry similar members.
std::optional<VideoFrameRgba> video_frame_to_rgba(const Value& v) {
  if (!v.is_object() || wc_own(v, "__wc_kind").to_string() != "VideoFrame") return std::nullopt;
  const std::string format = wc_own(v, "format").to_string();
  const uint64_t w = webcodecs_count(wc_own(v, "codedWidth").to_number());
  const uint64_t h = webcodecs_count(wc_own(v, "codedHeight").to_number());
  if (w == 0 || h == 0) return std::nullopt;
  // The view below points into this buffer, so data has to stay in scope for as long as src is
  // read.
  Value data = wc_own(v, "__wc_data");
  std::optional<std::span<const uint8_t>> bytes = buffer_source_view(data);
  if (!bytes) return std::nullopt;
  std::optional<PlaneLayout> layout = video_plane_layout(format, w, h);
  // This check is what bounds every read below: all plane offsets stay within layout->total, which
  // the bytes are known to cover.
  if (!layout || layout->too_large || bytes->size() < layout->total) return std::nullopt;
  const uint64_t pixels = w * h;  // within the layout's bound
  VideoFrameRgba out;
  out.width = w;
  out.height = h;
  const uint8_t* src = bytes->data();
  if (format == "RGBA") {
    // RGBA needs no conversion, so the result points straight at the frame's buffer and holds a
    // share of it, which keeps the pixels alive after data goes out of scope.
    out.shared = Rc<ByteBuffer>::share(buffer_of(data));
    if (!out.shared) return std::nullopt;
    // Bytes beyond the picture are left out of the span.
    out.rgba = bytes->first(pixels * 4);
    return out;
  }
  out.converted.resize(pixels * 4);
  // The span is taken after the resize, since growing the vector later could move its storage and
  // leave the span dangling.
  out.rgba = out.converted;
  uint8_t* o = out.converted.data();
  const bool rgb_order = format == "RGBX";
  if (rgb_order || format == "BGRA" || format == "BGRX") {
    // The X formats carry a fourth byte with no meaning as alpha, so it is ignored and 255 is
    // written.
    const bool opaque = format.back() == 'X';
    for (uint64_t i = 0; i < pixels; ++i, o += 4, src += 4) {
      o[0] = rgb_order ? src[0] : src[2];
      o[1] = src[1];
      o[2] = rgb_order ? src[2] : src[0];
      o[3] = opaque ? 255 : src[3];
    }
    return out;
  }
  // The layout check has refused unknown formats, so only I420, I420A, I422, I444 and NV12 get
  // this far.
  const uint64_t cw = w - w / 2;
  const bool i444 = format == "I444", nv12 = format == "NV12";
  // The shifts map a pixel to its chroma sample: I444 halves neither direction, I422 only x, and
  // I420, I420A and NV12 both.
  const unsigned hs = i444 ? 0 : 1;
  const unsigned vs = (format == "I420" || format == "I420A" || nv12) ? 1 : 0;
  const uint64_t cs = i444 ? w : cw;
  const uint8_t* luma = src;
  const uint8_t* u_plane = src + layout->planes[0].row_bytes * layout->planes[0].rows;
  // NV12 has just two planes, so for it this pointer lands at the end of the data and is never
  // read. The third plane's extent is looked up only for I420A.
  const uint8_t* v_plane = u_plane + layout->planes[1].row_bytes * layout->planes[1].rows;
  const uint8_t* alpha = format == "I420A" ? v_plane + layout->planes[2].row_bytes * layout->planes[2].rows : nullptr;
  for (uint64_t y = 0; y < h; ++y) {
    const uint64_t cy = y >> vs;
    for (uint64_t x = 0; x < w; ++x, o += 4) {
      const uint64_t cx = x >> hs;
      const int Y = luma[y * w + x];
      int U, V;
      if (nv12) {
        // With width 5, cw is 3 and a chroma row is 6 bytes. Pixel (4, 2) has cx 2 and cy 1, so U
        // is at 6 + 4 = 10 and V at 11.
        U = u_plane[cy * (2 * cw) + 2 * cx];
        V = u_plane[cy * (2 * cw) + 2 * cx + 1];
      } else {
        // For odd widths the last pixel uses the extra chroma column: at width 5, x = 4 gives cx =
        // 2, the last of 3.
        U = u_plane[cy * cs + cx];
        V = v_plane[cy * cs + cx];
      }
      // >> on a negative int is an arithmetic shift (C++20): floor division.
      o[0] = static_cast<uint8_t>(wc_clamp_byte((298 * Y + 409 * V - 56992) >> 8));
      o[1] = static_cast<uint8_t>(wc_clamp_byte((298 * Y - 100 * U - 208 * V + 34784) >> 8));
      o[2] = static_cast<uint8_t>(wc_clamp_byte((298 * Y + 516 * U - 70688) >> 8));
      o[3] = alpha ? alpha[y * w + x] : 255;
    }
  }
  return out;
}

}  // namespace js
