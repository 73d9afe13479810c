// libFuzzer target: bytes through decodeAudioData's decoders (the sniffing
// entry, then the FLAC and WAV readers directly, a FLAC stream behind a
// forced marker and the same stream wrapped in one Ogg FLAC page), checking the decoded layout: equal channel lengths within
// the sample bound.
#include <algorithm>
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
  // One Ogg page: header, lacing values, the mapping's first-packet header,
  // then the marked stream (as much as one page holds).
  std::size_t body = std::min<std::size_t>(marked.size() + 9, 255 * 255);
  std::vector<std::uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ogg.push_back(static_cast<std::uint8_t>((body + 254) / 255));
  for (std::size_t left = body; left > 0; left -= std::min<std::size_t>(left, 255))
    ogg.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(left, 255)));
  const std::uint8_t mapping[9] = {0x7F, 'F', 'L', 'A', 'C', 1, 0, 0, 1};
  ogg.insert(ogg.end(), mapping, mapping + 9);
  ogg.insert(ogg.end(), marked.begin(), marked.begin() + static_cast<std::ptrdiff_t>(body - 9));
  check(js::decode_audio_bytes(ogg.data(), ogg.size()));
  return 0;
}
