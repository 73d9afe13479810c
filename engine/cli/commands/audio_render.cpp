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
#include "commands/audio_wav.h"
#include "commands/script_bytes.h"
#include "js/realm.h"
#include "js/vm.h"
#include "js/web_audio.h"

namespace {

constexpr std::string_view kAudioRenderUsage =
    "usage: audio-render FILE.js [--bytes NAME=PATH]... [--f32le] -o OUT";

int run_audio_render(cli::Args args) {
  std::string out_path;
  // "-o" has to come out before parse_args, which knows only "--" options and would count both
  // "-o" and its path as positional arguments.
  auto rest = cli::take_output_path(args, out_path);
  if (!rest) return cli::fail(rest.error());
  auto parsed = cli::parse_args(*rest, {"bytes"}, {"f32le"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1 || out_path.empty()) return cli::fail(kAudioRenderUsage);
  auto files = cli::read_script_bytes(*parsed);
  if (!files) return cli::fail(files.error());
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  int status = 0;
  js::LastRendering rendering;
  // The callback leaves its results in the captured status and rendering, which are read once it
  // has finished.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    // The globals hook refers to files, which is declared outside the callback and so outlives the
    // evaluation.
    options.extra_globals = [&files](js::Vm& vm) { cli::bind_script_bytes(vm, *files); };
    // Console lines go to standard output as they arrive, ahead of the size line printed at the
    // end.
    js::set_console_sink([](uint8_t, std::string_view line) {
      std::string row(line);
      row += '\n';
      cli::write_stdout(row);
    });
    // Keeping is switched on before the script runs, and the rendering is taken before it is
    // switched off again.
    js::keep_last_audio_rendering(true);
    js::EvalResult r = js::eval_in_fresh_realm(*text, options);
    // The sink is cleared after the run so that later console output does not reach it.
    js::set_console_sink(nullptr);
    (void)js::take_console_lines();
    rendering = js::take_last_audio_rendering();
    js::keep_last_audio_rendering(false);
    // Only the first failure that applies is reported: a syntax error, then a thrown error, then
    // an event loop that did not settle.
    if (r.parse_failed) status = cli::fail("SyntaxError: " + r.error);
    else if (!r.ok) status = cli::fail(r.error);
    else if (!r.settled) status = cli::fail("Uncaught RangeError: event loop did not settle");
  });
  // A failed script writes no file, even if a rendering completed before the error.
  if (status) return status;
  if (!rendering.present) return cli::fail("no rendering");
  std::string bytes = parsed->has_flag("f32le") ? cli::raw_floats(rendering.interleaved)
                                                  : cli::float_wav(rendering.channels, rendering.frames, rendering.sample_rate, rendering.interleaved);
  auto written = base::write_file(out_path, bytes);
  if (!written) return cli::fail(written.error());
  // Printed only after the file is written; two channels of 44100 frames at 44100 Hz give
  // "2x44100@44100".
  cli::write_stdout(std::to_string(rendering.channels) + "x" + std::to_string(rendering.frames) + "@" +
                    cli::rate_text(rendering.sample_rate) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("audio-render", "audio-render FILE.js [--bytes NAME=PATH]... [--f32le] -o OUT.wav",
                   "run a script in a fresh realm and write the buffer of its last completed startRendering() as a "
                   "32-bit float WAV, channels interleaved (--f32le: raw samples); prints CHANNELSxFRAMES@RATE, exits "
                   "1 with \"no rendering\" when the script rendered nothing",
                   run_audio_render);
