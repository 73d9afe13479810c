// MediaSource, SourceBuffer and TimeRanges script objects (W3C Media Source
// Extensions), the per-thread table of their byte stores and the queue of
// their events. Appends are stored and indexed inside appendBuffer; only the
// events wait for the event loop, which clears "updating" and renews
// "buffered" just before the "updateend" listeners run.
#include "js/media_source.h"

#include <cmath>
#include <deque>

#include "base/ascii.h"
#include "base/split.h"
#include "base/thread_cell.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "media_source_table.h"

namespace js {

namespace {

// Turns script calls on MediaSource and SourceBuffer objects into changes of a per-thread table
// and reports them through this per-thread event queue. The script objects carry hidden numbers,
// __mse_id and __sb_ix, which the natives read back to find their table entry. An accepted append
// or remove works on the entry at once, sets "updating" and queues three events. The event loop
// pops these through PendingEventHost, and mse_on_update_end completes the update. Table borrows
// sit in small scopes that end before properties are written or events queued.
base::ThreadCell<std::deque<PendingEvent>>& pending_events() {
  thread_local base::ThreadCell<std::deque<PendingEvent>> queue;
  return queue;
}

// The event loop's view of the queue.
struct PendingEventHost final : MediaSourceHost {
  // The target and type are moved out of the popped entry, so the queue keeps no hold on an event
  // once the loop has it.
  std::optional<MediaSourceEvent> poll_event() override {
    std::optional<PendingEvent> e = pop_pending_event();
    if (!e) return std::nullopt;
    return MediaSourceEvent{std::move(e->target), std::move(e->type)};
  }
  void on_update_end(const Value& target, std::string_view name) override { mse_on_update_end(target, name); }
};
// The event hosts keep a plain pointer to this object, so it has to live as long as its thread; a
// local would leave that pointer dangling.
thread_local PendingEventHost t_pending_host;

// Runs on every queued event, so it returns early once attached. The hosts are copied, one field
// is changed and the whole set is written back, which leaves the other hosts as they were.
void attach_pending_host() {
  if (event_hosts().media_source == &t_pending_host) return;
  EventHosts hosts = event_hosts();
  hosts.media_source = &t_pending_host;
  set_event_hosts(hosts);
}

// A hidden slot's number as an unsigned integer: truncated, NaN and
// negatives 0, 2^64 and above the largest value.
std::optional<uint64_t> mse_read_hidden_index(const Value& v, std::string_view slot) {
  if (!v.is_object()) return std::nullopt;
  std::optional<Value> n = get_own(v, slot);
  if (!n || !n->is_number()) return std::nullopt;
  const double d = n->as_number();
  // Written as !(d > 0) rather than d <= 0 because every comparison with NaN is false: NaN, 0 and
  // negatives all end here.
  if (!(d > 0)) return 0;
  // Converting a double of 2^64 or more to uint64_t is undefined behaviour in C++, so the clamp
  // must come before the cast. Below it the cast truncates: 2.9 becomes 2.
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

// Same clamping as mse_read_hidden_index, but for a script argument: the value is first converted
// with to_number, so there is no "absent" result. NaN and -1 give 0, and 2.7 gives 2.
uint64_t mse_index_of_number(const Value& v) {
  const double d = v.to_number();
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

// A non-object or a missing property gives the text "undefined", so a caller comparing with "open"
// needs no separate test for either.
std::string mse_own_text(const Value& self, std::string_view name) {
  if (!self.is_object()) return "undefined";
  std::optional<Value> v = get_own(self, name);
  return v ? v->to_string() : std::string("undefined");
}

// NaN stands for a missing property or a non-object; callers have to allow for it, as appendBuffer
// does for the window end.
double mse_own_number(const Value& self, std::string_view name) {
  std::optional<Value> v = self.is_object() ? get_own(self, name) : std::nullopt;
  return v ? v->to_number() : NAN;
}

bool mse_own_flag(const Value& self, std::string_view name) {
  std::optional<Value> v = self.is_object() ? get_own(self, name) : std::nullopt;
  return v && v->to_boolean();
}

// Does nothing for a non-object, so natives called with an odd "this" can use it without a check.
void mse_set_prop(const Value& object, std::string_view name, Value v) {
  if (object.is_object()) set_property(object, name, std::move(v));
}

Completion mse_throw_dom(std::string_view name, std::string_view message) {
  return Completion::thrown_value(new_dom_exception(name, message));
}

Completion mse_throw_type(std::string_view message) { return throw_error("TypeError: " + std::string(message)); }

// Call this only after the store has been changed and the table borrow has ended. "updating" turns
// true here and blocks further appends and removes; it turns false again when the event loop
// reaches the "updateend" queued last, or on abort.
void mse_queue_update_events(const Value& buffer) {
  mse_set_prop(buffer, "updating", Value::boolean(true));
  for (const char* type : {"updatestart", "update", "updateend"}) queue_pending_event(buffer, type);
}

bool mse_accepted_codec(std::string_view item, bool video) {
  if (item == "opus" || item == "vorbis") return true;
  return video && (item == "vp8" || item.starts_with("vp08"));
}

}  // namespace

base::ThreadCell<MseTable>& mse_table() {
  thread_local base::ThreadCell<MseTable> table;
  return table;
}

// Entries are dropped all at once, and since an id is an index into them, the next MediaSource
// gets id 0 again.
void mse_reset() {
  // The values are released after the borrows end: a release may run no
  // script, but the queue and table are kept out of reach while it happens.
  std::vector<MediaSourceEntry> entries;
  std::deque<PendingEvent> events;
  // Each borrow is a temporary that ends with its statement. The swapped-out values are destroyed
  // only when the function returns.
  entries.swap(mse_table().borrow_mut()->entries);
  events.swap(*pending_events().borrow_mut());
}

// Attaching the host here means the event loop needs no setup before the first event: whoever
// queues one also makes the queue visible to the loop.
void queue_pending_event(Value target, std::string type) {
  pending_events().borrow_mut()->push_back({std::move(target), std::move(type)});
  attach_pending_host();
}

// First in, first out. The borrow ends on return, before the caller dispatches the event, so a
// listener may queue further events.
std::optional<PendingEvent> pop_pending_event() {
  auto queue = pending_events().borrow_mut();
  if (queue->empty()) return std::nullopt;
  PendingEvent e = std::move(queue->front());
  queue->pop_front();
  return e;
}

void mse_on_update_end(const Value& target, std::string_view type) {
  // Other event names leave the buffer untouched, so "updating" stays true through "updatestart"
  // and "update".
  if (type != "updateend") return;
  mse_set_prop(target, "updating", Value::boolean(false));
  const std::optional<uint64_t> id = read_mse_id(target), ix = read_sb_index(target);
  // Without both hidden numbers the flag is still cleared, but "buffered" keeps its old object.
  if (!id || !ix) return;
  TimeRangeList ranges;
  {
    // The ranges are copied out under the borrow and the property is written after it. If the
    // numbers name no buffer, ranges stays empty and "buffered" becomes an empty list.
    auto table = mse_table().borrow();
    if (const SourceBufferState* state = table->buffer(*id, *ix)) ranges = mse_buffered_ranges(*state);
  }
  mse_set_prop(target, "buffered", make_time_ranges(ranges));
}

// W3C MSE §3.2 isTypeSupported, narrowed to what this engine decodes: WebM
// with VP8 video; Opus and Vorbis audio are stored, never played.
bool mse_type_supported(std::string_view type) {
  // Lower-casing comes first because the comparisons below are exact: "Video/WebM" has to match
  // "video/webm".
  const std::string lower = base::to_ascii_lower(type);
  const std::vector<std::string_view> pieces = base::split_trimmed(lower, ';');
  if (pieces.empty()) return false;
  const bool video = pieces[0] == "video/webm";
  if (!video && pieces[0] != "audio/webm") return false;
  // Parameters other than codecs are passed over, so a bare "video/webm" is supported. For
  // video/webm; codecs="vp8, vorbis" the quotes are stripped and both items tested; one unknown
  // codec refuses the whole type.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view p = pieces[i];
    if (p.size() < 7 || !p.starts_with("codecs=")) continue;
    p.remove_prefix(7);
    while (!p.empty() && (p.front() == '"' || p.front() == '\'')) p.remove_prefix(1);
    while (!p.empty() && (p.back() == '"' || p.back() == '\'')) p.remove_suffix(1);
    for (std::string_view item : base::split_trimmed(p, ','))
      if (!mse_accepted_codec(item, video)) return false;
  }
  return true;
}

std::optional<uint64_t> read_mse_id(const Value& v) { return mse_read_hidden_index(v, "__mse_id"); }
std::optional<uint64_t> read_sb_index(const Value& v) { return mse_read_hidden_index(v, "__sb_ix"); }

// Builds a snapshot that later appends don't change; mse_on_update_end replaces the object
// instead. Starts and ends alternate in one flat array: the ranges 0-4 and 6-9 become 0, 4, 6, 9
// with length 2, so start(1) reads item 2 and end(1) item 3.
Value make_time_ranges(const TimeRangeList& ranges) {
  std::vector<Value> flat;
  flat.reserve(ranges.size() * 2);
  for (const auto& [start, end] : ranges) {
    flat.push_back(Value::number(start));
    flat.push_back(Value::number(end));
  }
  return Value::object_from_pairs({{"length", Value::number(static_cast<double>(ranges.size()))},
                                   {"__ranges", Value::new_array(std::move(flat))},
                                   {"start", Value::new_native(time_ranges_start)},
                                   {"end", Value::new_native(time_ranges_end)}});
}

Value media_source_constructor() {
  return Value::object_from_pairs({{"__construct__", Value::new_native(media_source_new)},
                                   {"isTypeSupported", Value::new_native(media_source_is_type_supported)}});
}

double mse_entry_buffered_end(const MediaSourceEntry& entry) {
  double end = 0;
  for (const SourceBufferState& state : entry.buffers)
    for (const auto& range : mse_buffered_ranges(state))
      if (!std::isnan(range.second)) end = std::max(end, range.second);
  return end;
}

// The borrow ends on return, so the caller can write the duration property with the table free. An
// unknown id counts as nothing buffered.
double mse_max_buffered_end(uint64_t id) {
  auto table = mse_table().borrow();
  const MediaSourceEntry* entry = table->entry(id);
  return entry ? mse_entry_buffered_end(*entry) : 0;
}

Completion media_source_new(const Value&, const Value*, size_t) {
  // The id is the index the entry is about to get, so no other entry may be added between this
  // line and the push_back below. The first MediaSource gets 0.
  const double id = static_cast<double>(mse_table().borrow()->entries.size());
  Value source = Value::object_from_pairs({{"__mse_id", Value::number(id)},
                                           {"readyState", Value::from_str("closed")},
                                           {"duration", Value::number(NAN)},
                                           {"sourceBuffers", Value::new_array({})},
                                           {"activeSourceBuffers", Value::new_array({})},
                                           {"addSourceBuffer", Value::new_native(media_source_add_source_buffer)},
                                           {"endOfStream", Value::new_native(media_source_end_of_stream)},
                                           {"addEventListener", Value::new_native(mse_add_event_listener)},
                                           {"removeEventListener", Value::new_native(mse_remove_event_listener)}});
  // The entry starts with an empty URL, which entry_for_url never matches, and holds the script
  // object so that a URL can later lead back to it.
  mse_table().borrow_mut()->entries.push_back({"", {}, source});
  return Completion::normal(std::move(source));
}

Completion media_source_is_type_supported(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(mse_type_supported(arg_at(args, argc, 0).to_string())));
}

Completion media_source_add_source_buffer(const Value& self, const Value* args, size_t argc) {
  const std::string type = arg_at(args, argc, 0).to_string();
  if (type.empty()) return mse_throw_type("addSourceBuffer: empty type");
  // The type is judged before the state, so an unsupported type gives NotSupportedError even on a
  // closed MediaSource.
  if (!mse_type_supported(type)) return mse_throw_dom("NotSupportedError", "addSourceBuffer: unsupported type " + type);
  if (mse_own_text(self, "readyState") != "open")
    return mse_throw_dom("InvalidStateError", "addSourceBuffer: MediaSource is not open");
  const std::optional<uint64_t> id = read_mse_id(self);
  if (!id) return mse_throw_dom("InvalidStateError", "not a MediaSource");
  uint64_t ix = 0;
  {
    auto table = mse_table().borrow_mut();
    MediaSourceEntry* entry = table->entry(*id);
    // A slot a script rewrote to name no MediaSource gets a buffer no
    // table entry holds: its appends are refused as "not a SourceBuffer".
    if (!entry) return mse_throw_dom("InvalidStateError", "not a MediaSource");
    // Taken before emplace_back, so that it is the index of the new buffer: 0 for the first, 1 for
    // the second.
    ix = entry->buffers.size();
    entry->buffers.emplace_back();
    // Stored in the script's own spelling, not lower-cased; the prefix searches by type in the URL
    // code see it that way.
    entry->buffers.back().mime_type = type;
  }
  Value buffer = Value::object_from_pairs({{"__mse_id", Value::number(static_cast<double>(*id))},
                                           {"__sb_ix", Value::number(static_cast<double>(ix))},
                                           {"updating", Value::boolean(false)},
                                           {"mode", Value::from_str("segments")},
                                           {"timestampOffset", Value::number(0)},
                                           {"appendWindowStart", Value::number(0)},
                                           {"appendWindowEnd", Value::number(INFINITY)},
                                           {"buffered", make_time_ranges({})},
                                           {"appendBuffer", Value::new_native(source_buffer_append_buffer)},
                                           {"abort", Value::new_native(source_buffer_abort)},
                                           {"changeType", Value::new_native(source_buffer_change_type)},
                                           {"remove", Value::new_native(source_buffer_remove)},
                                           {"addEventListener", Value::new_native(mse_add_event_listener)},
                                           {"removeEventListener", Value::new_native(mse_remove_event_listener)}});
  // The same buffer goes into both lists. A list that a script has replaced with something other
  // than an array is skipped.
  for (const char* list : {"sourceBuffers", "activeSourceBuffers"})
    if (std::optional<Value> arr = get_own(self, list); arr && arr->is_array())
      arr->array_data()->items.push_back(buffer);
  return Completion::normal(std::move(buffer));
}

Completion media_source_end_of_stream(const Value& self, const Value*, size_t) {
  if (mse_own_text(self, "readyState") != "open")
    return mse_throw_dom("InvalidStateError", "endOfStream: MediaSource is not open");
  // From here on addSourceBuffer is refused until the MediaSource is opened again through its URL.
  mse_set_prop(self, "readyState", Value::from_str("ended"));
  if (std::optional<uint64_t> id = read_mse_id(self))
    if (const double d = mse_max_buffered_end(*id); d > 0) mse_set_prop(self, "duration", Value::number(d));
  queue_pending_event(self, "sourceended");
  return Completion::normal(Value());
}

Completion source_buffer_append_buffer(const Value& self, const Value* args, size_t argc) {
  // The tests run before any change to the store, so a refused call queues no events and leaves
  // "updating" alone.
  if (mse_own_flag(self, "updating")) return mse_throw_dom("InvalidStateError", "appendBuffer while updating");
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(arg_at(args, argc, 0));
  if (!bytes) return mse_throw_type("appendBuffer: not a buffer");
  const std::optional<uint64_t> id = read_mse_id(self), ix = read_sb_index(self);
  if (!id || !ix) return mse_throw_dom("InvalidStateError", "not a SourceBuffer");
  // Script properties are in seconds, the segment index in milliseconds: an offset of 1.5 is
  // stored as 1500. The append window stays in seconds and is scaled when a segment is tested.
  const double offset_ms = mse_own_number(self, "timestampOffset") * 1000;
  const double window_start = mse_own_number(self, "appendWindowStart");
  double window_end = mse_own_number(self, "appendWindowEnd");
  if (std::isnan(window_end)) window_end = INFINITY;
  {
    auto table = mse_table().borrow_mut();
    SourceBufferState* state = table->buffer(*id, *ix);
    if (!state) return mse_throw_dom("InvalidStateError", "not a SourceBuffer");
    // These have to be set before mse_append_bytes, which reads them while indexing. A segment
    // split over two appends therefore gets the offset and window of the append that completes it.
    state->timestamp_offset_ms = offset_ms;
    state->append_window_start = window_start;
    state->append_window_end = window_end;
    // W3C MSE §3.5.10 "coded frame eviction": a full buffer refuses the
    // append whole.
    if (!mse_append_bytes(*state, *bytes))
      return mse_throw_dom("QuotaExceededError", "appendBuffer: the SourceBuffer is full");
  }
  mse_queue_update_events(self);
  return Completion::normal(Value());
}

Completion source_buffer_remove(const Value& self, const Value* args, size_t argc) {
  if (mse_own_flag(self, "updating")) return mse_throw_dom("InvalidStateError", "remove while updating");
  const double start = arg_at(args, argc, 0).to_number(), end = arg_at(args, argc, 1).to_number();
  // The end may be Infinity, but the start must be finite. A missing end converts to NaN, fails
  // end > start and gives a TypeError, as does an empty range like 5 to 5.
  if (!std::isfinite(start) || !(start >= 0) || !(end > start)) return mse_throw_type("remove: invalid range");
  const std::optional<uint64_t> id = read_mse_id(self), ix = read_sb_index(self);
  if (id && ix) {
    auto table = mse_table().borrow_mut();
    if (SourceBufferState* state = table->buffer(*id, *ix)) mse_remove_range(*state, start, end);
  }
  mse_queue_update_events(self);
  return Completion::normal(Value());
}

// Clearing the flag lets the next appendBuffer or remove pass its first test at once, without
// waiting for "updateend".
Completion source_buffer_abort(const Value& self, const Value*, size_t) {
  mse_set_prop(self, "updating", Value::boolean(false));
  return Completion::normal(Value());
}

Completion source_buffer_change_type(const Value& self, const Value* args, size_t argc) {
  const std::string type = arg_at(args, argc, 0).to_string();
  if (!mse_type_supported(type)) return mse_throw_dom("NotSupportedError", "changeType: unsupported type " + type);
  const std::optional<uint64_t> id = read_mse_id(self), ix = read_sb_index(self);
  if (id && ix) {
    auto table = mse_table().borrow_mut();
    // Only the recorded type changes; bytes, container kind and index stay. The type decides which
    // buffer serves as video or audio for the media element.
    if (SourceBufferState* state = table->buffer(*id, *ix)) state->mime_type = type;
  }
  return Completion::normal(Value());
}

// Listeners live on the object itself, in one array per event type such as
// "__listeners_updateend". The first listener creates the array and later ones are appended, which
// keeps the order of adding.
Completion mse_add_event_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  const std::string key = "__listeners_" + arg_at(args, argc, 0).to_string();
  if (std::optional<Value> list = get_own(self, key); list && list->is_array())
    list->array_data()->items.push_back(arg_at(args, argc, 1));
  else
    set_property(self, key, Value::new_array({arg_at(args, argc, 1)}));
  return Completion::normal(Value());
}

Completion mse_remove_event_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  const Value& listener = arg_at(args, argc, 1);
  // Undefined, numbers and other plain values can't be listeners, so they end the call before any
  // comparison.
  const bool removable = listener.is_function() || listener.is_object() || listener.is_heap_kind(HeapKind::Native);
  std::optional<Value> list = get_own(self, "__listeners_" + arg_at(args, argc, 0).to_string());
  if (!removable || !list || !list->is_array()) return Completion::normal(Value());
  auto same = [&](const Value& item) {
    // Two native values count as the same listener when they wrap the same function pointer, even
    // if they are separate values; everything else goes by strict equality.
    if (listener.is_heap_kind(HeapKind::Native))
      return item.is_heap_kind(HeapKind::Native) && item.native_fn() == listener.native_fn();
    return strict_equals(item, listener);
  };
  // Every match is taken out, not just the first. The removed values are held here until the
  // function returns, so none is released while the list is half rebuilt.
  std::vector<Value> removed;
  std::vector<Value>& items = list->array_data()->items;
  std::vector<Value> kept;
  for (Value& item : items) (same(item) ? removed : kept).push_back(std::move(item));
  items = std::move(kept);
  return Completion::normal(Value());
}

namespace {

// Shared by start (which = 0) and end (which = 1).
Completion mse_time_ranges_at(const Value& self, const Value* args, size_t argc, uint64_t which) {
  std::optional<Value> flat = self.is_object() ? get_own(self, "__ranges") : std::nullopt;
  if (!flat || !flat->is_array()) return Completion::normal(Value());
  const std::vector<Value>& items = flat->array_data()->items;
  const uint64_t i = mse_index_of_number(arg_at(args, argc, 0));
  // Besides rejecting indexes past the last range, this keeps i * 2 + which from overflowing when
  // the index was clamped to the largest value.
  if (i >= items.size() / 2) return Completion::normal(Value());
  return Completion::normal(items[i * 2 + which]);
}

}  // namespace

Completion time_ranges_start(const Value& self, const Value* args, size_t argc) {
  return mse_time_ranges_at(self, args, argc, 0);
}

Completion time_ranges_end(const Value& self, const Value* args, size_t argc) {
  return mse_time_ranges_at(self, args, argc, 1);
}

}  // namespace js
