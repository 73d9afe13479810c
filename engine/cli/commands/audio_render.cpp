// audio-render: runs a script in a fresh realm, drains its jobs and writes
// the rendered buffer of its last completed startRendering() as a 32-bit
// float WAV (channels interleaved), or as raw little-endian floats.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/thread.h"
#include "command.h"
#include "commands/script_bytes.h"
#include "js/realm.h"
#include "js/vm.h"
#include "js/web_audio.h"

namespace {

constexpr std::string_view kAudioRenderUsage =
    "usage: audio-render FILE.js [--bytes NAME=PATH]... [--f32le] -o OUT";

void put_u16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// WAVE_FORMAT_IEEE_FLOAT (3) with the extended fmt chunk and a fact chunk,
// as non-PCM WAV files carry them.
std::string float_wav(const js::LastRendering& r) {
  auto channels = static_cast<uint16_t>(r.channels);
  double rate_d = std::isfinite(r.sample_rate) && r.sample_rate > 0 && r.sample_rate < 4294967295.0
                      ? std::round(r.sample_rate)
                      : 0;
  auto rate = static_cast<uint32_t>(rate_d);
  auto data_bytes = static_cast<uint32_t>(r.interleaved.size() * 4);
  std::string out;
  out.reserve(58 + data_bytes);
  out += "RIFF";
  put_u32(out, 50 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 18);
  put_u16(out, 3);
  put_u16(out, channels);
  put_u32(out, rate);
  put_u32(out, rate * channels * 4);
  put_u16(out, static_cast<uint16_t>(channels * 4));
  put_u16(out, 32);
  put_u16(out, 0);
  out += "fact";
  put_u32(out, 4);
  put_u32(out, static_cast<uint32_t>(r.frames));
  out += "data";
  put_u32(out, data_bytes);
  size_t at = out.size();
  out.resize(at + data_bytes);
  if (data_bytes) std::memcpy(out.data() + at, r.interleaved.data(), data_bytes);
  return out;
}

std::string raw_floats(const js::LastRendering& r) {
  std::string out(r.interleaved.size() * 4, '\0');
  if (!out.empty()) std::memcpy(out.data(), r.interleaved.data(), out.size());
  return out;
}

std::string rate_text(double rate) {
  if (rate == std::floor(rate) && std::fabs(rate) < 1e15) return std::to_string(static_cast<long long>(rate));
  return std::to_string(rate);
}

int run_audio_render(cli::Args args) {
  std::string out_path;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return cli::fail("missing value for -o");
      out_path = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  auto parsed = cli::parse_args(rest, {"bytes"}, {"f32le"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1 || out_path.empty()) return cli::fail(kAudioRenderUsage);
  auto files = cli::read_script_bytes(*parsed);
  if (!files) return cli::fail(files.error());
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  int status = 0;
  js::LastRendering rendering;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.extra_globals = [&files](js::Vm& vm) { cli::bind_script_bytes(vm, *files); };
    js::set_console_sink([](uint8_t, std::string_view line) {
      std::string row(line);
      row += '\n';
      cli::write_stdout(row);
    });
    js::keep_last_audio_rendering(true);
    js::EvalResult r = js::eval_in_fresh_realm(*text, options);
    js::set_console_sink(nullptr);
    (void)js::take_console_lines();
    rendering = js::take_last_audio_rendering();
    js::keep_last_audio_rendering(false);
    if (r.parse_failed) status = cli::fail("SyntaxError: " + r.error);
    else if (!r.ok) status = cli::fail(r.error);
    else if (!r.settled) status = cli::fail("Uncaught RangeError: event loop did not settle");
  });
  if (status) return status;
  if (!rendering.present) return cli::fail("no rendering");
  std::string bytes = parsed->has_flag("f32le") ? raw_floats(rendering) : float_wav(rendering);
  auto written = base::write_file(out_path, bytes);
  if (!written) return cli::fail(written.error());
  cli::write_stdout(std::to_string(rendering.channels) + "x" + std::to_string(rendering.frames) + "@" +
                    rate_text(rendering.sample_rate) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("audio-render", "audio-render FILE.js [--bytes NAME=PATH]... [--f32le] -o OUT.wav",
                   "run a script in a fresh realm and write the buffer of its last completed startRendering() as a "
                   "32-bit float WAV, channels interleaved (--f32le: raw samples); prints CHANNELSxFRAMES@RATE, exits "
                   "1 with \"no rendering\" when the script rendered nothing",
                   run_audio_render);
