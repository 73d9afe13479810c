#pragma once
// The benchmark's WebVTT file: "WEBVTT", then numbered cues 1.25 s apart,
// each with settings, a voice span and a second line, until the text holds
// 10,000,000 bytes. webvtt_reference.js builds the same text.
#include <cstdio>
#include <string>

namespace webvtt_bench {

inline std::string vtt_clock(unsigned long long ms) {
  char out[32];
  std::snprintf(out, sizeof out, "%02llu:%02llu:%02llu.%03llu", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return out;
}

inline const std::string& cue_file() {
  static const std::string text = [] {
    std::string out = "WEBVTT\n\n";
    for (unsigned long long i = 0; out.size() < 10'000'000; ++i) {
      out += std::to_string(i) + "\n" + vtt_clock(i * 1250) + " --> " + vtt_clock(i * 1250 + 1000) +
             " align:start line:" + std::to_string(i % 10) + "\n<v Speaker " + std::to_string(i % 7) +
             ">Line number " + std::to_string(i) + " of the subtitle text</v>\nsecond line\n\n";
    }
    return out;
  }();
  return text;
}

}  // namespace webvtt_bench
