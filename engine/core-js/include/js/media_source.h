#pragma once
// Media Source Extensions for page scripts: the MediaSource interface and
// its objects, SourceBuffers over the byte stores of js/mse.h, TimeRanges,
// the object URLs that attach a MediaSource to a media element, and the
// lookups the media element and the engine front end make by URL.
//
// Every object is an ordinary script object whose attribute-like members are
// plain data properties, read afresh by each native. A per-thread table ties
// each MediaSource (by its "__mse_id") to its SourceBuffer stores; a
// per-thread queue hands "updatestart"/"update"/"updateend", "sourceopen" and
// "sourceended" to the event loop, never during the native that queued them.
//
// Only what the pipeline decodes is accepted: WebM with VP8 video (Opus or
// Vorbis audio is stored, never played). A store holds at most kMseStoreCap
// bytes; an append beyond it throws QuotaExceededError and stores nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/mse.h"
#include "js/realm.h"
#include "js/value.h"

namespace js {

// ---- the table and the event queue ----

struct MediaSourceEntry {
  std::string url;                       // empty until createObjectURL
  std::vector<SourceBufferState> buffers;  // by SourceBuffer index
  Value source;                          // the MediaSource object
};

struct PendingEvent {
  Value target;
  std::string type;
};

// Empties the table (ids restart at 0) and the event queue; a page start.
void mse_reset();
void queue_pending_event(Value target, std::string type);
std::optional<PendingEvent> pop_pending_event();
// Runs before an event's listeners: "updateend" clears "updating" and
// replaces "buffered" with the store's ranges.
void mse_on_update_end(const Value& target, std::string_view type);

// ---- types and script objects ----

bool mse_type_supported(std::string_view type);
// The hidden ids of a MediaSource ("__mse_id") and a SourceBuffer ("__sb_ix").
std::optional<uint64_t> read_mse_id(const Value& v);
std::optional<uint64_t> read_sb_index(const Value& v);
// A TimeRanges object over (start, end) pairs in seconds.
Value make_time_ranges(const TimeRangeList& ranges);
// The "MediaSource" global: "__construct__" and the static isTypeSupported.
Value media_source_constructor();
// The largest buffered end over every SourceBuffer of a MediaSource; 0 when none.
double mse_max_buffered_end(uint64_t id);

Completion media_source_new(const Value& self, const Value* args, size_t argc);
Completion media_source_is_type_supported(const Value& self, const Value* args, size_t argc);
Completion media_source_add_source_buffer(const Value& self, const Value* args, size_t argc);
Completion media_source_end_of_stream(const Value& self, const Value* args, size_t argc);
Completion source_buffer_append_buffer(const Value& self, const Value* args, size_t argc);
Completion source_buffer_remove(const Value& self, const Value* args, size_t argc);
Completion source_buffer_abort(const Value& self, const Value* args, size_t argc);
Completion source_buffer_change_type(const Value& self, const Value* args, size_t argc);
Completion mse_add_event_listener(const Value& self, const Value* args, size_t argc);
Completion mse_remove_event_listener(const Value& self, const Value* args, size_t argc);
Completion time_ranges_start(const Value& self, const Value* args, size_t argc);
Completion time_ranges_end(const Value& self, const Value* args, size_t argc);

// ---- object URLs and the media element ----

// "blob:ombrix-mse-ID" for a MediaSource (registered), else
// "blob:ombrix-opaque-N" from a per-thread counter.
Completion url_create_object_url(const Value& self, const Value* args, size_t argc);
// Binds "MediaSource" and URL.createObjectURL / revokeObjectURL.
void install_media_source(GlobalBindings& globals);
// A media element's "src" was set to `url`: a registered MSE URL opens its
// MediaSource and queues "sourceopen".
void mse_open_media_source(std::string_view url);
std::optional<Value> mse_source_for_url(std::string_view url);
bool mse_lookup_object_url(std::string_view url);

struct MseMediaBytes {
  std::optional<std::vector<std::uint8_t>> video;
  std::optional<std::vector<std::uint8_t>> audio;
};
// The streams to decode for an element whose src is `url`.
std::optional<MseMediaBytes> mse_media_for_url(std::string_view url);
std::optional<std::pair<std::uint32_t, std::uint32_t>> mse_video_size(std::string_view url);
TimeRangeList mse_buffered_for_url(std::string_view url);
// (found, seconds): the MediaSource's duration, else its largest buffered end.
std::pair<bool, double> mse_duration_for_url(std::string_view url);

}  // namespace js
