// Grid track sizing from outside: `grid-tracks [--width W] [--gap G] [--em E]
// [--hints LIST] [--min-hints LIST] [--no-stretch] VALUE` parses a track list,
// sizes it in W, snaps the last track to the edge and prints one line per
// track: its kind, a, b and its size.
#include <string>
#include <vector>

#include "base/float_text.h"
#include "base/result.h"
#include "base/split.h"
#include "command.h"
#include "css/length.h"
#include "layout/grid_tracks.h"

namespace {

const char* kGridTracksUsage =
    "usage: grid-tracks [--width W] [--gap G] [--em E] [--hints LIST] [--min-hints LIST] [--no-stretch] VALUE";

// An absent option gives the fallback, while an option that is present but does not parse is an
// error, so a mistyped number never turns silently into the default.
base::Result<float> number_option(const cli::ParsedArgs& parsed, std::string_view name, float fallback) {
  const std::string* text = parsed.option(name);
  if (!text) return fallback;
  auto v = css::parse_number(*text, false);
  if (!v) return base::fail("bad --" + std::string(name) + ": " + *text);
  return *v;
}

// Splits at commas and trims the pieces, so "10, 20,30" gives 10, 20 and 30. One bad piece fails
// the whole list, and the message quotes the full option text. An absent option is an empty list,
// not an error.
base::Result<std::vector<float>> list_option(const cli::ParsedArgs& parsed, std::string_view name) {
  std::vector<float> out;
  const std::string* text = parsed.option(name);
  if (!text) return out;
  for (std::string_view piece : base::split_trimmed(*text, ',')) {
    auto v = css::parse_number(piece, false);
    if (!v) return base::fail("bad --" + std::string(name) + ": " + *text);
    out.push_back(*v);
  }
  return out;
}

// The switch has no default, so compilers that warn about unhandled enumerators can point here
// when a track kind is added. The return after it serves only values outside the listed kinds.
const char* track_kind_name(layout::TrackKind kind) {
  switch (kind) {
    case layout::TrackKind::MinMaxFixed: return "MinMaxFixed";
    case layout::TrackKind::MinMaxFlex: return "MinMaxFlex";
    case layout::TrackKind::Fixed: return "Fixed";
    case layout::TrackKind::Flex: return "Flex";
    case layout::TrackKind::Auto: return "Auto";
    case layout::TrackKind::MinContent: return "MinContent";
    case layout::TrackKind::MaxContent: return "MaxContent";
    case layout::TrackKind::FitContent: return "FitContent";
  }
  return "Auto";
}

// Validates the options one by one and stops at the first bad one, before any layout work. The
// layout code then runs in three steps that depend on each other: parse, size, snap.
int run_grid_tracks(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width", "gap", "em", "hints", "min-hints"}, {"no-stretch"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kGridTracksUsage);
  auto width = number_option(*parsed, "width", 0);
  if (!width) return cli::fail(width.error());
  auto gap = number_option(*parsed, "gap", 0);
  if (!gap) return cli::fail(gap.error());
  auto em = number_option(*parsed, "em", 16);
  if (!em) return cli::fail(em.error());
  auto hints = list_option(*parsed, "hints");
  if (!hints) return cli::fail(hints.error());
  auto min_hints = list_option(*parsed, "min-hints");
  if (!min_hints) return cli::fail(min_hints.error());

  // Width, em and gap are already needed for parsing, not just for sizing, so the same width and
  // gap must go to both steps or the sizes would not belong to the parsed tracks.
  std::vector<layout::TrackSize> tracks = layout::parse_track_list(parsed->positional[0], *width, *em, *gap);
  std::vector<float> sizes =
      layout::size_grid_tracks(tracks, *width, *gap, *hints, *min_hints, !parsed->has_flag("no-stretch"));
  // Changes sizes in place, with the tracks starting at 0. It has to come after sizing and before
  // printing, since the printed size is the snapped one.
  layout::snap_last_track(sizes, 0, *gap, *width);
  std::string out;
  // One index walks both vectors, which relies on size_grid_tracks returning a size for each track
  // in the same order. The a and b columns show the track as parsed, and the last column the
  // result of sizing.
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    out += track_kind_name(tracks[i].kind);
    out += ' ' + base::format_f32(tracks[i].a) + ' ' + base::format_f32(tracks[i].b) + ' ' +
           base::format_f32(sizes[i]) + '\n';
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("grid-tracks",
                   "grid-tracks [--width W] [--gap G] [--em E] [--hints LIST] [--min-hints LIST] [--no-stretch] VALUE",
                   "parse and size a grid track list, one line per track: kind a b size", run_grid_tracks);
