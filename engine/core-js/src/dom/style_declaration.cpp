// The declaration object is a Proxy made by a small script function of the
// realm over two natives that read and write the element's style attribute:
// the names of known CSS properties, in camel case or dashed, and the
// digits of an index read and write declarations; other names are ordinary
// properties. Values are kept as written: they are not checked against the
// property's syntax.
#include "dom/style_declaration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/property_table.h"
#include "dom/css_value_routines.h"
#include "dom/query_natives.h"
#include "dom/script_made_objects.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/vm.h"

namespace js {

namespace {

// read(el, what, name) and write(el, what, name, value, priority); `what`
// is one of the numbers below.
constexpr std::string_view kFactorySource = R"((function (el, read, write, known) {
  var target = {
    getPropertyValue: function (n) { return read(el, 1, n); },
    getPropertyPriority: function (n) { return read(el, 2, n); },
    item: function (i) { return read(el, 3, i); },
    setProperty: function (n, v, p) { write(el, 1, n, v, p); },
    removeProperty: function (n) { var old = read(el, 1, n); write(el, 3, n, ''); return old; }
  };
  return new Proxy(target, {
    get: function (t, k) {
      if (typeof k !== 'string' || k in t) return t[k];
      if (k === 'cssText') return read(el, 0, k);
      if (k === 'length') return read(el, 4, k);
      return known(k) ? read(el, 5, k) : t[k];
    },
    set: function (t, k, v) {
      if (typeof k === 'string' && k === 'cssText') write(el, 0, k, v);
      else if (typeof k === 'string' && known(k) === 2) write(el, 2, k, v);
      else t[k] = v;
      return true;
    },
    has: function (t, k) {
      return k in t || (typeof k === 'string' && (k === 'cssText' || k === 'length' || known(k)));
    }
  });
}))";

enum Read : uint8_t { kCssText, kValue, kPriority, kItem, kLength, kMember };
enum Write : uint8_t { kWholeText, kSetProperty, kAssign, kRemove };

struct Declaration {
  std::string name, value;
};

// The state of a walk over style text: open quote, open brackets (their
// closers, innermost last) and a pending backslash inside a quote.
struct ScanState {
  char quote = 0;
  bool escape = false;
  std::string closers;
  bool neutral() const { return !quote && closers.empty(); }
};

void scan_char(ScanState& s, char c) {
  if (s.quote) {
    if (s.escape) s.escape = false;
    else if (c == '\\') s.escape = true;
    else if (c == s.quote) s.quote = 0;
  } else if (c == '"' || c == '\'') {
    s.quote = c;
  } else if (c == '(' || c == '[') {
    s.closers += c == '(' ? ')' : ']';
  } else if (!s.closers.empty() && c == s.closers.back()) {
    s.closers.pop_back();
  }
}

// CSS Syntax §5.4.4: the end of the text closes an open string and open
// blocks; a backslash right before the end escapes nothing and is dropped.
// `lead` is the text before `value` in the same declaration.
void close_open(std::string_view lead, std::string& value) {
  ScanState s;
  for (char c : lead) scan_char(s, c);
  for (char c : value) scan_char(s, c);
  if (s.escape && !value.empty()) value.pop_back();
  if (s.quote) value += s.quote;
  value.append(s.closers.rbegin(), s.closers.rend());
}

// The pieces between semicolons outside quotes and brackets.
std::vector<std::string_view> split_pieces(std::string_view text) {
  std::vector<std::string_view> out;
  ScanState s;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';' && s.neutral()) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    } else {
      scan_char(s, text[i]);
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// CSS Syntax §5.4.6: a property name is ASCII case-insensitive and kept in
// lower case; a custom property's name is kept as written.
std::string css_declared_name(std::string_view name) {
  return name.starts_with("--") ? std::string(name) : base::to_ascii_lower(name);
}

// A shorthand over four sides and its longhands in top, right, bottom, left
// order (CSS Box §3, CSS Positioned Layout §3.1).
struct BoxShorthand {
  std::string_view name;
  std::string_view sides[4];
};
constexpr BoxShorthand kBoxShorthands[] = {
    {"inset", {"top", "right", "bottom", "left"}},
    {"margin", {"margin-top", "margin-right", "margin-bottom", "margin-left"}},
    {"padding", {"padding-top", "padding-right", "padding-bottom", "padding-left"}},
};

// The four sides a box shorthand's value sets (CSS Box §3.1: one to four
// values, the missing ones copied from their opposite sides), split at
// white space outside brackets and quotes; none for a value of another
// form (a var() reference among them).
std::optional<std::array<std::string, 4>> box_sides_of(const std::string& value) {
  if (value.find("var(") != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  ScanState state;
  std::string part;
  for (char c : value) {
    if (state.neutral() && base::is_ascii_space(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
      continue;
    }
    scan_char(state, c);
    part += c;
  }
  if (!part.empty()) parts.push_back(std::move(part));
  if (parts.empty() || parts.size() > 4) return std::nullopt;
  const std::string& top = parts[0];
  const std::string& right = parts.size() > 1 ? parts[1] : top;
  const std::string& bottom = parts.size() > 2 ? parts[2] : top;
  const std::string& left = parts.size() > 3 ? parts[3] : right;
  return std::array<std::string, 4>{top, right, bottom, left};
}

// The properties whose values are lengths (or percentages) and keywords,
// never plain numbers: a unitless zero there is the length 0px.
bool takes_lengths_only(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "top", "right", "bottom", "left", "inset", "inset-block", "inset-inline", "margin", "margin-top",
      "margin-right", "margin-bottom", "margin-left", "padding", "padding-top", "padding-right", "padding-bottom",
      "padding-left", "width", "height", "min-width", "min-height", "max-width", "max-height", "gap", "row-gap",
      "column-gap", "border-width", "border-top-width", "border-right-width", "border-bottom-width",
      "border-left-width", "border-radius", "border-top-left-radius", "border-top-right-radius",
      "border-bottom-left-radius", "border-bottom-right-radius", "outline-width", "outline-offset", "text-indent",
      "font-size", "flex-basis", "letter-spacing", "word-spacing"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

bool is_unitless_zero(std::string_view part) { return part == "0" || part == "-0" || part == "+0"; }

// The arguments of each translate function of a transform (translate,
// translateX/Y/Z, translate3d) with a unitless zero (signed or not) as
// "0px", joined by ", " as CSSOM serialises them.
std::string with_zero_translations_in_px(const std::string& value) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = value.find("translate", at)) != std::string::npos;) {
    const size_t open = value.find('(', found);
    const size_t close = open == std::string::npos ? open : value.find(')', open);
    if (close == std::string::npos) break;
    out.append(value, at, open + 1 - at);
    std::string_view args = std::string_view(value).substr(open + 1, close - open - 1);
    bool first = true;
    while (true) {
      const size_t comma = args.find(',');
      const std::string_view arg = base::trim_white_space(args.substr(0, comma));
      if (!first) out += ", ";
      first = false;
      out += is_unitless_zero(arg) ? std::string_view("0px") : arg;
      if (comma == std::string_view::npos) break;
      args.remove_prefix(comma + 1);
    }
    out += ')';
    at = close + 1;
  }
  out.append(value, at, std::string::npos);
  return out;
}

// CSSOM serialises a number with at most six significant digits, as
// chromium does ("-39.575999999884516px" is "-39.576px", 1234567.89 is
// "1.23457e+06"); an integer, or a number written with fewer, is kept as
// written. Quoted text, url() and names (a hex colour, "h1") are left alone.
std::string with_numbers_rounded(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  char quote = 0;
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    if (base::is_ascii_alpha(c) || c == '#' || c == '_' || c == '\\') {
      // A name (or a colour) runs to its end, digits and all; url(...) to its close.
      size_t end = i;
      while (end < value.size() && (base::is_ascii_alnum(value[end]) || value[end] == '-' || value[end] == '_' ||
                                    value[end] == '#' || value[end] == '\\'))
        ++end;
      const bool url = base::equals_ignore_ascii_case(std::string_view(value).substr(i, end - i), "url");
      if (url && end < value.size() && value[end] == '(') end = std::min(value.find(')', end), value.size());
      out.append(value, i, end - i);
      i = end;
      continue;
    }
    const bool signed_number = (c == '-' || c == '+') && i + 1 < value.size() &&
                               (base::is_ascii_digit(value[i + 1]) || value[i + 1] == '.');
    if (!base::is_ascii_digit(c) && c != '.' && !signed_number) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i + (signed_number ? 1 : 0);
    size_t digits = 0;
    bool leading = true, dot = false;
    while (end < value.size() && (base::is_ascii_digit(value[end]) || (value[end] == '.' && !dot))) {
      if (value[end] == '.') {
        dot = true;
      } else if (value[end] != '0' || !leading) {
        leading = false;
        ++digits;
      }
      ++end;
    }
    const bool exponent = end < value.size() && (value[end] == 'e' || value[end] == 'E') && end + 1 < value.size() &&
                          (base::is_ascii_digit(value[end + 1]) || value[end + 1] == '-' || value[end + 1] == '+');
    const std::string_view number = std::string_view(value).substr(i, end - i);
    // An integer (a z-index, an order) is written whole.
    if (digits <= 6 || !dot || exponent || number == "." || number == "-" || number == "+") {
      out += number;
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6g", std::strtod(std::string(number).c_str(), nullptr));
      out += buf;
    }
    i = end;
  }
  return out;
}

// CSSOM serialises a length with its unit: "0" among the space-separated
// parts of such a property's value is "0px" (CSS Values §5.1.1), the rest
// kept as written; so is a transform's translation by zero.
std::string with_zero_lengths_in_px(std::string_view name, const std::string& value) {
  if (value.find('0') == std::string::npos) return value;
  if (name == "transform") return with_zero_translations_in_px(value);
  if (!takes_lengths_only(name)) return value;
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    const size_t end = std::min(value.find(' ', i), value.size());
    const std::string_view part = std::string_view(value).substr(i, end - i);
    out += is_unitless_zero(part) ? std::string_view("0px") : part;
    if (end < value.size()) out += ' ';
    i = end + 1;
  }
  return out;
}

// A number other than zero standing where only lengths go: a value no
// parser takes outside quirks mode (CSS Values §6.1, Quirks Mode §3.9).
bool has_unitless_length(std::string_view name, std::string_view value) {
  if (!takes_lengths_only(name)) return false;
  while (!value.empty()) {
    const size_t space = value.find(' ');
    const std::string_view part = value.substr(0, space);
    const size_t sign = !part.empty() && (part[0] == '-' || part[0] == '+') ? 1 : 0;
    const std::string_view digits = part.substr(sign);
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789.") == std::string_view::npos &&
                        digits.find_first_of("0123456789") != std::string_view::npos;
    if (number && digits.find_first_not_of("0.") != std::string_view::npos) return true;
    if (space == std::string_view::npos) break;
    value.remove_prefix(space + 1);
  }
  return false;
}

// Every "name: value" piece, in order (trimmed, names as above); the last
// piece has its open quote or brackets closed.
std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  const std::vector<std::string_view> pieces = split_pieces(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = css_declared_name(base::trim_white_space(piece.substr(0, colon)));
    if (name.empty()) continue;
    std::string value(base::trim_white_space(piece.substr(colon + 1)));
    if (i + 1 == pieces.size()) close_open(name + ": ", value);
    // The font shorthand is kept in the form CSSOM serialises; a text that
    // is no font shorthand is dropped, as a parser drops an invalid value.
    if (name == "font") {
      ImportantSplit split = split_important(value);
      auto longhands = font_longhands(split.value);
      if (!longhands) continue;
      value = serialize_font_shorthand(*longhands) + (split.important ? " !important" : "");
    }
    value = with_zero_lengths_in_px(name, with_numbers_rounded(value));
    // A box shorthand is kept as its four sides, as a parsed block holds it;
    // the serialisation folds them back.
    const BoxShorthand* box = nullptr;
    for (const BoxShorthand& b : kBoxShorthands)
      if (name == b.name) box = &b;
    if (box) {
      ImportantSplit split = split_important(value);
      if (auto sides = box_sides_of(std::string(split.value))) {
        for (size_t side = 0; side < 4; ++side)
          out.push_back({std::string(box->sides[side]), (*sides)[side] + (split.important ? " !important" : "")});
        continue;
      }
    }
    out.push_back({std::move(name), std::move(value)});
  }
  return out;
}

// The four sides' values as the shorthand serialises them: the fewest
// values that give the same four (CSS Box §3.1).
std::string box_shorthand_value(const std::string* v[4]) {
  std::string out = *v[0];
  if (*v[1] == *v[0] && *v[2] == *v[0] && *v[3] == *v[0]) return out;
  out += ' ' + *v[1];
  if (*v[2] == *v[0] && *v[3] == *v[1]) return out;
  out += ' ' + *v[2];
  if (*v[3] == *v[1]) return out;
  return out + ' ' + *v[3];
}

// The shorthand declaration standing for four side declarations of `b` in
// `list` of one priority and no shorthand declaration of its own; none
// when not all four are there.
std::optional<Declaration> box_shorthand_of(const std::vector<Declaration>& list, const BoxShorthand& b) {
  const std::string* values[4] = {};
  std::optional<bool> important;
  for (const Declaration& d : list) {
    if (d.name == b.name) return std::nullopt;
    for (size_t side = 0; side < 4; ++side) {
      if (d.name != b.sides[side]) continue;
      const bool imp = split_important(d.value).important;
      if (values[side] || (important && *important != imp)) return std::nullopt;
      important = imp;
      values[side] = &d.value;
    }
  }
  for (const std::string* v : values)
    if (!v) return std::nullopt;
  return Declaration{std::string(b.name), box_shorthand_value(values)};
}

// CSSOM "serialize a CSS declaration block": "name: value;" joined by
// spaces, the important declarations after the others as a parsed block
// keeps them; four sides declared once each read as their shorthand, where
// the first of them stood.
std::string serialize_declarations(const std::vector<Declaration>& list) {
  std::vector<Declaration> shown;
  std::vector<std::string_view> folded;
  for (const BoxShorthand& b : kBoxShorthands)
    if (box_shorthand_of(list, b)) folded.push_back(b.name);
  for (const Declaration& d : list) {
    const BoxShorthand* owner = nullptr;
    for (const BoxShorthand& b : kBoxShorthands)
      for (std::string_view side : b.sides)
        if (d.name == side && std::find(folded.begin(), folded.end(), b.name) != folded.end()) owner = &b;
    if (!owner) {
      shown.push_back(d);
      continue;
    }
    const bool first = std::none_of(shown.begin(), shown.end(), [&](const Declaration& s) { return s.name == owner->name; });
    if (first) shown.push_back(*box_shorthand_of(list, *owner));
  }
  std::string out;
  for (bool important : {false, true})
    for (const Declaration& d : shown) {
      if (split_important(d.value).important != important) continue;
      if (!out.empty()) out += ' ';
      out += d.name;
      out += ": ";
      out += d.value;
      out += ';';
    }
  return out;
}

// A custom property's name is matched exactly, any other in ASCII case.
bool name_matches(std::string_view declared, std::string_view wanted) {
  if (wanted.starts_with("--")) return declared == wanted;
  return base::equals_ignore_ascii_case(declared, wanted);
}

// The declaration that wins among those of one name (CSS Cascade §6.1:
// important over normal, then the later one).
const Declaration* winning_declaration(const std::vector<Declaration>& list, std::string_view name) {
  const Declaration* winner = nullptr;
  bool winner_important = false;
  for (const Declaration& d : list) {
    if (!name_matches(d.name, name)) continue;
    const bool important = split_important(d.value).important;
    if (important || !winner_important) winner = &d, winner_important = important;
  }
  return winner;
}

// A font longhand that only the shorthand set: read from the winning font
// declaration (CSS Fonts §3.7), with its priority.
std::optional<Declaration> from_font_shorthand(const std::vector<Declaration>& list, std::string_view name) {
  if (!name.starts_with("font-") && name != "line-height") return std::nullopt;
  const Declaration* font = winning_declaration(list, "font");
  if (!font) return std::nullopt;
  ImportantSplit split = split_important(font->value);
  if (auto longhands = font_longhands(split.value))
    for (auto& [longhand, value] : *longhands)
      if (longhand == name) return Declaration{longhand, split.important ? value + " !important" : value};
  return std::nullopt;
}

// A property name read from script: a custom property as written, any
// other from camel case to dashed form (CSSOM §6.7.1: cssFloat is float,
// a "webkit" prefix is "-webkit-").
std::string script_property_name(const Value& v) {
  std::string text = v.is_undefined() ? std::string() : v.to_string();
  if (text.starts_with("--")) return text;
  if (text == "cssFloat") return "float";
  std::string dashed = camel_to_kebab(text);
  return dashed.starts_with("webkit-") ? "-" + dashed : dashed;
}

// A name that script reads and writes as a property: a CSS property the
// style system knows, in camel case or dashed.
// A property name handed to a method (CSSOM §6.7.3 getPropertyValue and
// the rest): a custom property as written, any other ASCII-lower-cased.
std::string method_property_name(const Value& v) {
  std::string text = v.is_undefined() ? std::string() : v.to_string();
  return text.starts_with("--") ? text : base::to_ascii_lower(text);
}

bool known_property(const Value& name) {
  const std::string dashed = script_property_name(name);
  return !dashed.starts_with("--") && css::find_property_id(dashed).has_value();
}

std::string style_text_of(const Value& element) {
  if (!is_node_wrapper(element)) return {};
  auto d = element.dom_document()->borrow();
  if (!d->contains(element.dom_node())) return {};
  return std::string(d->get_attribute(element.dom_node(), "style").value_or(""));
}

Value item_of(const std::vector<std::string>& names, double index) {
  if (!(index >= 0) || index >= static_cast<double>(names.size())) return Value::from_str("");
  return Value::from_string(names[static_cast<size_t>(index)]);
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

Completion style_read_native(const Value&, const Value* args, size_t argc) {
  const std::string text = style_text_of(arg_at(args, argc, 0));
  const Value& name = arg_at(args, argc, 2);
  switch (static_cast<int>(arg_at(args, argc, 1).to_number())) {
    case kCssText: return Completion::normal(Value::from_string(serialize_declarations(parse_declarations(text))));
    case kLength: return Completion::normal(Value::number(static_cast<double>(style_property_names(text).size())));
    case kItem: return Completion::normal(item_of(style_property_names(text), std::trunc(name.to_number())));
    case kMember:
    case kValue:
    case kPriority: {
      const bool member = static_cast<int>(arg_at(args, argc, 1).to_number()) == kMember;
      if (std::string key = name.to_string(); member && all_digits(key))
        return Completion::normal(item_of(style_property_names(text), key.size() > 15 ? INFINITY : std::stod(key)));
      const std::vector<Declaration> list = parse_declarations(text);
      const std::string wanted = member ? script_property_name(name) : method_property_name(name);
      const Declaration* d = winning_declaration(list, wanted);
      std::optional<Declaration> longhand;
      if (!d && (longhand = from_font_shorthand(list, wanted))) d = &*longhand;
      for (const BoxShorthand& b : kBoxShorthands)
        if (!d && wanted == b.name && (longhand = box_shorthand_of(list, b))) d = &*longhand;
      if (!d) return Completion::normal(Value::from_str(""));
      const auto [plain, important] = split_important(d->value);
      if (static_cast<int>(arg_at(args, argc, 1).to_number()) == kPriority)
        return Completion::normal(Value::from_str(important ? "important" : ""));
      return Completion::normal(Value::from_string(plain));
    }
    default: return Completion::normal(Value::from_str(""));
  }
}

std::string text_or_empty(const Value& v) { return v.is_undefined() || v.is_null() ? std::string() : v.to_string(); }

Completion style_write_native(const Value&, const Value* args, size_t argc) {
  const Value& element = arg_at(args, argc, 0);
  if (!is_node_wrapper(element)) return Completion::normal(Value());
  const dom::SharedDocument& doc = element.dom_document();
  const size_t node = element.dom_node();
  std::string value = text_or_empty(arg_at(args, argc, 3));
  switch (static_cast<int>(arg_at(args, argc, 1).to_number())) {
    case kWholeText: {
      std::optional<std::string> old;
      {
        auto d = doc->borrow_mut();
        if (!d->contains(node) || !d->node(node).is_element()) return Completion::normal(Value());
        if (std::optional<std::string_view> before = d->get_attribute(node, "style")) old = std::string(*before);
        d->set_attribute(node, "style", serialize_declarations(parse_declarations(value)));
        if (!old) d->float_style_attribute(node);
      }
      note_attribute_change(doc, node, "style", std::move(old));
      break;
    }
    case kSetProperty: {
      // CSSOM setProperty: a known property's name in ASCII lower case; the
      // priority is "important" or nothing.
      const std::string name = method_property_name(arg_at(args, argc, 2));
      const std::string priority = text_or_empty(arg_at(args, argc, 4));
      if (!priority.empty() && !base::equals_ignore_ascii_case(priority, "important")) break;
      if (!priority.empty() && !base::trim_white_space(value).empty()) value += " !important";
      set_inline_style_property(doc, node, name, value);
      break;
    }
    case kRemove: set_inline_style_property(doc, node, method_property_name(arg_at(args, argc, 2)), ""); break;
    default: set_inline_style_property(doc, node, script_property_name(arg_at(args, argc, 2)), value); break;
  }
  return Completion::normal(Value());
}

Completion style_known_native(const Value&, const Value* args, size_t argc) {
  const Value& name = arg_at(args, argc, 0);
  if (!name.is_str()) return Completion::normal(Value::number(0));
  // 1: an index, 2: a property, 0: neither.
  const std::string text = name.to_string();
  return Completion::normal(Value::number(all_digits(text) ? 1 : known_property(name) ? 2 : 0));
}

// A name that reads back as itself from "name: value;".
bool writable_name(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of(";:\"'()[]\\") != std::string_view::npos) return false;
  for (char c : name)
    if (base::is_ascii_space(c)) return false;
  return base::trim_white_space(name).size() == name.size();
}

}  // namespace

std::string camel_to_kebab(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 4);
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      out += '-';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> style_declarations(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (Declaration& d : parse_declarations(text)) out.emplace_back(std::move(d.name), std::move(d.value));
  return out;
}

std::vector<std::string> style_property_names(std::string_view text) {
  std::vector<std::string> out;
  for (Declaration& d : parse_declarations(text)) out.push_back(std::move(d.name));
  return out;
}

bool set_inline_style_property(const dom::SharedDocument& doc, size_t node, std::string_view property,
                               std::string_view value) {
  if (!writable_name(property)) return false;
  const std::string name = css_declared_name(property);
  std::string fresh(base::trim_white_space(value));
  close_open("", fresh);
  if (split_pieces(fresh).size() > 1) return false;
  fresh = with_zero_lengths_in_px(name, with_numbers_rounded(fresh));
  std::optional<std::string> old;
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node) || !d->node(node).is_element()) return false;
    // A value the property's syntax refuses changes nothing.
    if (!d->quirks_mode() && has_unitless_length(name, split_important(fresh).value)) return false;
    const std::optional<std::string_view> before = d->get_attribute(node, "style");
    if (before) old = std::string(*before);
    std::vector<Declaration> list = parse_declarations(before.value_or(""));
    // A box shorthand sets (or removes) its four sides.
    std::vector<Declaration> writes{{name, fresh}};
    for (const BoxShorthand& b : kBoxShorthands) {
      if (name != b.name) continue;
      ImportantSplit split = split_important(fresh);
      std::optional<std::array<std::string, 4>> sides = box_sides_of(split.value);
      if (!fresh.empty() && !sides) break;
      writes.clear();
      for (size_t side = 0; side < 4; ++side)
        writes.push_back({std::string(b.sides[side]),
                          fresh.empty() ? std::string() : (*sides)[side] + (split.important ? " !important" : "")});
    }
    bool changed = false;
    for (const Declaration& write : writes) {
      bool matched = false;
      for (Declaration& decl : list)
        if (name_matches(decl.name, write.name)) {
          matched = true;
          decl.name = write.value.empty() ? std::string() : write.name;
          decl.value = write.value;
        }
      if (!matched && !write.value.empty()) list.push_back(write);
      changed = changed || matched || !write.value.empty();
    }
    // CSSOM removeProperty: nothing removed, nothing written (no style
    // attribute made).
    if (!changed) return false;
    std::erase_if(list, [](const Declaration& decl) { return decl.name.empty(); });
    d->set_attribute(node, "style", serialize_declarations(list));
    if (!old) d->float_style_attribute(node);
  }
  note_attribute_change(doc, node, "style", std::move(old));
  return true;
}

Value style_declaration_of(const dom::SharedDocument& doc, size_t node) {
  return element_script_object(doc, node, "__style_declaration", "__style_factory", kFactorySource,
                               {shared_native(style_read_native), shared_native(style_write_native),
                                shared_native(style_known_native)});
}

}  // namespace js
