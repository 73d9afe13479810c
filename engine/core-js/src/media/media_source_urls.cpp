// Object URLs for MediaSources and what a media element learns through one:
// a MediaSource's URL is plain text kept in its table entry, never fetched;
// setting an element's src to it opens the MediaSource, and the element and
// the engine front end find the streams, picture size, buffered ranges and
// duration by comparing the whole text with each entry's URL.
#include <algorithm>
#include <cmath>

#include "base/thread_cell.h"
#include "demux/ebml.h"
#include "js/builtins.h"
#include "js/media_source.h"
#include "js/object.h"
#include "media_source_table.h"

namespace js {

namespace {

// Links an object URL to a MediaSource by text alone: the URL is this prefix plus the entry's id,
// and lookups compare it whole with what createObjectURL stored. Opening by URL sets readyState
// and queues "sourceopen", after which scripts may add buffers. The remaining lookups read the
// entry's buffers under a borrow and return copies, so results stay valid when later appends
// change the store.
constexpr std::string_view kMseUrlPrefix = "blob:ombrix-mse-";

// Lets callers turn away ordinary URLs before borrowing the table. A match proves only the form,
// not that an entry holds the URL.
bool has_mse_url_form(std::string_view url) { return url.size() >= kMseUrlPrefix.size() && url.starts_with(kMseUrlPrefix); }

bool mse_type_has_prefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// The first buffer with bytes whose type begins with `prefix` (any type
// when the prefix is empty).
SourceBufferState* mse_first_filled(MediaSourceEntry& entry, std::string_view prefix) {
  for (SourceBufferState& s : entry.buffers)
    if (!s.bytes.empty() && mse_type_has_prefix(s.mime_type, prefix)) return &s;
  return nullptr;
}

// The span from mse_playable_bytes points into the buffer's own storage, which a later append may
// move or rebuild; the copy can outlive the table borrow.
std::vector<std::uint8_t> mse_playable_copy(SourceBufferState& s) {
  const std::span<const std::uint8_t> bytes = mse_playable_bytes(s);
  return {bytes.begin(), bytes.end()};
}

uint64_t& mse_opaque_url_counter() {
  thread_local uint64_t counter = 0;
  return counter;
}

}  // namespace

Completion url_create_object_url(const Value&, const Value* args, size_t argc) {
  const Value& object = arg_at(args, argc, 0);
  if (std::optional<uint64_t> id = read_mse_id(object)) {
    std::string url = std::string(kMseUrlPrefix) + std::to_string(*id);
    // An id with no entry still yields a URL, but nothing stores it, so later lookups find no
    // MediaSource. Asking twice for the same MediaSource gives the same text.
    if (MediaSourceEntry* entry = mse_table().borrow_mut()->entry(*id)) entry->url = url;
    return Completion::normal(Value::from_string(std::move(url)));
  }
  // Any object without a readable id gets a distinct number on this thread: 0, then 1, and so on.
  return Completion::normal(Value::from_string("blob:ombrix-opaque-" + std::to_string(mse_opaque_url_counter()++)));
}

void install_media_source(GlobalBindings& globals) {
  globals["MediaSource"] = media_source_constructor();
  auto url = globals.find("URL");
  // The global URL object has to be in place before this runs; without it only MediaSource is
  // installed.
  if (url == globals.end() || !url->second.is_object()) return;
  set_property(url->second, "createObjectURL", Value::new_native(url_create_object_url));
  // A revoked MediaSource URL stays live until the page ends.
  set_property(url->second, "revokeObjectURL", Value::new_native(noop_native));
}

std::optional<Value> mse_source_for_url(std::string_view url) {
  auto table = mse_table().borrow_mut();
  if (MediaSourceEntry* entry = table->entry_for_url(url)) return entry->source;
  return std::nullopt;
}

void mse_open_media_source(std::string_view url) {
  if (!has_mse_url_form(url)) return;
  // The borrow ended inside mse_source_for_url, so the property write and the queueing below run
  // with the table free.
  std::optional<Value> source = mse_source_for_url(url);
  if (!source) return;
  // The state has to be "open" before the event is delivered, because addSourceBuffer, usually
  // called from a "sourceopen" listener, refuses any other state.
  if (source->is_object()) set_property(*source, "readyState", Value::from_str("open"));
  queue_pending_event(*source, "sourceopen");
}

bool mse_lookup_object_url(std::string_view url) {
  return has_mse_url_form(url) && mse_table().borrow_mut()->entry_for_url(url) != nullptr;
}

std::optional<MseMediaBytes> mse_media_for_url(std::string_view url) {
  auto table = mse_table().borrow_mut();
  MediaSourceEntry* entry = table->entry_for_url(url);
  if (!entry) return std::nullopt;
  MseMediaBytes out;
  if (SourceBufferState* s = mse_first_filled(*entry, "video/")) out.video = mse_playable_copy(*s);
  if (SourceBufferState* s = mse_first_filled(*entry, "audio/")) out.audio = mse_playable_copy(*s);
  if (!out.video)
    if (SourceBufferState* s = mse_first_filled(*entry, "")) out.video = mse_playable_copy(*s);
  if (!out.video && !out.audio) return std::nullopt;
  return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> mse_video_size(std::string_view url) {
  auto table = mse_table().borrow_mut();
  MediaSourceEntry* entry = table->entry_for_url(url);
  if (!entry) return std::nullopt;
  SourceBufferState* s = mse_first_filled(*entry, "video/");
  if (!s) s = mse_first_filled(*entry, "");
  if (!s) return std::nullopt;
  if (s->mp4_init)
    for (const demux::Mp4Track& track : s->mp4_init->tracks)
      if (track.kind == demux::TrackKind::Video) {
        if (track.width && track.height) return std::pair{*track.width, *track.height};
        // A video track without both sizes ends the MP4 search; the bytes are then tried as WebM.
        break;
      }
  std::optional<demux::WebmHeader> header = demux::read_webm_header(mse_playable_bytes(*s));
  if (!header) return std::nullopt;
  for (const demux::WebmTrack& track : header->tracks)
    if (track.kind == demux::TrackKind::Video) {
      // The first video track decides: if either size is missing the answer is "unknown", and
      // later tracks aren't tried.
      if (!track.pixel_width || !track.pixel_height) return std::nullopt;
      return std::pair{static_cast<std::uint32_t>(*track.pixel_width), static_cast<std::uint32_t>(*track.pixel_height)};
    }
  return std::nullopt;
}

TimeRangeList mse_buffered_for_url(std::string_view url) {
  auto table = mse_table().borrow_mut();
  const MediaSourceEntry* entry = table->entry_for_url(url);
  if (!entry) return {};
  TimeRangeList all;
  for (const SourceBufferState& s : entry->buffers)
    for (const auto& range : mse_buffered_ranges(s)) all.push_back(range);
  // The merge below compares each range only with the last merged one, which works only when
  // starts ascend.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  TimeRangeList merged;
  for (const auto& [start, end] : all) {
    // This is the union over all buffers, with gaps up to 0.25 s closed: 0-4 from one and 4.2-8
    // from another give 0-8. The max keeps a nested range from shortening its host: 0-10 followed
    // by 2-5 stays 0-10.
    if (!merged.empty() && start - merged.back().second <= 0.25)
      merged.back().second = std::max(merged.back().second, end);
    else
      merged.emplace_back(start, end);
  }
  return merged;
}

std::pair<bool, double> mse_duration_for_url(std::string_view url) {
  Value source;
  double buffered_end = 0;
  {
    auto table = mse_table().borrow_mut();
    const MediaSourceEntry* entry = table->entry_for_url(url);
    if (!entry) return {false, 0};
    // The object and the end are copied out so that the duration property is read after the borrow
    // has ended.
    source = entry->source;
    buffered_end = mse_entry_buffered_end(*entry);
  }
  std::optional<Value> duration = source.is_object() ? get_own(source, "duration") : std::nullopt;
  const double d = duration ? duration->to_number() : NAN;
  // A finite positive duration wins. NaN, Infinity and 0 fall back to the buffered end: 9.9 s
  // buffered gives {true, 9.9}, and nothing buffered gives {false, 0}.
  if (std::isfinite(d) && d > 0) return {true, d};
  return {buffered_end > 0, buffered_end};
}

}  // namespace js
