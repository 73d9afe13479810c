// AudioParam evaluation during rendering. The events are walked in the order
// they were recorded, never sorted: the value at t depends on the first
// recorded event whose time lies after t and on the record just before it.
// That first event's index only grows as t grows (every event before it lies
// at or before the earlier time too), so the track keeps it as a cursor and
// a rendering's frames cost O(1) amortised.
#include <algorithm>
#include <cmath>

#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

ParamEvent event_of_record(const Value& record, ParamTrack& track) {
  ParamEvent e;
  if (!record.is_object()) return e;
  e.time = get_number_property(record, "time", 0);
  e.value = get_number_property(record, "value", 0);
  e.time_constant = get_number_property(record, "tc", 0);
  double kind = get_number_property(record, "kind", 0);
  e.kind = kind >= 255 ? uint8_t{255} : static_cast<uint8_t>(audio_count_of(kind));
  if (e.kind == static_cast<uint8_t>(ParamEventKind::ValueCurve)) {
    Value curve = get_own_property_value(record, "curve");
    if (!curve.is_array() || curve.array_data()->items.size() < 2 || !(e.time_constant > 0)) {
      e.kind = static_cast<uint8_t>(ParamEventKind::SetValue);
      return e;
    }
    std::vector<double> values;
    for (const Value& v : curve.array_data()->items) values.push_back(v.is_number() ? v.as_number() : 0.0);
    e.value = values.back();
    e.curve = static_cast<uint32_t>(track.curves.size());
    track.curves.push_back(std::move(values));
  }
  return e;
}

bool is_curve(const ParamEvent& e) { return e.kind == static_cast<uint8_t>(ParamEventKind::ValueCurve); }

// When a value curve's span covers t, its value there, linearly interpolated
// between the curve's points (Web Audio API §1.6.3).
bool curve_value(const ParamTrack& track, const ParamEvent& e, double t, double& out) {
  if (!is_curve(e) || !(t < e.time + e.time_constant)) return false;
  const std::vector<double>& v = track.curves[e.curve];
  double x = (t - e.time) / e.time_constant * static_cast<double>(v.size() - 1);
  if (!(x > 0)) x = 0;
  auto k = static_cast<size_t>(x);
  if (k >= v.size() - 1) {
    out = v.back();
    return true;
  }
  out = v[k] + (v[k + 1] - v[k]) * (x - static_cast<double>(k));
  return true;
}

// The value while the next event E still lies ahead, from the previous
// value P at time T0.
double between(const ParamEvent& e, double p, double t0, double t) {
  switch (static_cast<ParamEventKind>(e.kind)) {
    case ParamEventKind::LinearRamp: {
      double d = e.time - t0;
      if (d <= 0) return e.value;
      return p + (e.value - p) * (t - t0) / d;
    }
    case ParamEventKind::ExponentialRamp: {
      double d = e.time - t0;
      if (d <= 0 || p <= 0 || e.value <= 0) return e.value;
      return p * std::pow(e.value / p, (t - t0) / d);
    }
    case ParamEventKind::SetTarget:
      if (e.time_constant <= 0) return e.value;
      return e.value + (p - e.value) * std::exp(-std::max(t - e.time, 0.0) / e.time_constant);
    default:
      return p;
  }
}

}  // namespace

ParamTrack audio_param_track(const Value& param) {
  ParamTrack track;
  track.base = get_number_property(param, "value", 0);
  Value events = get_own_property_value(param, "__events");
  if (!events.is_array()) return track;
  const std::vector<Value>& items = events.array_data()->items;
  track.events.reserve(items.size());
  for (const Value& record : items) track.events.push_back(event_of_record(record, track));
  return track;
}

double audio_param_value_at(ParamTrack& track, double t) {
  const std::vector<ParamEvent>& e = track.events;
  size_t n = e.size();
  if (n == 0) return track.base;
  // Times asked out of order walk again from the first record.
  if (!(t >= track.cursor_time)) track.cursor = 0;
  track.cursor_time = t;
  size_t i = track.cursor;
  while (i < n && !(e[i].time > t)) ++i;
  track.cursor = i;
  // The record before the cursor (the base value at time 0 before the first).
  double p = track.base;
  double t0 = 0;
  if (i > 0) {
    const ParamEvent& prev = e[i - 1];
    double v = 0;
    if (curve_value(track, prev, t, v)) return v;
    p = prev.value;
    t0 = is_curve(prev) ? prev.time + prev.time_constant : prev.time;
  }
  if (i < n) return between(e[i], p, t0, t);
  // Every event lies at or before t: only the last one's approach to a
  // target is still going on.
  const ParamEvent& last = e[n - 1];
  if (last.kind == static_cast<uint8_t>(ParamEventKind::SetTarget) && last.time_constant > 0) {
    double before = n > 1 ? e[n - 2].value : track.base;
    return last.value + (before - last.value) * std::exp(-std::max(t - last.time, 0.0) / last.time_constant);
  }
  return last.value;
}

void audio_param_values(ParamTrack& track, uint64_t first_frame, size_t n, double inverse_rate, double* out) {
  if (track.events.empty()) {
    for (size_t k = 0; k < n; ++k) out[k] = track.base;
    return;
  }
  for (size_t k = 0; k < n; ++k)
    out[k] = audio_param_value_at(track, static_cast<double>(first_frame + k) * inverse_rate);
}

}  // namespace js
