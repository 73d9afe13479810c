/*
 * Separates the output path from a command's arguments and builds the audio bytes and rate text
 * that the command then writes. The WAV header goes out field by field through two little-endian
 * helpers, followed by the samples copied as one block.
 */
#include "commands/audio_wav.h"

#include <cmath>
#include <cstring>

namespace cli {

namespace {

void put_u16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

// If -o is repeated the last path wins; without it out_path is left unchanged, so the caller
// checks for an empty path.
base::Result<std::vector<std::string>> take_output_path(Args args, std::string& out_path) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return base::fail("missing value for -o");
      out_path = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  return rest;
}

std::string float_wav(uint64_t channel_count, uint64_t frames, double sample_rate,
                      const std::vector<float>& interleaved) {
  auto channels = static_cast<uint16_t>(channel_count);
  // A rate that is not finite, not positive or too large for the 32-bit field becomes 0, which
  // keeps the cast below in range.
  double rate_d = std::isfinite(sample_rate) && sample_rate > 0 && sample_rate < 4294967295.0
                      ? std::round(sample_rate)
                      : 0;
  auto rate = static_cast<uint32_t>(rate_d);
  auto data_bytes = static_cast<uint32_t>(interleaved.size() * 4);
  std::string out;
  out.reserve(58 + data_bytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 26 for fmt, 12 for fact and 8
  // for the data header make 50. The reserve above adds those 8 bytes back, giving 58.
  put_u32(out, 50 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 18);
  put_u16(out, 3);
  put_u16(out, channels);
  put_u32(out, rate);
  put_u32(out, rate * channels * 4);
  put_u16(out, static_cast<uint16_t>(channels * 4));
  put_u16(out, 32);
  // Size of the fmt extension: none follows.
  put_u16(out, 0);
  out += "fact";
  put_u32(out, 4);
  put_u32(out, static_cast<uint32_t>(frames));
  out += "data";
  put_u32(out, data_bytes);
  size_t at = out.size();
  out.resize(at + data_bytes);
  if (data_bytes) std::memcpy(out.data() + at, interleaved.data(), data_bytes);
  return out;
}

std::string raw_floats(const std::vector<float>& interleaved) {
  std::string out(interleaved.size() * 4, '\0');
  if (!out.empty()) std::memcpy(out.data(), interleaved.data(), out.size());
  return out;
}

std::string rate_text(double rate) {
  // 44100.0 gives "44100" and 44100.5 gives "44100.500000". The bound keeps the cast within long
  // long.
  if (rate == std::floor(rate) && std::fabs(rate) < 1e15) return std::to_string(static_cast<long long>(rate));
  return std::to_string(rate);
}

}  // namespace cli
