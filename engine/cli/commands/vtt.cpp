// vtt: a WebVTT file's cues as the engine's scanner reads them, one JSON
// object a line (id, startTime, endTime, text, align, line).
#include <cmath>
#include <string>

#include "base/json.h"
#include "command.h"
#include "js/value.h"
#include "js/webvtt.h"

namespace {

// Scans the input for cues, parses each cue's settings string on its own, and assembles the JSON
// by hand in one buffer that is written in a single call at the end. Non-finite times and line
// numbers go out as null, because JSON has no spelling for Infinity or NaN.
void append_vtt_number(std::string& out, double v) { out += std::isfinite(v) ? js::number_to_string(v) : "null"; }

int run_vtt(cli::Args args) {
  auto parsed = cli::parse_args(args, {});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: vtt [FILE]");
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  std::string out;
  for (const js::VttCueRecord& cue : js::webvtt_scan(*input)) {
    const js::VttCueSettings settings = js::read_vtt_cue_settings(cue.settings);
    out += "{\"id\":";
    base::append_json_string(out, cue.id);
    out += ",\"startTime\":";
    append_vtt_number(out, cue.start);
    out += ",\"endTime\":";
    append_vtt_number(out, cue.end);
    out += ",\"text\":";
    base::append_json_string(out, cue.text);
    out += ",\"align\":";
    base::append_json_string(out, settings.align);
    out += ",\"line\":";
    // This field is a JSON number when the settings gave one and a string otherwise, so a reader
    // of the output has to accept both types.
    if (settings.line_number)
      append_vtt_number(out, *settings.line_number);
    else
      base::append_json_string(out, settings.line_text);
    out += "}\n";
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("vtt", "vtt [FILE]",
                   "print a WebVTT file's cues as JSON lines (id, startTime, endTime, text, align, line)", run_vtt);
