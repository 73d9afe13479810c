// @property and @counter-style scans (CSS Properties and Values 1 §3, CSS
// Counter Styles 3 §3) and counter representations (CSS Counter Styles 3 §3.1).
#include "css/counter_styles.h"

#include <charconv>

#include "base/ascii.h"
#include "base/thread_cell.h"
#include "base/utf8.h"
#include "css/cascade_stores.h"
#include "css/stylesheet.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Being thread-local, the registry serves one thread: format_counter_style finds only the styles
// that set_counter_styles stored on the same thread.
thread_local base::ThreadCell<CounterStyles> counter_registry;

// Both members are views into the text given to for_each_at_rule, so a callback must copy whatever
// it keeps beyond that text's lifetime.
struct AtRuleBlock {
  std::string_view name;
  std::string_view body;
};

// Every rule introduced by `keyword` (searched in the lower-cased copy).
template <class Fn>
void for_each_at_rule(std::string_view text, std::string_view lower, std::string_view keyword, Fn fn) {
  size_t pos = 0;
  while (true) {
    // The offset is found in the lowered copy but used in `text`, which works because ASCII
    // lowering leaves every byte at its position.
    size_t at = lower.find(keyword, pos);
    if (at == std::string_view::npos) return;
    size_t i = at + keyword.size();
    while (i < text.size() && is_html_space(text[i])) ++i;
    size_t name_end = i;
    while (name_end < text.size() && !is_html_space(text[name_end]) && text[name_end] != '{') ++name_end;
    size_t open = text.find('{', name_end);
    if (open == std::string_view::npos) return;
    // Nested braces are counted so that the body ends at its own closing brace. If none closes it,
    // the body runs to the end of the text and this rule is the last one reported.
    int depth = 1;
    size_t end = open + 1;
    for (; end < text.size(); ++end) {
      if (text[end] == '{') ++depth;
      if (text[end] == '}' && --depth == 0) break;
    }
    fn(AtRuleBlock{trim(text.substr(i, name_end - i)), text.substr(open + 1, end - open - 1)});
    pos = end;
    if (pos >= text.size()) return;
  }
}

// Splits the body at semicolons and each piece at its first colon, so a value may hold further
// colons; a piece without a colon is skipped. A missing last semicolon is taken to stand at
// body.size(), which then moves `start` past the end and stops the loop.
template <class Fn>
void for_each_descriptor(std::string_view body, Fn fn) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t semicolon = std::min(body.find(';', start), body.size());
    std::string_view piece = body.substr(start, semicolon - start);
    size_t colon = piece.find(':');
    if (colon != std::string_view::npos) fn(trim(piece.substr(0, colon)), trim(piece.substr(colon + 1)));
    start = semicolon + 1;
  }
}

// from_chars accepts a minus sign but no plus, so one plus is removed first. The whole text must
// be a number in range: "12" gives 12, while "12px" and an overflowing value give nothing.
std::optional<int64_t> parse_i64(std::string_view s) {
  if (s.starts_with("+")) s.remove_prefix(1);
  if (s.empty() || s.starts_with("+")) return std::nullopt;
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Commas and white space separate symbols, and a closing quote ends one too: "a" b,c gives a, b
// and c.
std::vector<std::string> symbol_tokens(std::string_view value) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    // The token still has its quotes here, so a quoted blank passes this test and becomes a
    // symbol, while the empty run between two separators adds nothing.
    if (!trim(current).empty()) out.push_back(unquote_css_string(current));
    current.clear();
  };
  size_t i = 0;
  while (i < value.size()) {
    char c = value[i];
    if (c == '"' || c == '\'') {
      size_t close = value.find(c, i + 1);
      size_t end = close == std::string_view::npos ? value.size() : close + 1;
      current.append(value.substr(i, end - i));
      i = end;
      flush();
      continue;
    }
    size_t next = i;
    char32_t cp = base::utf8_next(value, next);
    if (c == ',' || base::is_white_space(cp)) {
      flush();
    } else {
      current.append(value.substr(i, next - i));
    }
    i = next;
  }
  flush();
  return out;
}

CounterStyle read_counter_style(std::string_view body) {
  CounterStyle style;
  for_each_descriptor(body, [&](std::string_view raw_name, std::string_view value) {
    std::string name = base::to_ascii_lower(raw_name);
    if (name == "system") {
      std::vector<std::string_view> words;
      for_each_word(value, [&](std::string_view w) {
        words.push_back(w);
        return false;
      });
      style.system = words.empty() ? std::string() : base::to_ascii_lower(words[0]);
      // "fixed 5" gives its first symbol to the value 5; a missing or unreadable number means 1.
      if (style.system == "fixed") style.first_value = words.size() > 1 ? parse_i64(words[1]).value_or(1) : 1;
    } else if (name == "symbols") {
      style.symbols = symbol_tokens(value);
    } else if (name == "additive-symbols") {
      for (std::string_view raw : split_top_level_commas(value)) {
        std::string_view item = trim(raw);
        if (item.empty()) continue;
        // An item is a weight, white space, then a symbol, as in "10 X". One without white space
        // or with an unreadable weight is dropped and the rest still count. The written order is
        // kept, and represent() depends on it.
        size_t space = std::string_view::npos;
        for (size_t i = 0; i < item.size();) {
          size_t next = i;
          if (base::is_white_space(base::utf8_next(item, next))) {
            space = i;
            break;
          }
          i = next;
        }
        if (space == std::string_view::npos) continue;
        auto weight = parse_i64(trim(item.substr(0, space)));
        if (!weight) continue;
        size_t after = space;
        base::utf8_next(item, after);
        style.additive_symbols.emplace_back(*weight, unquote_css_string(item.substr(after)));
      }
    } else if (name == "suffix") {
      style.suffix = unquote_css_string(value);
    } else if (name == "prefix") {
      style.prefix = unquote_css_string(value);
    }
  });
  return style;
}

std::string decimal(int64_t v) { return std::to_string(v); }

// The representation by the style's system, or nothing for the decimal fallback.
std::optional<std::string> represent(const CounterStyle& s, int64_t value) {
  const auto count = static_cast<int64_t>(s.symbols.size());
  if (s.system == "fixed") {
    // Unsigned subtraction wraps for a value below first_value, so the one comparison covers both
    // ends. With first_value 5 and three symbols, 7 gives offset 2, while 4 gives a huge offset
    // and falls back to decimal.
    uint64_t offset = static_cast<uint64_t>(value) - static_cast<uint64_t>(s.first_value);
    if (offset < static_cast<uint64_t>(count)) return s.symbols[offset];
    return std::nullopt;
  }
  if (s.system == "cyclic" && count >= 1) {
    // The remainder of a negative value is negative or zero, so count is added before the last
    // modulo. With three symbols, 1 gives index 0, 0 gives index 2 and -1 gives index 1.
    int64_t i = (value % count - 1 % count + count) % count;
    return s.symbols[static_cast<size_t>(i)];
  }
  // At least two symbols are required because dividing by a count of 1 would never bring v down to
  // 0. Zero is answered apart, as the loop would collect no digits for it.
  if (s.system == "numeric" && count >= 2) {
    if (value == 0) return s.symbols[0];
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::vector<size_t> digits;
    while (v > 0) {
      digits.push_back(static_cast<size_t>(v % static_cast<uint64_t>(count)));
      v /= static_cast<uint64_t>(count);
    }
    std::string out;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += s.symbols[*it];
    return out;
  }
  // There is no zero digit here, so one is taken off before each division. With 26 symbols, 28
  // becomes 27, which gives index 1 and leaves 1; that becomes 0, which gives index 0. Reversed,
  // this reads as the first symbol, then the second: "ab".
  if (s.system == "alphabetic" && count >= 2 && value >= 1) {
    std::vector<size_t> taken;
    for (int64_t v = value; v >= 1; v /= count) {
      --v;
      taken.push_back(static_cast<size_t>(v % count));
    }
    std::string out;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) out += s.symbols[*it];
    return out;
  }
  // Each full round of the symbols adds one repeat: with three symbols, 5 gives the second symbol
  // twice.
  if (s.system == "symbolic" && count >= 1 && value >= 1) {
    const std::string& symbol = s.symbols[static_cast<size_t>((value - 1) % count)];
    uint64_t repeats = static_cast<uint64_t>((value - 1) / count) + 1;
    size_t length = base::utf8_length(symbol);
    // Returning here keeps the division below from dividing by zero; the result is empty text, not
    // the decimal fallback.
    if (length == 0) return std::string();
    if (repeats > kMaxCounterCodePoints / length) return std::nullopt;
    std::string out;
    for (uint64_t i = 0; i < repeats; ++i) out += symbol;
    return out;
  }
  if (s.system == "additive" && !s.additive_symbols.empty() && value >= 0) {
    std::string out;
    size_t code_points = 0;
    int64_t remaining = value;
    // Greedy, in list order and without going back: with weights 10, 9, 5, 4 and 1, 14 takes 10
    // once and 4 once. Weights 3 and 2 cannot make 4, since 3 is taken first and leaves 1, so the
    // value falls back to decimal.
    for (const auto& [weight, symbol] : s.additive_symbols) {
      if (weight <= 0) continue;  // zero and negative weights take nothing
      int64_t k = remaining / weight;
      if (k < 1) continue;
      size_t length = base::utf8_length(symbol);
      // Dividing the room left avoids overflow in k * length. It also keeps code_points within the
      // limit, so the subtraction cannot wrap on a later turn.
      if (static_cast<uint64_t>(k) > (kMaxCounterCodePoints - code_points) / std::max<size_t>(length, 1))
        return std::nullopt;
      if (length > 0)
        for (int64_t i = 0; i < k; ++i) out += symbol;
      code_points += static_cast<size_t>(k) * length;
      remaining %= weight;
    }
    if (remaining != 0) return std::nullopt;
    return out;
  }
  // Reached by a system name not handled above, and by a handled one whose symbol count or value
  // range did not fit.
  return std::nullopt;
}

}  // namespace

// Trims outside the quotes only, removes one matching pair, then decodes backslash escapes. A lone
// backslash at the end is dropped.
std::string unquote_css_string(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.size() >= 2 && ((text.front() == '\'' && text.back() == '\'') || (text.front() == '"' && text.back() == '"')))
    text = text.substr(1, text.size() - 2);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) break;
    uint32_t cp = 0;
    size_t digits = 0;
    while (i < text.size() && digits < 6 && base::is_ascii_hex(text[i])) {
      char h = text[i++];
      cp = cp * 16 + static_cast<uint32_t>(base::is_ascii_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      ++digits;
    }
    if (digits > 0) {
      if (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        if (cp == 0) {
          out += '\0';
        } else {
          base::utf8_append(out, cp);
        }
      }
      // One space after a hex escape belongs to it, so \41 B reads as "AB". The step back then
      // offsets the loop's own ++i, which would otherwise skip a character.
      if (i < text.size() && text[i] == ' ') ++i;
      --i;
      continue;
    }
    if (text[i] != ' ') out += text[i];
  }
  return out;
}

// A later rule with the same name replaces the earlier one whole; their descriptors are not
// merged.
CounterStyles parse_counter_styles(std::string_view sheet) {
  CounterStyles styles;
  std::string text = strip_comments(sheet);
  std::string lower = base::to_ascii_lower(text);
  for_each_at_rule(text, lower, "@counter-style", [&](const AtRuleBlock& rule) {
    if (!rule.name.empty()) styles.insert_or_assign(std::string(rule.name), read_counter_style(rule.body));
  });
  return styles;
}

// Replaces both registries from this sheet, so entries of an earlier scan do not linger. The
// result speaks only for the registered initial values, not for the counter styles.
bool scan_registries(std::string_view sheet) {
  std::string text = strip_comments(sheet);
  std::string lower = base::to_ascii_lower(text);
  RegisteredValues values;
  for_each_at_rule(text, lower, "@property", [&](const AtRuleBlock& rule) {
    if (rule.name.size() < 2 || !rule.name.starts_with("--")) return;
    for_each_descriptor(rule.body, [&](std::string_view name, std::string_view value) {
      if (base::equals_ignore_ascii_case(name, "initial-value")) values.insert_or_assign(std::string(rule.name), std::string(value));
    });
  });
  bool changed = set_registered_initial_values(std::move(values));
  set_counter_styles(sheet.find("@counter-style") != std::string_view::npos ? parse_counter_styles(sheet) : CounterStyles{});
  return changed;
}

void set_counter_styles(CounterStyles styles) { *counter_registry.borrow_mut() = std::move(styles); }

// Nothing means the name is unknown. A known style that cannot represent the ordinal still puts
// its prefix and suffix around the decimal: a symbolic style with "(" and ")" writes 0 as "(0)".
std::optional<std::string> format_counter_style(std::string_view name, int64_t ordinal) {
  auto registry = counter_registry.borrow();
  auto it = registry->find(name);
  if (it == registry->end()) return std::nullopt;
  const CounterStyle& style = it->second;
  return style.prefix + represent(style, ordinal).value_or(decimal(ordinal)) + style.suffix;
}

}  // namespace css
