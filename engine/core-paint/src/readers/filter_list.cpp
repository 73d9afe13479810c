// Filter functions of "filter" and "backdrop-filter" (Filter Effects 1 §5),
// read forgivingly: unknown functions are skipped and unreadable arguments
// take defaults.
#include "paint/filter_list.h"

#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"

namespace paint {

namespace {

// Reads a CSS filter list into FilterOps in the order written. parse_filter_list cuts the text
// into names and arguments, filter_op chooses the operation, and small readers turn each argument
// into a number in the unit the operation takes. Nothing reports an error: a bad argument takes
// its reader's default, and an unknown name adds no operation.
constexpr float kFilterRadToDeg = 57.29578f;
constexpr Color kDefaultShadowColor{0, 0, 0, 128};

// A missing or unreadable amount is 1, and "50%" and "0.5" both give 0.5.
float filter_amount(std::string_view arg) {
  if (arg.empty()) return 1.0f;
  if (arg.ends_with('%')) {
    auto n = read_number_before_unit(arg, 1);
    return n ? *n / 100.0f : 1.0f;
  }
  return read_css_number(arg).value_or(1.0f);
}

float blur_radius(std::string_view arg) { return read_css_number(trim_css(strip_trailing(arg, "px"))).value_or(0.0f); }

float hue_rotation(std::string_view arg) {
  struct Unit {
    std::string_view suffix;
    float degrees;
  };
  // "grad" before "rad": both end in "rad".
  static constexpr Unit kUnits[] = {{"deg", 1.0f}, {"turn", 360.0f}, {"grad", 0.9f}, {"rad", kFilterRadToDeg}};
  // The first matching suffix wins, so "0.5turn" gives 180 and "100grad" gives 90. A number
  // without a unit is taken as degrees.
  for (const Unit& unit : kUnits) {
    if (arg.ends_with(unit.suffix))
      return read_number_before_unit(arg, unit.suffix.size()).value_or(0.0f) * unit.degrees;
  }
  return read_css_number(arg).value_or(0.0f);
}

FilterOp drop_shadow(std::string_view arg) {
  float lengths[3] = {0, 0, 0};
  size_t count = 0;
  Color color = kDefaultShadowColor;
  for_each_token_at_depth_zero(arg, [&](std::string_view token) {
    // Lengths fill their slots in order while a colour may stand anywhere, the last one winning.
    // "red 2px 4px" gives 2, 4 and 0. Lengths past the third are ignored.
    if (auto length = parse_length(token, 16.0f)) {
      if (count < 3) lengths[count] = *length;
      ++count;
    } else if (auto c = parse_css_color(token)) {
      color = *c;
    }
  });
  return FilterOp::drop_shadow(lengths[0], lengths[1], lengths[2], color);
}

// Names are compared exactly, so the caller has to pass them trimmed and in lower case.
std::optional<FilterOp> filter_op(std::string_view name, std::string_view arg) {
  struct Amount {
    std::string_view name;
    FilterKind kind;
  };
  static constexpr Amount kAmounts[] = {
      {"grayscale", FilterKind::Grayscale}, {"brightness", FilterKind::Brightness}, {"contrast", FilterKind::Contrast},
      {"invert", FilterKind::Invert},       {"saturate", FilterKind::Saturate},     {"sepia", FilterKind::Sepia},
      {"opacity", FilterKind::Opacity},
  };
  for (const Amount& amount : kAmounts) {
    if (name == amount.name) return FilterOp::make(amount.kind, filter_amount(arg));
  }
  if (name == "blur") return FilterOp::make(FilterKind::Blur, blur_radius(arg));
  if (name == "hue-rotate") return FilterOp::make(FilterKind::HueRotate, hue_rotation(arg));
  if (name == "drop-shadow") return drop_shadow(arg);
  return std::nullopt;
}

}  // namespace

std::vector<FilterOp> parse_filter_list(std::string_view text) {
  std::vector<FilterOp> ops;
  std::string_view rest = trim_css(text);
  for (;;) {
    size_t open = rest.find('(');
    if (open == std::string_view::npos) break;
    // The matching parenthesis is sought, so a nested rgb() stays inside its argument. If it is
    // missing, reading stops and the operations found so far are kept.
    size_t end = find_closing_paren(rest, open);
    if (end == std::string_view::npos) break;
    std::string name = base::to_ascii_lower(trim_css(rest.substr(0, open)));
    std::string_view arg = trim_css(rest.substr(open + 1, end - open - 1));
    if (auto op = filter_op(name, arg)) ops.push_back(*op);
    rest = rest.substr(end + 1);
  }
  return ops;
}

}  // namespace paint
