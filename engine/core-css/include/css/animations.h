/*
 * Declares the steps from CSS text to animated values at a given time. parse_animation reads an
 * element's properties through a callback into an AnimationSpec, and parse_keyframes collects a
 * sheet's keyframes by name. sample_animation then takes a spec, one such keyframe list and a
 * time, and returns property names with their values. The time is passed in, so a caller can ask
 * for any moment.
 */
#pragma once
// CSS animations sampled at one instant (CSS Animations 1): an element's
// animation properties, @keyframes, progress, easing and interpolation.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"

namespace css {

struct TimingFunction {
  enum Kind : uint8_t { Linear = 0, CubicBezier = 1, Steps = 2 };
  Kind kind = CubicBezier;
  uint8_t jump_start = 0;
  // The control points x1, y1, x2, y2 of CSS "ease", which is the initial timing function.
  std::array<float, 4> bezier{0.25f, 0.1f, 0.25f, 1.0f};
  uint32_t steps = 1;
};

// In CSS, the two alternate modes flip on every second iteration, and AlternateReverse starts with
// the reversed one.
enum class AnimationDirection : uint8_t { Normal = 0, Reverse = 1, Alternate = 2, AlternateReverse = 3 };
// In CSS, Backwards applies the first frame during the delay and Forwards holds the last one after
// the end.
enum class FillMode : uint8_t { None = 0, Forwards = 1, Backwards = 2, Both = 3 };

struct AnimationSpec {
  std::string name;
  TimingFunction timing;
  float duration = 0;
  float delay = 0;
  // Like the other defaults here, this is the CSS initial value. It is a float because CSS allows
  // part iterations, such as 1.5.
  float iteration_count = 1;
  AnimationDirection direction = AnimationDirection::Normal;
  FillMode fill_mode = FillMode::None;
};

using PropertyGetter = std::function<std::optional<std::string>(std::string_view)>;

// An empty result means there is no animation to sample, so test it before use.
std::optional<AnimationSpec> parse_animation(const PropertyGetter& get);
inline std::optional<AnimationSpec> element_animation(const PropertyGetter& get) { return parse_animation(get); }
TimingFunction parse_timing_function(std::string_view text);
std::optional<float> parse_time_ms(std::string_view text);
float parse_iteration_count(std::string_view text);
AnimationDirection parse_animation_direction(std::string_view text);
FillMode parse_fill_mode(std::string_view text);
std::string first_list_item(std::string_view text);

struct Keyframe {
  float offset = 0;
  // A vector of pairs keeps the declarations in order and can hold the same property twice.
  std::vector<std::pair<std::string, std::string>> declarations;
};
using KeyframesMap = std::unordered_map<std::string, std::vector<Keyframe>, base::RandomHash, base::StringEq>;

KeyframesMap parse_keyframes(std::string_view css);
std::optional<std::pair<std::string, std::string>> parse_keyframe_declaration(std::string_view text);
std::vector<std::pair<std::string, std::string>> collect_keyframe_declarations(std::string_view body);

// Test applies first: a progress of 0 is also a valid value, at the start of an animation.
struct Progress {
  bool applies = false;
  float progress = 0;
};
// A float holds whole milliseconds exactly up to 16,777,216, about 4.6 hours, so count now_ms from
// a nearby start and not from a distant epoch.
Progress animation_progress(const AnimationSpec& animation, float now_ms);
std::vector<std::pair<std::string, std::string>> sample_animation(const AnimationSpec& animation,
                                                                  const std::vector<Keyframe>& keyframes, float now_ms);
std::string interpolate_value(std::string_view from, std::string_view to, float fraction);
// The empty optional keeps text that is no number apart from a real zero such as "0px".
std::optional<std::pair<float, std::string>> parse_number_unit(std::string_view text);
std::optional<std::array<float, 4>> parse_simple_color(std::string_view text);
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> parse_function_list(std::string_view text);

}  // namespace css
