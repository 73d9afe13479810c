// calc(), min(), max() and clamp() over lengths (CSS Values 4 §10), with the
// engine's simplifications: types told apart only as lengths and numbers, no
// unary minus before a group, and nesting bounded so page CSS cannot exhaust
// the stack.
#include <cmath>
#include <string>
#include <vector>

#include "css/calc_expression.h"

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/length.h"

namespace css {

namespace {

enum class CalcKind : unsigned { Number = 0, Dimension = 1, Operator = 2, Function = 3, Comma = 4, Open = 5, Close = 6 };
enum class CalcFunction : unsigned char { Min, Max, Clamp };

struct CalcToken {
  CalcKind kind;
  float value = 0;
  char op = 0;
  CalcFunction function = CalcFunction::Min;
};

// NaN-ignoring minimum and maximum.
float calc_min(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (b < a ? b : a)); }
float calc_max(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (b > a ? b : a)); }

bool tokenize_calc(std::string_view text, CalcUnitResolver units, const void* context, std::vector<CalcToken>& out) {
  size_t pos = 0;
  auto peek = [&](size_t at) -> char32_t {
    size_t p = at;
    return p < text.size() ? base::utf8_next(text, p) : char32_t{0};
  };
  while (pos < text.size()) {
    size_t start = pos;
    char32_t c = base::utf8_next(text, pos);
    if (base::is_white_space(c)) continue;
    if (c == '(') {
      out.push_back({CalcKind::Open});
    } else if (c == ')') {
      out.push_back({CalcKind::Close});
    } else if (c == ',') {
      out.push_back({CalcKind::Comma});
    } else if (c == '*' || c == '/') {
      out.push_back({CalcKind::Operator, 0, static_cast<char>(c)});
    } else if ((c == '+' || c == '-') &&
               !((base::is_ascii_digit(peek(pos)) || peek(pos) == '.') &&
                 (out.empty() || out.back().kind == CalcKind::Operator || out.back().kind == CalcKind::Comma ||
                  out.back().kind == CalcKind::Open))) {
      out.push_back({CalcKind::Operator, 0, static_cast<char>(c)});
    } else if (base::is_ascii_alpha(c)) {
      while (pos < text.size() && base::is_ascii_alpha(static_cast<unsigned char>(text[pos]))) ++pos;
      std::string_view name = text.substr(start, pos - start);
      if (pos >= text.size() || text[pos] != '(') return false;
      if (name == "min") {
        out.push_back({CalcKind::Function, 0, 0, CalcFunction::Min});
      } else if (name == "max") {
        out.push_back({CalcKind::Function, 0, 0, CalcFunction::Max});
      } else if (name == "clamp") {
        out.push_back({CalcKind::Function, 0, 0, CalcFunction::Clamp});
      } else if (name != "calc") {
        return false;
      }
    } else {
      // A number: optional sign (already consumed as c), digits and points, then a unit.
      size_t digits_start = (c == '+' || c == '-') ? pos : start;
      size_t p = digits_start;
      while (p < text.size() && (base::is_ascii_digit(static_cast<unsigned char>(text[p])) || text[p] == '.')) ++p;
      if (p == digits_start) return false;
      auto number = parse_number(text.substr(start, p - start), false);
      if (!number) return false;
      size_t unit_start = p;
      while (p < text.size() && (base::is_ascii_alpha(static_cast<unsigned char>(text[p])) || text[p] == '%')) ++p;
      pos = p;
      if (unit_start == p) {
        out.push_back({CalcKind::Number, *number});
      } else {
        auto px = units(*number, text.substr(unit_start, p - unit_start), context);
        if (!px) return false;
        out.push_back({CalcKind::Dimension, *px});
      }
    }
  }
  return true;
}

// A value with its type as far as it matters here (CSS Values 4 §10.9): a
// length (or percentage) or a plain number. A sum mixes no types, a product
// holds at most one length, and nothing divides by a length; breaking one
// of these makes the whole expression invalid.
struct CalcValue {
  float value = 0;
  bool length = false;
};

class CalcParser {
 public:
  // Only a value needs a divisor other than zero: for the type, a division
  // by zero is an infinite length or number (CSS Values 4 §10.9).
  CalcParser(const std::vector<CalcToken>& tokens, bool zero_divisor_fails)
      : tokens_(tokens), zero_divisor_fails_(zero_divisor_fails) {}

  std::optional<CalcValue> parse() {
    auto v = sum();
    if (!v || next_ != tokens_.size()) return std::nullopt;
    return v;
  }

 private:
  const CalcToken* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }

  bool at_operator(char a, char b) const {
    const CalcToken* t = peek();
    return t && t->kind == CalcKind::Operator && (t->op == a || t->op == b);
  }

  std::optional<CalcValue> sum() {
    auto left = product();
    if (!left) return std::nullopt;
    while (at_operator('+', '-')) {
      char op = tokens_[next_++].op;
      auto right = product();
      if (!right || right->length != left->length) return std::nullopt;
      left->value = op == '+' ? left->value + right->value : left->value - right->value;
    }
    return left;
  }

  std::optional<CalcValue> product() {
    auto left = operand();
    if (!left) return std::nullopt;
    while (at_operator('*', '/')) {
      char op = tokens_[next_++].op;
      auto right = operand();
      if (!right || right->length && (op == '/' || left->length)) return std::nullopt;
      if (op == '/') {
        if (right->value == 0.0f && zero_divisor_fails_) return std::nullopt;
        left->value = left->value / right->value;
      } else {
        left->value = left->value * right->value;
        left->length = left->length || right->length;
      }
    }
    return left;
  }

  std::optional<CalcValue> operand() {
    const CalcToken* t = peek();
    if (!t) return std::nullopt;
    switch (t->kind) {
      case CalcKind::Number:
      case CalcKind::Dimension:
        ++next_;
        return CalcValue{t->value, t->kind == CalcKind::Dimension};
      case CalcKind::Open: {
        if (++depth_ > kMaxCalcDepth) return std::nullopt;
        ++next_;
        auto v = sum();
        if (!v || !close()) return std::nullopt;
        --depth_;
        return v;
      }
      case CalcKind::Function:
        return function(t->function);
      default:
        return std::nullopt;
    }
  }

  bool close() {
    const CalcToken* t = peek();
    if (!t || t->kind != CalcKind::Close) return false;
    ++next_;
    return true;
  }

  std::optional<CalcValue> function(CalcFunction f) {
    ++next_;  // the function name; the tokenizer always puts "(" after it
    const CalcToken* open = peek();
    if (!open || open->kind != CalcKind::Open) return std::nullopt;
    if (++depth_ > kMaxCalcDepth) return std::nullopt;
    ++next_;
    float args[3] = {0, 0, 0};
    size_t count = 0;
    CalcValue result;
    for (;;) {
      auto v = sum();
      if (!v || (count > 0 && v->length != result.length)) return std::nullopt;
      if (count < 3) args[count] = v->value;
      if (count == 0) result = *v;
      if (f == CalcFunction::Min) result.value = count == 0 ? v->value : calc_min(result.value, v->value);
      if (f == CalcFunction::Max) result.value = count == 0 ? v->value : calc_max(result.value, v->value);
      ++count;
      const CalcToken* t = peek();
      if (t && t->kind == CalcKind::Comma) {
        ++next_;
        continue;
      }
      break;
    }
    if (!close()) return std::nullopt;
    --depth_;
    if (f == CalcFunction::Clamp) {
      if (count != 3) return std::nullopt;
      result.value = calc_max(args[0], calc_min(args[1], args[2]));
    }
    return result;
  }

  const std::vector<CalcToken>& tokens_;
  size_t next_ = 0;
  const bool zero_divisor_fails_;
  int depth_ = 0;
};

// Every unit as one pixel: the type does not depend on the bases.
std::optional<float> unit_as_one_px(float, std::string_view, const void*) { return 1.0f; }

}  // namespace

std::optional<float> eval_calc_expression(std::string_view text, CalcUnitResolver units, const void* context) {
  std::vector<CalcToken> tokens;
  if (!tokenize_calc(base::trim_white_space(text), units, context, tokens)) return std::nullopt;
  std::optional<CalcValue> v = CalcParser(tokens, true).parse();
  if (!v) return std::nullopt;
  return v->value;
}

std::optional<CalcType> calc_expression_type(std::string_view text) {
  std::vector<CalcToken> tokens;
  if (!tokenize_calc(base::trim_white_space(text), unit_as_one_px, nullptr, tokens)) return std::nullopt;
  std::optional<CalcValue> v = CalcParser(tokens, false).parse();
  if (!v) return CalcType::Invalid;
  return v->length ? CalcType::Length : CalcType::Number;
}

}  // namespace css
