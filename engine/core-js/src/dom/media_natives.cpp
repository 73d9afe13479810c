// Audio and video elements without a playback engine (HTML §4.8.11): their
// state (paused, current time, seeking, volume, muted, rate, text tracks)
// is kept in hidden per-node properties, and changing it queues the events
// a page expects. Also attachShadow, which keeps the closed mark its
// shadowRoot reads.
#include <cmath>

#include "base/ascii.h"
#include "dom/media_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/media_source.h"
#include "js/webvtt.h"

namespace js {

namespace {

constexpr std::string_view kPaused = "__mt_paused";
constexpr std::string_view kSeeking = "__mt_seeking";
constexpr std::string_view kCurrentTime = "__mt_currentTime";
constexpr std::string_view kVolume = "__mt_volume";
constexpr std::string_view kMuted = "__mt_muted";
constexpr std::string_view kRate = "__mt_playbackRate";
constexpr std::string_view kDuration = "__mt_duration";
constexpr std::string_view kTextTracks = "__texttracks";
constexpr std::string_view kShadowClosed = "__shadow_closed";

// A stored slot as a flag: absent, or true when ToBoolean says so.
std::optional<bool> media_state_read(size_t node, std::string_view name) {
  std::optional<Value> v = node_expando(node, name);
  if (!v) return std::nullopt;
  return v->to_boolean();
}

std::optional<double> node_prop_number(size_t node, std::string_view name) {
  std::optional<Value> v = node_expando(node, name);
  if (!v) return std::nullopt;
  return v->to_number();
}

double finite_or(std::optional<double> v, double fallback) { return v && std::isfinite(*v) ? *v : fallback; }

bool is_media_wrapper(const Value& self) {
  if (!self.is_heap_kind(HeapKind::Dom) || !self.dom_document()) return false;
  auto d = self.dom_document()->borrow();
  if (!d->contains(self.dom_node())) return false;
  std::string_view tag = d->tag(self.dom_node());
  return tag == "video" || tag == "audio";
}

// HTML §4.8.11.8 play and pause: a real change of the paused flag queues
// "play" then "timeupdate" (playing) or "pause"; no change, no event.
void media_set_paused(size_t node, bool paused) {
  const bool now = media_state_read(node, kPaused).value_or(true);
  if (now == paused) return;
  set_node_expando(node, kPaused, Value::boolean(paused));
  if (paused) {
    queue_media_event(node, "pause");
  } else {
    queue_media_event(node, "play");
    queue_media_event(node, "timeupdate");
  }
}

Completion media_play(const Value& self, const Value*, size_t) {
  if (is_media_wrapper(self)) media_set_paused(self.dom_node(), false);
  // play() answers a promise (HTML §4.8.11.8); without a playback engine
  // it is fulfilled at once.
  return Completion::normal(new_promise(1, Value()));
}

Completion media_pause(const Value& self, const Value*, size_t) {
  if (is_media_wrapper(self)) media_set_paused(self.dom_node(), true);
  return Completion::normal(Value());
}

// HTML §4.8.11.5 load(): the element starts over with no resource: paused,
// at time 0. Resource selection itself runs in the page's media host.
Completion media_load(const Value& self, const Value*, size_t) {
  if (!is_media_wrapper(self)) return Completion::normal(Value());
  set_node_expando(self.dom_node(), kPaused, Value::boolean(true));
  set_node_expando(self.dom_node(), kCurrentTime, Value::number(0));
  return Completion::normal(Value());
}

// The containers and codecs the engine's decoders read: WebM with VP8, VP9,
// Opus or Vorbis. "maybe" is never answered.
Completion can_play_type(const Value&, const Value* args, size_t argc) {
  const std::string type = base::to_ascii_lower(argc >= 1 ? args[0].to_string() : std::string());
  const bool webm = type.find("webm") != std::string::npos;
  bool probably = false;
  if (webm)
    for (std::string_view codec : {"vp9", "vp8", "opus", "vorbis"})
      if (type.find(codec) != std::string::npos) probably = true;
  if (type == "video/webm" || type == "audio/webm") probably = true;
  return Completion::normal(Value::from_str(probably ? "probably" : ""));
}

Completion add_text_track(const Value& self, const Value* args, size_t argc) {
  auto text = [&](size_t i) { return i < argc ? args[i].to_string() : std::string(); };
  Value track = make_text_track(argc == 0 ? std::string("subtitles") : text(0), text(1), text(2));
  if (is_media_wrapper(self)) {
    const size_t node = self.dom_node();
    std::optional<Value> list = node_expando(node, kTextTracks);
    if (!list) {
      list = Value::new_array({});
      set_node_expando(node, kTextTracks, *list);
    }
    if (list->is_array()) list->array_data()->items.push_back(track);
  }
  return Completion::normal(std::move(track));
}

// DOM §4.2.14 attachShadow: the host's shadow root, marked hidden from
// shadowRoot when its mode is "closed".
Completion attach_shadow(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom) || !self.dom_document()) return Completion::normal(Value::null());
  const dom::SharedDocument& doc = self.dom_document();
  size_t root = 0;
  {
    auto d = doc->borrow_mut();
    if (!d->contains(self.dom_node())) return Completion::normal(Value::null());
    root = d->attach_shadow(self.dom_node());
  }
  if (argc >= 1 && get_member(args[0], "mode").to_string() == "closed")
    set_node_expando(self.dom_node(), kShadowClosed, Value::boolean(true));
  return Completion::normal(Value::new_dom_node(doc, root));
}

// A seek (HTML §4.8.11.9): the time kept (within the duration when one is
// known; a non-finite time is ignored), seeking until the event loop takes
// "seeked", which comes after "timeupdate" (steps 14 to 17).
void media_seek(size_t node, double t) {
  if (!std::isfinite(t)) return;
  t = std::max(t, 0.0);
  if (std::optional<double> d = node_prop_number(node, kDuration); d && std::isfinite(*d)) t = std::min(t, *d);
  set_node_expando(node, kCurrentTime, Value::number(t));
  set_node_expando(node, kSeeking, Value::boolean(true));
  queue_media_event(node, "seeking");
  queue_media_event(node, "timeupdate");
  queue_media_event(node, "seeked");
}

struct SeekingClearer final : MediaElementHost {
  void clear_seeking(size_t node) override { set_node_expando(node, kSeeking, Value::boolean(false)); }
};

void attach_media_host() {
  thread_local SeekingClearer clearer;
  if (event_hosts().media_element == &clearer) return;
  EventHosts hosts = event_hosts();
  hosts.media_element = &clearer;
  set_event_hosts(hosts);
}

}  // namespace

Value read_media_member(const dom::Document& doc, size_t node, std::string_view name) {
  if (name == "attachShadow") return shared_native(attach_shadow);
  std::string_view tag = doc.tag(node);
  if (tag != "video" && tag != "audio") return Value();
  if (name == "play") return shared_native(media_play);
  if (name == "pause") return shared_native(media_pause);
  if (name == "canPlayType") return shared_native(can_play_type);
  if (name == "addTextTrack") return shared_native(add_text_track);
  if (name == "paused") return Value::boolean(media_state_read(node, kPaused).value_or(true));
  if (name == "seeking") return Value::boolean(media_state_read(node, kSeeking).value_or(false));
  if (name == "currentTime") return Value::number(finite_or(node_prop_number(node, kCurrentTime), 0));
  if (name == "volume") return Value::number(finite_or(node_prop_number(node, kVolume), 1));
  if (name == "playbackRate") return Value::number(finite_or(node_prop_number(node, kRate), 1));
  // An element attached to a MediaSource reads what its stores hold.
  if (std::optional<std::string_view> src = doc.get_attribute(node, "src"); src && mse_lookup_object_url(*src)) {
    if (name == "duration") {
      const auto [found, seconds] = mse_duration_for_url(*src);
      return Value::number(found ? seconds : 0);
    }
    if (name == "buffered") return make_time_ranges(mse_buffered_for_url(*src));
    if (name == "videoWidth" || name == "videoHeight") {
      const auto size = mse_video_size(*src);
      return Value::number(!size ? 0 : name == "videoWidth" ? size->first : size->second);
    }
  }
  if (name == "duration") return Value::number(finite_or(node_prop_number(node, kDuration), NAN));
  if (name == "load") return shared_native(media_load);
  // Nothing is decoded in the script engine: no data (HAVE_NOTHING), no
  // time ranges, no error; a src that names no MediaSource reads as a
  // resource not found (NETWORK_NO_SOURCE), none at all as NETWORK_EMPTY.
  if (name == "buffered" || name == "played" || name == "seekable") return make_time_ranges({});
  if (name == "readyState") return Value::number(0);
  if (name == "networkState") return Value::number(doc.get_attribute(node, "src") ? 3 : 0);
  if (name == "currentSrc") return Value::from_str("");
  if (name == "error" || name == "srcObject") return Value::null();
  // HTML §4.8.11.8 ended playback: at the end of a known duration, going
  // forwards, not looping.
  if (name == "ended") {
    const double duration = finite_or(node_prop_number(node, kDuration), NAN);
    const double now = finite_or(node_prop_number(node, kCurrentTime), 0);
    return Value::boolean(std::isfinite(duration) && now >= duration && !doc.get_attribute(node, "loop") &&
                          finite_or(node_prop_number(node, kRate), 1) >= 0);
  }
  if (name == "muted") {
    if (std::optional<double> m = node_prop_number(node, kMuted); m && std::isfinite(*m)) return Value::boolean(*m != 0);
    return Value::boolean(doc.get_attribute(node, "muted").has_value());
  }
  if (name == "textTracks") {
    std::optional<Value> list = node_expando(node, kTextTracks);
    std::vector<Value> items;
    if (list && list->is_array()) items = list->array_data()->items;
    return Value::new_array(std::move(items));
  }
  return Value();
}

std::optional<Completion> write_media_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v) {
  {
    auto d = doc->borrow();
    std::string_view tag = d->tag(node);
    if (tag != "video" && tag != "audio") return std::nullopt;
  }
  if (name == "currentTime") {
    attach_media_host();
    media_seek(node, v.to_number());
    return Completion::normal(Value());
  }
  if (name == "volume") {
    // HTML: a volume outside 0..1 throws IndexSizeError.
    const double d = v.to_number();
    if (!std::isfinite(d)) return throw_error("TypeError: The provided double value is non-finite.");
    if (d < 0 || d > 1) return Completion::thrown_value(new_dom_exception("IndexSizeError", "The volume is outside the range [0, 1]."));
    set_node_expando(node, kVolume, Value::number(d));
    queue_media_event(node, "volumechange");
    return Completion::normal(Value());
  }
  if (name == "muted") {
    set_node_expando(node, kMuted, Value::number(v.to_boolean() ? 1 : 0));
    queue_media_event(node, "volumechange");
    return Completion::normal(Value());
  }
  if (name == "playbackRate") {
    const double d = v.to_number();
    if (!std::isfinite(d)) return throw_error("TypeError: The provided double value is non-finite.");
    set_node_expando(node, kRate, Value::number(d));
    queue_media_event(node, "ratechange");
    return Completion::normal(Value());
  }
  return std::nullopt;
}

void media_src_written(const dom::SharedDocument& doc, size_t node, std::string_view src) {
  {
    auto d = doc->borrow();
    if (!d->contains(node) || (d->tag(node) != "video" && d->tag(node) != "audio")) return;
  }
  mse_open_media_source(src);
}

}  // namespace js
