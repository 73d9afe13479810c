// libFuzzer target over VideoFrame init dictionaries: the first bytes choose
// the format (including names outside the table), the coded and display
// sizes (small, large and past 2^32) and how many data bytes follow; the
// frame, when made, is copied, measured, cloned, closed and converted for
// the canvas. Nothing may crash, and no copy may be larger than the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/webcodecs.h"

namespace {

constexpr const char* kFormats[] = {"I420", "I420A", "I422", "I444", "NV12", "RGBA", "RGBX", "BGRA", "BGRX", "i420", ""};

double size_from(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  switch (v >> 30) {
    case 0: return v & 0x3F;                   // small
    case 1: return v & 0x3FFF;                 // up to 16383
    case 2: return double(v & 0xFFFF) * 65536;  // past 2^32
    default: return double(int32_t(v)) / 7;    // negative and fractional
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const char* format = kFormats[data[0] % (sizeof kFormats / sizeof *kFormats)];
  const double w = size_from(data + 1), h = size_from(data + 5);
  const bool view = data[9] & 1;
  std::vector<uint8_t> bytes(data + 10, data + size);
  js::Value buffer = js::array_buffer_from_bytes(bytes);
  js::Value init = js::Value::object_from_pairs({
      {"format", js::Value::from_str(format)},
      {"codedWidth", js::Value::number(w)},
      {"codedHeight", js::Value::number(h)},
      {"displayWidth", js::Value::number(h)},
      {"timestamp", js::Value::number(w)},
  });
  js::Value args[2] = {buffer, init};
  js::Completion made = js::video_frame_ctor(js::Value(), args, 2);
  if (made.thrown) return 0;
  const js::Value& frame = made.value;
  auto layout = js::video_plane_layout(format, js::webcodecs_count(w), js::webcodecs_count(h));
  if (!layout || layout->too_large || layout->total > bytes.size()) std::abort();
  (void)js::video_frame_allocation_size(frame, nullptr, 0);
  js::Value destination = js::array_buffer_from_bytes(std::vector<uint8_t>(bytes.size() / (view ? 2 : 1)));
  (void)js::video_frame_copy_to(frame, &destination, 1);
  if (auto rgba = js::video_frame_to_rgba(frame))
    if (rgba->rgba.size() != rgba->width * rgba->height * 4 || rgba->rgba.size() > 4 * js::kMaxWebCodecsBytes)
      std::abort();
  // A script may raise the coded size after construction.
  js::set_property(frame, "codedWidth", js::Value::number(h * 3 + 1));
  (void)js::video_frame_to_rgba(frame);
  (void)js::video_frame_copy_to(frame, &destination, 1);
  js::Completion clone = js::video_frame_clone(frame, nullptr, 0);
  (void)js::webcodecs_close(frame, nullptr, 0);
  (void)js::video_frame_to_rgba(frame);
  (void)clone;
  js::bytes_table_reset();
  return 0;
}
