// libFuzzer target: bytes through decodeAudioData's decoders (the sniffing
// entry, then the FLAC and WAV readers directly and a FLAC stream behind a
// forced marker), checking the decoded layout: equal channel lengths within
// the sample bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "js/web_audio.h"

namespace {

void check(const std::optional<js::DecodedPcm>& pcm) {
  if (!pcm) return;
  if (pcm->channels.empty()) __builtin_trap();
  std::size_t total = 0;
  for (const auto& c : pcm->channels) {
    if (c.size() != pcm->channels[0].size()) __builtin_trap();
    total += c.size();
  }
  if (total > js::kMaxAudioSamples) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(js::decode_audio_bytes(data, size));
  check(js::flac_decode(data, size));
  check(js::decode_wav(data, size));
  std::vector<std::uint8_t> marked(data, data + size);
  if (marked.size() >= 4) std::memcpy(marked.data(), "fLaC", 4);
  check(js::flac_decode(marked.data(), marked.size()));
  return 0;
}
