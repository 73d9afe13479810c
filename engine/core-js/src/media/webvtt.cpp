// WebVTT for page scripts. The scanner is lenient: no signature is needed,
// blocks are cut at blank lines, and a block it cannot read (a header, a
// NOTE, STYLE or REGION block, a bad timing line) is dropped without a word.
// Cue text stays as written. Only `align` and `line` of the cue settings are
// kept (W3C WebVTT §6.3 reads more; this scanner does not).
#include "js/webvtt.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

// Byte length of the White_Space character at `pos`; 0 when there is none.
std::size_t vtt_white_space_len_at(std::string_view text, std::size_t pos) {
  // Reporting 0 at the end of the text lets callers probe any position without a bounds check of
  // their own.
  if (pos >= text.size()) return 0;
  std::size_t next = pos;
  const char32_t cp = base::utf8_next(text, next);
  return base::is_white_space(cp) ? next - pos : 0;
}

// Moves at past a run of digits and tells whether there was at least one; at stays put when there
// was none.
bool vtt_digits(std::string_view s, std::size_t& at) {
  const std::size_t from = at;
  while (at < s.size() && base::is_ascii_digit(s[at])) ++at;
  return at > from;
}

// The value of a well-formed decimal that a double cannot hold: its
// infinity when the number is large, its zero when it is tiny.
double vtt_out_of_range(std::string_view s) {
  // The text has already passed the grammar in read_vtt_decimal and has no leading plus, so the
  // loops below need no error path.
  const bool negative = !s.empty() && s[0] == '-';
  // The decimal position of the first significant digit, then the exponent
  // (saturating: such numbers are out of range either way).
  int64_t magnitude = 0;
  // The first loop counts integer digits from the first non-zero one, or counts down for zeros
  // after the point. "1e400" gives 1, then 401 with its exponent, so infinity; "0.001e-400" gives
  // -2, then -402, so zero.
  std::size_t at = negative ? 1 : 0;
  bool seen = false, point = false;
  for (; at < s.size() && (base::is_ascii_digit(s[at]) || s[at] == '.'); ++at) {
    if (s[at] == '.') {
      point = true;
    } else if (!seen && s[at] == '0') {
      if (point) --magnitude;
    } else {
      seen = true;
      if (!point) ++magnitude;
    }
  }
  if (at < s.size()) {
    const bool down = at + 1 < s.size() && s[at + 1] == '-';
    int64_t exponent = 0;
    // Starts past the e; a sign is not a digit and is stepped over. The cap keeps a very long
    // exponent from overflowing the integer.
    for (++at; at < s.size(); ++at)
      if (base::is_ascii_digit(s[at])) exponent = std::min<int64_t>(exponent * 10 + (s[at] - '0'), 1'000'000'000);
    magnitude += down ? -exponent : exponent;
  }
  // The sign is applied to zero as well, so a tiny negative number becomes -0.0.
  const double big = magnitude > 0 ? INFINITY : 0.0;
  return negative ? -big : big;
}

// A decimal number: [+-] digits [. digits] [e [+-] digits], at least one
// digit, or the words inf, infinity and nan in any case. Nothing else, not
// even surrounding white space.
std::optional<double> read_vtt_decimal(std::string_view s) {
  std::size_t at = 0;
  bool negative = false;
  // at moves past the sign here, while negative is needed only for the infinity words; from_chars
  // reads a minus sign by itself.
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
  const std::string_view body = s.substr(at);
  if (base::equals_ignore_ascii_case(body, "inf") || base::equals_ignore_ascii_case(body, "infinity"))
    return negative ? -INFINITY : INFINITY;
  if (base::equals_ignore_ascii_case(body, "nan")) return NAN;
  bool any = vtt_digits(s, at);
  if (at < s.size() && s[at] == '.') {
    ++at;
    // The digit run comes first in the expression so that it is always consumed, even when digits
    // were already seen before the point. Both "5." and ".5" pass, "." alone does not.
    any = vtt_digits(s, at) || any;
  }
  if (!any) return std::nullopt;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    if (!vtt_digits(s, at)) return std::nullopt;
  }
  // Anything left over, such as the percent sign in "50%", makes the whole text not a number.
  if (at != s.size()) return std::nullopt;
  // from_chars does not accept a leading plus, so it is skipped. Reading s[0] is fine because at
  // least one digit has been found by now.
  const std::size_t begin = s[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data() + begin, s.data() + s.size(), value, std::chars_format::general);
  // from_chars leaves value untouched when the number does not fit, so the result has to be worked
  // out from the text.
  if (ec == std::errc::result_out_of_range) return vtt_out_of_range(s.substr(begin));
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// NaN fails both comparisons, so the word nan, which read_vtt_decimal accepts, is refused as a
// timestamp field.
bool vtt_field_in_range(double v) { return v >= 0 && v <= kVttMaxTimestampField; }

// "\r\n" and lone "\r" become "\n".
std::string normalise_vtt_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// NOTE matches as a prefix, while STYLE and REGION have to be the whole trimmed line. WEBVTT needs
// a space or the end of the line after it.
bool is_vtt_header_line(std::string_view line) {
  return line == "WEBVTT" || line.starts_with("WEBVTT ") || line.starts_with("NOTE") || line == "STYLE" ||
         line == "REGION";
}

// One block (no blank line inside, no "\n" at either end) as a cue, or none.
std::optional<VttCueRecord> read_vtt_block(std::string_view block) {
  std::size_t first_end = block.find('\n');
  const std::string_view first = block.substr(0, first_end);
  const std::string_view first_trimmed = base::trim_white_space(first);
  // The first line decides for the whole block, so nothing further down in a header or note block
  // is read as a cue.
  if (is_vtt_header_line(first_trimmed)) return std::nullopt;
  VttCueRecord cue;
  std::string_view timing = first;
  std::size_t rest_at = first_end == std::string_view::npos ? block.size() : first_end + 1;
  // A first line without an arrow is taken as the cue identifier, and the second line must then
  // hold the timing. "intro\n00:01.000 --> 00:02.000\nHi" gives id "intro" and text "Hi".
  if (first.find("-->") == std::string_view::npos) {
    if (first_end == std::string_view::npos) return std::nullopt;
    cue.id = first_trimmed;
    const std::size_t second_end = block.find('\n', rest_at);
    timing = block.substr(rest_at, second_end == std::string_view::npos ? std::string_view::npos : second_end - rest_at);
    if (timing.find("-->") == std::string_view::npos) return std::nullopt;
    rest_at = second_end == std::string_view::npos ? block.size() : second_end + 1;
  }
  const std::size_t arrow = timing.find("-->");
  const std::string_view after = base::trim_white_space(timing.substr(arrow + 3));
  std::size_t end_len = 0;
  // The end time runs up to the first white space and the rest is settings. In "00:01.000 -->
  // 00:02.500 align:start" the end time is 9 bytes long and the settings are "align:start".
  // Stepping by whole characters keeps the cut off the middle of a UTF-8 sequence.
  while (end_len < after.size() && vtt_white_space_len_at(after, end_len) == 0) {
    std::size_t next = end_len;
    (void)base::utf8_next(after, next);
    end_len = next;
  }
  const std::optional<double> start = parse_vtt_timestamp(timing.substr(0, arrow));
  const std::optional<double> end = parse_vtt_timestamp(after.substr(0, end_len));
  if (!start || !end) return std::nullopt;
  cue.start = *start;
  cue.end = *end;
  if (end_len < after.size()) cue.settings = base::trim_white_space(after.substr(end_len));
  // When nothing follows the timing line the cue is still returned, with its text left at the
  // default.
  if (rest_at < block.size()) cue.text = block.substr(rest_at);
  return cue;
}

}  // namespace

std::optional<double> parse_vtt_timestamp(std::string_view text) {
  text = base::trim_white_space(text);
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // The digits after the point are read as a number of their own with "0." put in front, so ".5"
  // means half a second and ".050" fifty milliseconds. A second point makes this fail, since the
  // split is at the first one.
  const std::optional<double> fraction = read_vtt_decimal("0." + std::string(text.substr(dot + 1)));
  if (!fraction || !vtt_field_in_range(*fraction)) return std::nullopt;
  double fields[3] = {};
  std::size_t count = 0;
  std::string_view clock = text.substr(0, dot);
  while (true) {
    const std::size_t colon = clock.find(':');
    // Tested before the field is stored, so a fourth field is refused and never written past the
    // array.
    if (count == 3) return std::nullopt;
    const std::optional<double> v = read_vtt_decimal(clock.substr(0, colon));
    if (!v || !vtt_field_in_range(*v)) return std::nullopt;
    fields[count++] = *v;
    if (colon == std::string_view::npos) break;
    clock.remove_prefix(colon + 1);
  }
  // Two fields are minutes and seconds, three are hours, minutes and seconds; a single one is
  // refused below. "00:01.500" gives 0.5 + (0 · 60 + 1) = 1.5 and "01:02:03.250" gives 0.25 + 3723
  // = 3723.25.
  if (count == 2) return *fraction + (fields[0] * 60 + fields[1]);
  if (count == 3) return *fraction + ((fields[0] * 3600 + fields[1] * 60) + fields[2]);
  return std::nullopt;
}

std::vector<VttCueRecord> webvtt_scan(std::string_view text) {
  // The text is cut to its byte limit before the copy is made, so the work is bounded however long
  // the input is.
  const std::string normal = normalise_vtt_line_ends(text.substr(0, std::min(text.size(), kVttMaxTextBytes)));
  std::vector<VttCueRecord> cues;
  const std::string_view all = normal;
  std::size_t at = 0;
  // Dropped blocks do not count towards the cue limit. at may equal the size when the text ends in
  // a blank line; the search then finds nothing and the loop ends on an empty block.
  while (at <= all.size() && cues.size() < kVttMaxCues) {
    const std::size_t cut = all.find("\n\n", at);
    // Longer runs of line ends leave some at the edges of a block: "a\n\n\nb" cuts into "a" and
    // "\nb". They are stripped so that read_vtt_block sees a real first line.
    std::string_view block = all.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at);
    while (!block.empty() && block.front() == '\n') block.remove_prefix(1);
    while (!block.empty() && block.back() == '\n') block.remove_suffix(1);
    if (!block.empty())
      if (std::optional<VttCueRecord> cue = read_vtt_block(block)) cues.push_back(std::move(*cue));
    if (cut == std::string_view::npos) break;
    at = cut + 2;
  }
  return cues;
}

VttCueSettings read_vtt_cue_settings(std::string_view settings) {
  VttCueSettings out;
  std::size_t at = 0;
  while (at < settings.size()) {
    if (std::size_t ws = vtt_white_space_len_at(settings, at)) {
      at += ws;
      continue;
    }
    std::size_t end = at;
    // The character at the start is not white space, so end moves by at least one character and
    // the outer loop always gets on.
    while (end < settings.size() && vtt_white_space_len_at(settings, end) == 0) {
      std::size_t next = end;
      (void)base::utf8_next(settings, next);
      end = next;
    }
    const std::string_view token = settings.substr(at, end - at);
    // Tokens other than align and line are passed over, and a setting that appears twice takes its
    // last value.
    if (token.starts_with("align:")) {
      out.align = token.substr(6);
    } else if (token.starts_with("line:")) {
      const std::string_view value = token.substr(5);
      // "line:-1" is kept as the number -1, while "line:90%" is not a plain number and is kept as
      // the text "90%". Both fields are rewritten each time, so a later line setting leaves
      // nothing of an earlier one.
      out.line_number = read_vtt_decimal(value);
      out.line_text = out.line_number ? std::string() : std::string(value);
    }
    at = end;
  }
  return out;
}

Value make_vtt_cue(std::string id, double start, double end, std::string text, std::string_view settings) {
  VttCueSettings s = read_vtt_cue_settings(settings);
  // Scripts see line as a number or a string depending on how the setting was written.
  Value line = s.line_number ? Value::number(*s.line_number) : Value::from_string(std::move(s.line_text));
  return Value::object_from_pairs({{"id", Value::from_string(std::move(id))},
                                   {"startTime", Value::number(start)},
                                   {"endTime", Value::number(end)},
                                   {"text", Value::from_string(std::move(text))},
                                   {"align", Value::from_string(std::move(s.align))},
                                   {"line", std::move(line)},
                                   {"__vttcue", Value::boolean(true)}});
}

Completion webvtt_parse(const Value&, const Value* args, size_t argc) {
  std::vector<Value> out;
  for (VttCueRecord& cue : webvtt_scan(arg_at(args, argc, 0).to_string()))
    out.push_back(make_vtt_cue(std::move(cue.id), cue.start, cue.end, std::move(cue.text), cue.settings));
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion vtt_cue_construct(const Value&, const Value* args, size_t argc) {
  // A time that is missing or not a number becomes 0; strings are not converted.
  auto time = [&](size_t i) { return arg_at(args, argc, i).is_number() ? arg_at(args, argc, i).as_number() : 0.0; };
  return Completion::normal(make_vtt_cue("", time(0), time(1), arg_at(args, argc, 2).to_string(), ""));
}

// ---- text tracks ----

namespace {

// Values compared by identity in removeCue: every heap value but strings,
// symbols and big integers.
bool is_cue_object(const Value& v) {
  return v.is_heap() && !v.is_str() && !v.is_heap_kind(HeapKind::Symbol) && !v.is_heap_kind(HeapKind::BigInt);
}

void sync_track_cues(const Value& track) {
  // A track whose cues member is gone is left alone, and text_track_sync_cues ignores a value that
  // is not a cue list.
  if (std::optional<Value> list = get_own(track, "cues")) text_track_sync_cues(*list);
}

}  // namespace

// Copies the backing array in __cues onto the list as length and numbered members, so that scripts
// can index it. It has to run after each change to the array, as addCue and removeCue do.
void text_track_sync_cues(const Value& list) {
  if (!list.is_object()) return;
  std::optional<Value> cues = get_own(list, "__cues");
  if (!cues || !cues->is_array()) return;
  // Works from a copy, so the entries stay alive and unchanged while the list's members are
  // rewritten.
  const std::vector<Value> items = cues->array_data()->items;
  // The length is set before the write borrow below is taken, because this call changes the same
  // property list.
  set_property_str(list, "length", Value::number(static_cast<double>(items.size())));
  // One pass over the members: each index member below the length takes its
  // entry in place, those at or above it go (a removed cue leaves no member
  // behind), and the missing ones are appended in order. A refresh costs
  // the members once, not once per cue.
  std::vector<bool> present(items.size());
  std::vector<Value> released;  // old values, released once the borrow ends
  {
    PropList& props = *list.props();
    WriteBorrow writing(props.borrow);
    bool stale = false;
    for (auto& [key, value] : props.entries) {
      const int64_t index = array_index_of_key(key);
      // Members that are not array indices, such as getCueById, are left as they are.
      if (index < 0) continue;
      if (static_cast<uint64_t>(index) >= items.size()) {
        stale = true;
        continue;
      }
      // The old value is swapped out and kept, not destroyed here, as releasing it could run other
      // code while the list is still borrowed.
      released.push_back(std::exchange(value, items[static_cast<std::size_t>(index)]));
      present[static_cast<std::size_t>(index)] = true;
    }
    if (stale) {
      // After a removal that takes three cues to two, members 0 and 1 have been overwritten above
      // and member 2 is erased here. Its value is moved to released first, for the same reason as
      // the others.
      props.entries.erase_if([&](auto& entry) {
        const int64_t index = array_index_of_key(entry.first);
        if (index < 0 || static_cast<uint64_t>(index) < items.size()) return false;
        released.push_back(std::move(entry.second));
        return true;
      });
      // Later members moved up: cached positions are stale.
      bump_ic_epoch();
    }
  }
  // Only indices not seen in the pass are appended, so no key is added twice. Going from three
  // cues to four appends just member 3.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!present[i]) append_property(list, std::to_string(i), items[i]);
}

Value make_cue_list(Value cues) {
  // The array is held by reference, so the list and the track that made it look at the same cues.
  Value list = Value::object_from_pairs(
      {{"__cues", std::move(cues)}, {"getCueById", Value::new_native(cue_list_get_cue_by_id)}});
  text_track_sync_cues(list);
  return list;
}

Value make_text_track(std::string kind, std::string label, std::string language) {
  Value cues = Value::new_array({});
  Value track = Value::object_from_pairs({{"kind", Value::from_string(std::move(kind))},
                                          {"label", Value::from_string(std::move(label))},
                                          {"language", Value::from_string(std::move(language))},
                                          {"mode", Value::from_str("hidden")},
                                          {"id", Value::from_str("")},
                                          {"__cuearr", cues},
                                          {"cues", make_cue_list(cues)},
                                          {"activeCues", make_cue_list(Value::new_array({}))},
                                          {"addCue", Value::new_native(text_track_add_cue)},
                                          {"removeCue", Value::new_native(text_track_remove_cue)},
                                          {"addEventListener", Value::new_native(noop_native)},
                                          {"removeEventListener", Value::new_native(noop_native)}});
  set_property(track, "__class__", Value::from_str("TextTrack"));
  return track;
}

Completion cue_list_get_cue_by_id(const Value& self, const Value* args, size_t argc) {
  const std::string id = arg_at(args, argc, 0).to_string();
  std::optional<Value> cues = self.is_object() ? get_own(self, "__cues") : std::nullopt;
  if (!cues || !cues->is_array()) return Completion::normal(Value::null());
  const std::vector<Value> items = cues->array_data()->items;
  // Ids are compared as strings and the first match wins when several cues share one. Entries that
  // are not objects or have no id are skipped, and no match gives null.
  for (const Value& cue : items) {
    if (!cue.is_object()) continue;
    std::optional<Value> cue_id = get_own(cue, "id");
    if (cue_id && cue_id->to_string() == id) return Completion::normal(cue);
  }
  return Completion::normal(Value::null());
}

Completion text_track_add_cue(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  std::optional<Value> cues = get_own(self, "__cuearr");
  // The array itself is changed first; the sync that follows makes the new cue visible as a
  // numbered member. Nothing checks for duplicates, so adding a cue twice lists it twice.
  if (cues && cues->is_array()) cues->array_data()->items.push_back(arg_at(args, argc, 0));
  sync_track_cues(self);
  return Completion::normal(Value());
}

Completion text_track_remove_cue(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  const Value& cue = arg_at(args, argc, 0);
  std::optional<Value> cues = get_own(self, "__cuearr");
  if (cues && cues->is_array()) {
    // The removed entries are released after the list is rewritten.
    std::vector<Value> removed;
    std::vector<Value>& items = cues->array_data()->items;
    std::vector<Value> kept;
    kept.reserve(items.size());
    // An object is matched by identity, so an equal copy of a cue removes nothing, while a cue
    // that was added twice loses both entries.
    const bool by_identity = is_cue_object(cue);
    for (Value& item : items) {
      const bool same = by_identity ? is_cue_object(item) && strict_equals(item, cue) : !is_cue_object(item);
      (same ? removed : kept).push_back(std::move(item));
    }
    // The kept entries stay in their old order, and the sync below renumbers them.
    items = std::move(kept);
  }
  sync_track_cues(self);
  return Completion::normal(Value());
}

void install_vtt_cue(GlobalBindings& globals) {
  // Both constructor names lead to the same function, so they make the same kind of object with
  // the same members.
  globals["VTTCue"] = Value::object_from_pairs({{"__construct__", Value::new_native(vtt_cue_construct)}});
  globals["TextTrackCue"] = Value::object_from_pairs({{"__construct__", Value::new_native(vtt_cue_construct)}});
  globals["WebVTT"] = Value::object_from_pairs({{"parse", Value::new_native(webvtt_parse)}});
}

}  // namespace js
