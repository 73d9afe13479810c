#pragma once
// WebVTT text and text tracks for page scripts: a lenient block scanner that
// turns a .vtt text into cue objects (`WebVTT.parse`), the VTTCue and
// TextTrackCue constructors, and the TextTrack objects of media elements with
// their cue lists (getCueById, addCue, removeCue). Every object is an
// ordinary script object whose members are plain properties.
//
// The scanner reads at most kVttMaxTextBytes of a text and keeps at most
// kVttMaxCues cues; a timestamp field outside 0 .. 2^31 drops its cue.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/realm.h"
#include "js/value.h"

namespace js {

inline constexpr std::size_t kVttMaxTextBytes = std::size_t{16} << 20;
inline constexpr std::size_t kVttMaxCues = 100'000;
inline constexpr double kVttMaxTimestampField = 2147483648.0;  // 2^31

// One cue block as read, before it becomes a script object.
struct VttCueRecord {
  std::string id;
  std::string settings;
  std::string text;
  double start = 0;
  double end = 0;
};

// The settings a cue object keeps: align, and line as a number or a text.
struct VttCueSettings {
  std::string align = "center";
  std::optional<double> line_number;
  std::string line_text = "auto";
};

// The cue blocks of a text in file order (bounded as above).
std::vector<VttCueRecord> webvtt_scan(std::string_view text);
// Seconds of a timestamp ("mm:ss.fff" or "hh:mm:ss.fff"), none when the
// text is not one.
std::optional<double> parse_vtt_timestamp(std::string_view text);
VttCueSettings read_vtt_cue_settings(std::string_view settings);
// A cue object: id, startTime, endTime, text, align, line, "__vttcue".
Value make_vtt_cue(std::string id, double start, double end, std::string text, std::string_view settings);

// `WebVTT.parse(text)`: an Array of cue objects; never throws.
Completion webvtt_parse(const Value& self, const Value* args, size_t argc);
// `new VTTCue(startTime, endTime, text)` (also TextTrackCue).
Completion vtt_cue_construct(const Value& self, const Value* args, size_t argc);

// A TextTrack object with an empty cue list; "mode" starts "hidden".
Value make_text_track(std::string kind, std::string label, std::string language);
// A cue list object over `cues` (shared, not copied), refreshed once.
Value make_cue_list(Value cues);
// Rewrites a cue list's "length" and index members from its Array; index
// members at or above the new length are deleted.
void text_track_sync_cues(const Value& list);
Completion cue_list_get_cue_by_id(const Value& self, const Value* args, size_t argc);
Completion text_track_add_cue(const Value& self, const Value* args, size_t argc);
Completion text_track_remove_cue(const Value& self, const Value* args, size_t argc);

// Binds VTTCue, TextTrackCue and WebVTT.
void install_vtt_cue(GlobalBindings& globals);

}  // namespace js
