// Equal-power panning of a PannerNode: the source's azimuth in the
// listener's horizontal plane and the distance models of the Web Audio
// API (§6.1 "inverse", "linear", "exponential").
#include <algorithm>
#include <cmath>

#include "js/web_audio.h"

namespace js {

namespace {

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalized(Vec3 a) {
  double l = length(a);
  return l < 1e-12 ? a : Vec3{a.x / l, a.y / l, a.z / l};
}
// max/min that return the other operand when one is NaN.
double max_num(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }
// Raised to lo, then lowered to hi; NaN stays NaN.
double limit(double v, double lo, double hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

}  // namespace

Vec3 read_param_vec3(const Value& object, std::string_view x, std::string_view y, std::string_view z, Vec3 fallback) {
  auto one = [&object](std::string_view name, double d) {
    Value param = get_own_property_value(object, name);
    return param.is_object() ? get_number_property(param, "value", d) : d;
  };
  return {one(x, fallback.x), one(y, fallback.y), one(z, fallback.z)};
}

PannerPosition panner_spatialize(const Value& panner) {
  Value listener = get_own_property_value(panner, "__listener");
  Vec3 l = read_param_vec3(listener, "positionX", "positionY", "positionZ", {0, 0, 0});
  Vec3 f = normalized(read_param_vec3(listener, "forwardX", "forwardY", "forwardZ", {0, 0, -1}));
  Vec3 u = normalized(read_param_vec3(listener, "upX", "upY", "upZ", {0, 1, 0}));
  Vec3 p = read_param_vec3(panner, "positionX", "positionY", "positionZ", {0, 0, 0});
  Vec3 r = normalized({f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x});
  Vec3 d{p.x - l.x, p.y - l.y, p.z - l.z};
  double du = dot(d, u);
  Vec3 q{d.x - du * u.x, d.y - du * u.y, d.z - du * u.z};
  double azimuth = length(q) < 1e-9 ? 0 : std::atan2(dot(r, q), dot(f, q)) * 180 / 3.141592653589793;
  PannerPosition out;
  out.pan = limit(azimuth / 90, -1, 1);
  double dist = length(d);
  double ref = max_num(get_number_property(panner, "refDistance", 1), 0);
  double max_distance = get_number_property(panner, "maxDistance", 10000);
  double rolloff = get_number_property(panner, "rolloffFactor", 1);
  Value model = get_own_property_value(panner, "distanceModel");
  std::string_view name = model.is_str() ? model.str() : std::string_view();
  if (name == "exponential") {
    out.gain = std::pow(max_num(dist, ref) / max_num(ref, 1e-9), -rolloff);
  } else if (name == "linear") {
    // A maxDistance below refDistance (or NaN) leaves no range: the source
    // is at full gain there, as a source inside refDistance is.
    if (!(max_distance >= ref)) {
      out.gain = 1;
    } else {
      double c = limit(dist, ref, max_distance);
      out.gain = max_num(1 - (c - ref) * rolloff / max_num(max_distance - ref, 1e-9), 0);
    }
  } else {
    out.gain = ref / max_num(ref + rolloff * (max_num(dist, ref) - ref), 1e-9);
  }
  return out;
}

}  // namespace js
