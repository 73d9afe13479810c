// decode-audio: a WAV, FLAC or Ogg FLAC file through the engine's decodeAudioData
// decoder (optionally resampled as a context of --rate would), written as a
// 32-bit float WAV or raw floats, channels interleaved.
#include <cmath>
#include <string>
#include <vector>

#include "base/file.h"
#include "command.h"
#include "commands/audio_wav.h"
#include "js/web_audio.h"

namespace {

// Decodes an audio file to float samples, optionally resamples them, and writes them interleaved
// to the output file as a WAV or as raw samples. The arguments are checked in full before the
// input is read, and the output is written only once decoding has succeeded. A one-line summary of
// channels, frames and rate is printed last, so seeing it means the write reported no error.
constexpr std::string_view kDecodeAudioUsage = "usage: decode-audio FILE [--rate R] [--f32le] -o OUT";

int run_decode_audio(cli::Args args) {
  std::string out_path;
  auto rest = cli::take_output_path(args, out_path);
  if (!rest) return cli::fail(rest.error());
  auto parsed = cli::parse_args(*rest, {"rate"}, {"f32le"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1 || out_path.empty()) return cli::fail(kDecodeAudioUsage);
  // Zero stands for no --rate, because the check below refuses a given rate of zero.
  double rate = 0;
  if (const std::string* r = parsed->option("rate")) {
    char* end = nullptr;
    rate = std::strtod(r->c_str(), &end);
    // Refuses text without a number, trailing characters, zero, negatives and infinity; writing
    // !(rate > 0) also catches NaN, for which the comparison is false.
    if (end == r->c_str() || *end || !(rate > 0) || !std::isfinite(rate)) return cli::fail("bad --rate: " + *r);
  }
  auto bytes = base::read_file(parsed->positional[0]);
  if (!bytes) return cli::fail(bytes.error());
  auto data = reinterpret_cast<const uint8_t*>(bytes->data());
  std::optional<js::DecodedPcm> pcm = js::decode_audio_bytes(data, bytes->size());
  if (pcm && rate > 0) pcm = js::resample_pcm(std::move(*pcm), rate);
  if (!pcm) return cli::fail("decodeAudioData: unsupported or malformed audio data");
  uint64_t channels = pcm->channels.size();
  // The first channel sets the frame count, and the copy below relies on the others being at least
  // as long. With no channels the count is 0.
  uint64_t frames = channels ? pcm->channels[0].size() : 0;
  std::vector<float> interleaved(channels * frames);
  // Sample m of channel c lands at m * channels + c: in stereo, frame 3 of channel 1 goes to index
  // 7.
  for (uint64_t c = 0; c < channels; ++c)
    for (uint64_t m = 0; m < frames; ++m) interleaved[m * channels + c] = pcm->channels[c][m];
  std::string out = parsed->has_flag("f32le") ? cli::raw_floats(interleaved)
                                              : cli::float_wav(channels, frames, pcm->sample_rate, interleaved);
  auto written = base::write_file(out_path, out);
  if (!written) return cli::fail(written.error());
  cli::write_stdout(std::to_string(channels) + "x" + std::to_string(frames) + "@" + cli::rate_text(pcm->sample_rate) +
                    "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("decode-audio", "decode-audio FILE [--rate R] [--f32le] -o OUT.wav",
                   "decode a WAV, FLAC or Ogg FLAC file as decodeAudioData does (--rate: resampled to that rate) "
                   "and write it as a 32-bit float WAV, channels interleaved (--f32le: raw samples); prints "
                   "CHANNELSxFRAMES@RATE, "
                   "exits 1 with decodeAudioData's error text when the file cannot be decoded",
                   run_decode_audio);
