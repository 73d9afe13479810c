// Frames parsed one after another from the input, each taken apart as the
// connection's reader would: padding and priority stripped, SETTINGS read.
#include <cstddef>
#include <cstdint>

#include "net/h2_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> buffer(data, size);
  for (;;) {
    auto parsed = net::h2::parse_frame(buffer, net::h2::kClientMaxFrameSize);
    if (!parsed || !*parsed) break;
    const net::h2::H2Frame& frame = (*parsed)->frame;
    if (frame.kind == net::h2::kData || frame.kind == net::h2::kHeaders) (void)net::h2::strip_padding(frame);
    if (frame.kind == net::h2::kSettings) (void)net::h2::parse_settings(frame.payload);
    auto wire = net::h2::encode_frame(frame);
    if (!wire || wire->size() != (*parsed)->consumed) __builtin_trap();
    buffer = buffer.subspan((*parsed)->consumed);
  }
  return 0;
}
