// libFuzzer target: a sequence of VP8 frames, each preceded by a 2-byte
// little-endian length, through one decoder, and RGBA conversion of each
// decoded frame. Key frames over a million pixels are skipped to keep the
// fuzzer's memory small.
#include <cstddef>
#include <cstdint>
#include <span>

#include "media/vp8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  media::Vp8Decoder decoder;
  std::size_t pos = 0;
  while (size - pos >= 2) {
    const std::size_t len = data[pos] | data[pos + 1] << 8;
    pos += 2;
    const std::size_t take = len < size - pos ? len : size - pos;
    const std::span<const std::uint8_t> frame(data + pos, take);
    pos += take;
    if (take >= 10 && (frame[0] & 1) == 0) {
      const unsigned w = (frame[6] | frame[7] << 8) & 0x3fff, h = (frame[8] | frame[9] << 8) & 0x3fff;
      if (static_cast<unsigned long>(w) * h > 1024ul * 1024ul) continue;
    }
    auto decoded = decoder.decode_frame(frame);
    if (decoded) (void)media::vp8_frame_to_rgba(**decoded);
  }
  return 0;
}
