// libFuzzer target over ImageDecoder: the first byte chooses the MIME type
// and the frame index; the rest are the image bytes, decoded through the
// constructor and decode. Nothing may crash; a decoded frame holds exactly
// its width × height × 4 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/webcodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  constexpr const char* kTypes[] = {"image/png", "image/gif", "image/jpeg", "image/webp", " image/png;x", "image/bmp"};
  const char* type = kTypes[data[0] % 6];
  const double index = double(data[0] >> 4) - 2;
  js::Value init = js::Value::object_from_pairs({
      {"type", js::Value::from_str(type)},
      {"data", js::array_buffer_from_bytes(std::vector<uint8_t>(data + 1, data + size))},
  });
  js::Completion made = js::image_decoder_construct(js::Value(), &init, 1);
  if (made.thrown) return 0;
  js::Value options = js::Value::object_from_pairs({{"frameIndex", js::Value::number(index)}});
  js::Completion decoded = js::image_decoder_decode(made.value, &options, 1);
  if (decoded.thrown) std::abort();
  if (js::promise_state(decoded.value) == 1) {
    js::Value image = js::get_member(js::promise_result(decoded.value), "image");
    auto rgba = js::video_frame_to_rgba(image);
    if (!rgba || rgba->rgba.size() != rgba->width * rgba->height * 4) std::abort();
  }
  (void)js::image_decoder_close(made.value, nullptr, 0);
  if (!js::image_decoder_decode(made.value, &options, 1).thrown) std::abort();
  js::bytes_table_reset();
  return 0;
}
