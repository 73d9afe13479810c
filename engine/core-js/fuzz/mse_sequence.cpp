// libFuzzer target: a SourceBuffer store driven by a sequence the input
// spells out: appends of sizes it chooses, timestamp offsets, append windows
// and removals, with the buffered ranges and the playable stream read after
// each step. Byte 0 of each step is the operation, the next two its size or
// times.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "js/mse.h"

namespace {

struct StepReader {
  std::span<const std::uint8_t> in;
  std::size_t at = 0;
  bool done() const { return at >= in.size(); }
  std::uint8_t byte() { return at < in.size() ? in[at++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }
};

void check_store(js::SourceBufferState& state) {
  for (const auto& s : state.segments)
    if (s.byte_start > s.byte_end || s.byte_end > state.bytes.size()) __builtin_trap();
  if (state.init_start > state.init_end || state.init_end > state.bytes.size()) __builtin_trap();
  (void)js::mse_buffered_ranges(state);
  const auto playable = js::mse_playable_bytes(state);
  if (playable.size() > state.bytes.size() * 2 + 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StepReader r{{data, size}};
  js::SourceBufferState state;
  for (int steps = 0; !r.done() && steps < 256; ++steps) {
    switch (r.byte() % 4) {
      case 0: {  // append the next N bytes
        const std::size_t n = r.word();
        const std::size_t take = n < size - r.at ? n : size - r.at;
        js::mse_append_bytes(state, std::span(data + r.at, take));
        r.at += take;
        break;
      }
      case 1:  // timestamp offset, in hundredths of a second either way
        state.timestamp_offset_ms = static_cast<std::int16_t>(r.word()) * 10.0;
        break;
      case 2:  // append window [a, b) seconds, b 0 meaning no end
        state.append_window_start = r.byte();
        state.append_window_end = r.byte() == 0 ? INFINITY : static_cast<double>(r.at % 300);
        break;
      case 3: {  // remove [a, a + b) seconds
        const double start = r.byte() / 10.0;
        js::mse_remove_range(state, start, start + r.byte() / 10.0 + 0.1);
        break;
      }
    }
    check_store(state);
  }
  return 0;
}
