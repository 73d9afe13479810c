// libFuzzer target: the WebVTT scanner over any text, with the cue settings
// of every cue read back; times and texts must stay within what was given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "js/webvtt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto cues = js::webvtt_scan(text);
  if (cues.size() > js::kVttMaxCues) __builtin_trap();
  for (const js::VttCueRecord& cue : cues) {
    if (cue.text.size() > size || cue.id.size() > size || cue.settings.size() > size) __builtin_trap();
    if (!(cue.start >= 0) || !(cue.end >= 0) || std::isinf(cue.start) || std::isinf(cue.end)) __builtin_trap();
    (void)js::read_vtt_cue_settings(cue.settings);
  }
  (void)js::parse_vtt_timestamp(text);
  return 0;
}
