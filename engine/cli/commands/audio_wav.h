#pragma once
// Writing audio out for the audio commands: the -o path they take,
// 32-bit float WAV or raw little-endian floats, channels interleaved, and
// the CHANNELSxFRAMES@RATE size line's rate.
#include <cstdint>
#include <string>
#include <vector>

#include "command.h"

namespace cli {

// The arguments without "-o PATH"; the path goes to `out_path`. Error:
// "missing value for -o".
base::Result<std::vector<std::string>> take_output_path(Args args, std::string& out_path);

// WAVE_FORMAT_IEEE_FLOAT (3) with the extended fmt chunk and a fact chunk,
// as non-PCM WAV files carry them.
std::string float_wav(uint64_t channels, uint64_t frames, double sample_rate, const std::vector<float>& interleaved);
std::string raw_floats(const std::vector<float>& interleaved);
// An integral rate without a fraction, else its decimal text.
std::string rate_text(double rate);

}  // namespace cli
