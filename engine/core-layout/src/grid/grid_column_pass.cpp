// The column pass of grid layout: gaps, the column template with its line
// names, content hints, track sizing, the edge snap and column positions.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/env.h"
#include "base/float_text.h"
#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/grid_columns.h"
#include "layout/block_layout.h"
#include "layout/alignment.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// A plain bool has no destructor, so it can still be read on this thread after the holder below
// has been destroyed at thread exit.
thread_local bool subgrid_slot_gone = false;

// Owns the thread's slot and records its own destruction, so that late callers get a null pointer
// instead of a dead cell.
struct SubgridSlotHolder {
  base::ThreadCell<std::optional<SubgridColumns>> cell;
  ~SubgridSlotHolder() { subgrid_slot_gone = true; }
};

std::optional<float> gap_number(std::string_view text) { return css::parse_number(base::trim_white_space(text)); }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; the saturating cast keeps huge
// values within the integer range. Only trace text and labels use the result, not track sizes.
std::int64_t round_half_away(float v) { return base::saturating_cast<std::int64_t>(std::round(v)); }

// Shortest round-trip text with at least one fractional digit (120.0, 80.5).
std::string trace_number(float v) {
  std::string s = base::format_f32(v);
  if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string trace_list(const std::vector<float>& values) {
  std::string s = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) s += ", ";
    s += trace_number(values[i]);
  }
  return s + "]";
}

// Builds the whole line before one write to stderr. Two tracks of 100px and 1fr in a width of
// 300.4 with gap 10 begin "[grid] w=300 gap=10 n=2 kinds=px100,fr1".
void write_grid_trace(float width, float gap, const std::vector<TrackSize>& tracks, const std::vector<float>& hints,
                      const std::vector<float>& min_hints) {
  std::string line = "[grid] w=" + std::to_string(round_half_away(width)) +
                     " gap=" + std::to_string(round_half_away(gap)) + " n=" + std::to_string(tracks.size()) +
                     " kinds=";
  auto labels = track_kind_labels(tracks);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) line += ",";
    line += labels[i];
  }
  line += " hints=" + trace_list(hints) + " min_hints=" + trace_list(min_hints) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The n-th (0-based) white-space word of "gap"; with one word, that word.
std::optional<std::string_view> gap_word(const css::ComputedStyle& style, std::size_t n) {
  auto gap = style.get(css::PropertyId::kGap);
  if (!gap) return std::nullopt;
  auto words = words::split_white_space(*gap);
  if (words.empty()) return std::nullopt;
  return n < words.size() ? words[n] : words[0];
}

// The first property present decides, in the order row-gap, grid-row-gap, gap. A longhand whose
// text is not a usable length gives 0 and does not fall through to the next one.
float grid_row_gap(const css::ComputedStyle* style, float width, float em) {
  if (!style) return 0;
  // The legacy grid-row-gap and grid-column-gap are aliases of the gaps
  // (CSS Box Alignment 3 §8.3.1).
  if (auto v = style->get(css::PropertyId::kRowGap)) return resolve_grid_gap(v, width, em);
  if (auto v = style->get("grid-row-gap")) return resolve_grid_gap(v, width, em);
  if (!style->get(css::PropertyId::kGap)) return 0;
  auto word = gap_word(*style, 0);
  return resolve_grid_gap(word ? *word : std::string_view("0"), width, em);
}

float grid_column_gap(const css::ComputedStyle* style, float width, float em) {
  if (!style) return 0;
  if (auto v = style->get(css::PropertyId::kColumnGap)) return resolve_grid_gap(v, width, em);
  if (auto v = style->get("grid-column-gap")) return resolve_grid_gap(v, width, em);
  // The second word of "gap" is the column gap, so "10px 20px" gives 20 here and 10 for rows.
  // Without "gap" the nullopt resolves to 0.
  return resolve_grid_gap(gap_word(*style, 1), width, em);
}

}  // namespace

CleanedTemplate strip_line_names(std::string_view tmpl) {
  CleanedTemplate out;
  std::uint64_t tracks_before = 0;  // tracks of out.text up to the last group
  std::size_t counted_to = 0;
  std::int64_t depth = 0;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    char c = tmpl[i];
    // Only groups outside parentheses are taken out; one inside repeat(...) stays in the text, and
    // its names are not collected here.
    if (c == '[' && depth == 0) {
      std::size_t close = tmpl.find(']', i + 1);
      // An unclosed group names nothing and ends the template; the tracks
      // before it stay.
      if (close == std::string_view::npos) break;
      // Segments between groups are separated by the space each group leaves,
      // so the track count of the text so far adds up segment by segment.
      tracks_before = std::min(kMaxGridTracks,
                               tracks_before + parse_grid_tracks(std::string_view(out.text).substr(counted_to)));
      // Marks how far the text has been counted, so that each segment is parsed once. It is set
      // before the space is added, which therefore opens the next segment.
      counted_to = out.text.size();
      for (std::string_view word : words::split_white_space(tmpl.substr(i + 1, close - i - 1)))
        out.names.push_back({std::string(word), tracks_before + 1});
      // The space keeps neighbours apart: "100px[a]1fr" becomes "100px 1fr", not one run-together
      // word.
      out.text.push_back(' ');
      i = close + 1;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    out.text.push_back(c);
    ++i;
  }
  return out;
}

base::ThreadCell<std::optional<SubgridColumns>>* subgrid_columns_slot() {
  // The flag has to be tested before the holder is touched, since using a thread_local object
  // after its destruction is undefined. Callers must handle the null result.
  if (subgrid_slot_gone) return nullptr;
  thread_local SubgridSlotHolder holder;
  return &holder.cell;
}

// Percentages refer to `reference` and em to the given font size: "5%" of 400 is 20, and "1.5em"
// at 16 is 24. A bare number counts as pixels, and a missing or unparsable value gives 0.
float resolve_grid_gap(std::optional<std::string_view> value, float reference, float em) {
  if (!value) return 0;
  std::string_view t = base::trim_white_space(*value);
  if (t.ends_with("%")) {
    auto n = gap_number(t.substr(0, t.size() - 1));
    return n ? reference * (*n / 100.0f) : 0.0f;
  }
  if (t.size() >= 2 && t.ends_with("px")) return gap_number(t.substr(0, t.size() - 2)).value_or(0.0f);
  if (t.size() >= 2 && t.ends_with("em")) {
    auto n = gap_number(t.substr(0, t.size() - 2));
    return n ? *n * em : 0.0f;
  }
  return gap_number(t).value_or(0.0f);
}

// One label per track, in track order. Both minmax kinds share a label, so the text does not tell
// them apart.
std::vector<std::string> track_kind_labels(std::span<const TrackSize> tracks) {
  std::vector<std::string> labels;
  labels.reserve(tracks.size());
  for (const TrackSize& t : tracks) {
    switch (t.kind) {
      case TrackKind::Fixed: labels.push_back("px" + std::to_string(round_half_away(t.a))); break;
      case TrackKind::Flex: labels.push_back("fr" + base::format_f32(t.a)); break;
      case TrackKind::Auto: labels.push_back("auto"); break;
      case TrackKind::MinContent: labels.push_back("minc"); break;
      case TrackKind::MaxContent: labels.push_back("maxc"); break;
      case TrackKind::FitContent: labels.push_back("fit" + std::to_string(round_half_away(t.a))); break;
      case TrackKind::MinMaxFixed:
      case TrackKind::MinMaxFlex: labels.push_back("minmax"); break;
    }
  }
  return labels;
}

// Turns the container's style and its items' content widths into column widths and positions.
// Either a waiting subgrid record supplies them directly, or tracks are parsed, given content
// hints, sized, snapped and laid out from the container's left edge.
GridColumns layout_grid(const LayoutBox& container, const css::StyleTable& styles, float em,
                        std::span<const float> max_content, std::span<const float> min_content,
                        std::span<const ItemColumn> placements) {
  const css::ComputedStyle* style = style_of(styles, container);
  const float width = container.width;
  GridColumns out;
  out.row_gap = grid_row_gap(style, width, em);

  std::optional<std::string_view> tmpl;
  if (style) tmpl = style->get(css::PropertyId::kGridTemplateColumns);
  std::string_view tmpl_text = tmpl ? base::trim_white_space(*tmpl) : std::string_view();
  // The record's positions and widths are used as they stand, with no sizing; only the row gap is
  // this grid's own. When the slot is null or empty, the keyword goes on through the ordinary
  // template path below.
  if (tmpl_text == "subgrid") {
    if (auto* slot = subgrid_columns_slot()) {
      auto held = slot->borrow_mut();
      if (held->has_value()) {
        SubgridColumns record = std::move(**held);
        // Moving from the value leaves the optional engaged, so without this reset a later subgrid
        // on the thread would pick up an emptied record.
        held->reset();
        out.positions = std::move(record.positions);
        out.widths = std::move(record.widths);
        out.column_gap = record.column_gap;
        out.subgrid = true;
        return out;
      }
    }
  }

  // Must be known before the template is parsed, because parse_track_list takes the gap as an
  // input.
  out.column_gap = grid_column_gap(style, width, em);

  std::vector<TrackSize> tracks;
  if (tmpl && !tmpl_text.empty() && tmpl_text != "none") {
    CleanedTemplate cleaned = strip_line_names(tmpl_text);
    out.line_names = std::move(cleaned.names);
    out.track_text = cleaned.text;
    tracks = parse_track_list(cleaned.text, width, em, out.column_gap);
  }
  // A grid without usable tracks gets one column, from the first grid-auto-columns track or else
  // auto. This keeps n at 1 or more, which the `j % n` below depends on.
  if (tracks.empty()) {
    TrackSize auto_track{TrackKind::Auto, 0, 0};
    if (style) {
      if (auto autos = style->get(css::PropertyId::kGridAutoColumns)) {
        auto list = parse_track_list(*autos, width, em, out.column_gap);
        if (!list.empty()) auto_track = list.front();
      }
    }
    tracks.push_back(auto_track);
  }
  const std::size_t n = tracks.size();

  std::vector<float> hints(n, 0.0f);
  std::vector<float> min_hints(n, 0.0f);
  for (std::size_t j = 0; j < max_content.size(); ++j) {
    std::size_t c = j % n;
    // Items without an explicit column fill the tracks in turn: with 3 tracks, item index 4 lands
    // in column 1. An explicit item that spans several columns or lies beyond the last track gives
    // no hint, as its width belongs to no single track here.
    if (j < placements.size() && placements[j].is_explicit) {
      if (placements[j].span != 1 || placements[j].column >= n) continue;
      c = static_cast<std::size_t>(placements[j].column);
    }
    // Each track keeps its largest hint. The max-content hint is capped at half the container, so
    // an item of 500 in a width of 600 counts as 300; the min-content hint has no such cap.
    hints[c] = std::fmax(hints[c], std::fmin(max_content[j], width * 0.5f));
    min_hints[c] = std::fmax(min_hints[c], j < min_content.size() ? min_content[j] : 0.0f);
  }

  if (base::env_value_now("OMBRIX_TRACE_GRID")) write_grid_trace(width, out.column_gap, tracks, hints, min_hints);

  bool stretch = true;
  if (style) {
    std::string justify = alignment_keyword(style->get(css::PropertyId::kJustifyContent), style->get(css::PropertyId::kPlaceContent), true);
    // Without a style, or with no keyword set, the tracks are sized as stretching; any other
    // alignment, such as center, turns that off.
    stretch = justify.empty() || justify == "normal" || justify == "stretch";
  }

  out.widths = size_grid_tracks(tracks, width, out.column_gap, hints, min_hints, stretch);
  snap_last_track(out.widths, container.x, out.column_gap, width);
  out.positions.resize(n);
  float x = container.x;
  // Reads one width per track, so size_grid_tracks must return n of them. Starting at 10 with
  // widths 100 and 200 and gap 20, the columns begin at 10 and 130.
  for (std::size_t i = 0; i < n; ++i) {
    out.positions[i] = x;
    x = x + out.widths[i] + out.column_gap;
  }
  return out;
}

}  // namespace layout
