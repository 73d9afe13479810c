// libFuzzer target: a byte run appended to a SourceBuffer store in pieces
// whose sizes the first byte chooses, with the buffered ranges, the playable
// stream and a removal after the appends.
#include <cstddef>
#include <cstdint>
#include <span>

#include "js/mse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 64 + 1;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  js::SourceBufferState state;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    js::mse_append_bytes(state, bytes.subspan(at, chunk < bytes.size() - at ? chunk : bytes.size() - at));
    for (const auto& s : state.segments)
      if (s.byte_start > s.byte_end || s.byte_end > state.bytes.size()) __builtin_trap();
  }
  (void)js::mse_buffered_ranges(state);
  const auto playable = js::mse_playable_bytes(state);
  if (playable.size() > state.bytes.size() * 2 + 1) (void)playable[0];
  js::mse_remove_range(state, 0.5, 2.0);
  (void)js::mse_playable_bytes(state);
  return 0;
}
