// Whether a selector list parses (Selectors 4 §18 grammar over CSS Syntax 3
// tokens), as querySelector, matches and closest decide before they throw a
// "SyntaxError" DOMException: pseudo-classes and pseudo-elements a browser
// knows, An+B arguments, attribute selectors, namespace prefixes (none is
// declared for a query) and the forgiving lists of :is() and :where(). A
// block or string the text leaves open at its end is closed there.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "css/selector.h"

namespace css {

namespace {

// Deeper nesting of functional pseudo-classes is refused, so the recursion
// below stays bounded whatever the text.
constexpr int kMaxValidityDepth = 64;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '-'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool lower_equals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

template <size_t N>
bool one_of(std::string_view lower_name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), lower_name) != names.end();
}

constexpr std::array<std::string_view, 71> kPlainPseudoClasses = {
    "active", "active-view-transition", "any-link", "autofill", "checked", "corner-present", "current",
    "decrement", "default", "defined", "disabled", "double-button", "empty", "enabled", "end", "first-child",
    "first-of-type", "focus", "focus-visible", "focus-within", "fullscreen", "future", "horizontal", "host",
    "hover", "in-range", "increment", "indeterminate", "interest-source", "interest-target", "invalid",
    "last-child", "last-of-type", "link", "modal", "no-button", "only-child", "only-of-type", "open", "optional",
    "out-of-range", "past", "picture-in-picture", "placeholder-shown", "popover-open", "read-only", "read-write",
    "required", "root", "scope", "single-button", "start", "target", "target-current", "user-invalid",
    "user-valid", "valid", "vertical", "visited", "window-inactive", "xr-overlay", "-webkit-any-link",
    "-webkit-autofill", "-webkit-drag", "-webkit-full-page-media", "-webkit-full-screen",
    "-webkit-full-screen-ancestor", "before", "after", "first-line", "first-letter"};
// The pseudo-elements that may be written with one colon.
constexpr std::array<std::string_view, 4> kLegacyPseudoElements = {"before", "after", "first-line", "first-letter"};
constexpr std::array<std::string_view, 21> kPlainPseudoElements = {
    "after", "backdrop", "before", "checkmark", "column", "cue", "details-content", "file-selector-button",
    "first-letter", "first-line", "grammar-error", "marker", "picker-icon", "placeholder", "scroll-marker",
    "scroll-marker-group", "search-text", "selection", "spelling-error", "target-text", "view-transition"};

// A reader over one selector text.
class SelectorReader {
 public:
  explicit SelectorReader(std::string_view text) : s_(text) {}

  // A whole selector list: `forgiving` drops items that do not parse (and
  // allows none), `relative` lets each item start with a combinator.
  bool list(bool forgiving, bool relative, bool allow_pseudo_elements, int depth) {
    if (depth > kMaxValidityDepth) return false;
    bool any = false;
    for (;;) {
      const size_t start = pos_;
      skip_ws();
      bool ok = complex(relative, allow_pseudo_elements, depth);
      skip_ws();
      ok = ok && (at_end() || peek() == ',' || peek() == ')');
      if (!ok) {
        if (!forgiving) return false;
        pos_ = start;
        skip_item();
      } else {
        any = true;
      }
      if (at_end() || peek() == ')') return any || forgiving;
      ++pos_;  // the comma
    }
  }

  bool at_end() const { return pos_ >= s_.size(); }

 private:
  char peek(size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
  bool has(size_t ahead) const { return pos_ + ahead < s_.size(); }

  bool skip_ws() {
    const size_t start = pos_;
    for (;;) {
      if (!at_end() && is_ws(peek())) {
        ++pos_;
      } else if (peek() == '/' && peek(1) == '*') {
        const size_t close = s_.find("*/", pos_ + 2);
        pos_ = close == std::string_view::npos ? s_.size() : close + 2;
      } else {
        break;
      }
    }
    return pos_ != start;
  }

  // Past the rest of a list item: to the next comma or closing parenthesis
  // outside blocks and strings.
  void skip_item() {
    int blocks = 0;
    while (!at_end()) {
      const char c = peek();
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      if (c == '"' || c == '\'') {
        (void)string_token();
        continue;
      }
      if (c == '(' || c == '[') ++blocks;
      if (c == ')' || c == ']') {
        if (blocks == 0) return;
        --blocks;
      }
      if (c == ',' && blocks == 0) return;
      ++pos_;
    }
  }

  // An escape: a backslash and the code point or hex digits after it; one
  // at the very end stands for U+FFFD. A backslash before a newline is none.
  bool escape_at(size_t at) const {
    if (at >= s_.size() || s_[at] != '\\') return false;
    return at + 1 >= s_.size() || s_[at + 1] != '\n';
  }
  void skip_escape() {
    ++pos_;
    if (at_end()) return;
    if (std::isxdigit(static_cast<unsigned char>(peek()))) {
      for (int i = 0; i < 6 && !at_end() && std::isxdigit(static_cast<unsigned char>(peek())); ++i) ++pos_;
      if (!at_end() && is_ws(peek())) ++pos_;
      return;
    }
    ++pos_;
  }

  bool ident_starts_at(size_t at) const {
    const char c = at < s_.size() ? s_[at] : '\0';
    if (c == '-') {
      const char d = at + 1 < s_.size() ? s_[at + 1] : '\0';
      return is_name_start(d) || d == '-' || escape_at(at + 1);
    }
    return is_name_start(c) || escape_at(at);
  }

  // An identifier's text (lower-cased when it has no escapes), or false.
  bool ident(std::string_view* out = nullptr) {
    if (!ident_starts_at(pos_)) return false;
    const size_t start = pos_;
    while (!at_end()) {
      if (is_name_char(peek())) {
        ++pos_;
      } else if (escape_at(pos_)) {
        skip_escape();
      } else {
        break;
      }
    }
    if (out) *out = s_.substr(start, pos_ - start);
    return true;
  }

  // A quoted string; the end of the text closes it, a raw newline spoils it.
  bool string_token() {
    const char quote = peek();
    ++pos_;
    while (!at_end()) {
      const char c = peek();
      if (c == quote) {
        ++pos_;
        return true;
      }
      if (c == '\n') return false;
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      ++pos_;
    }
    return true;
  }

  // The ")" of a function, or the text's end.
  bool close_paren() {
    skip_ws();
    if (at_end()) return true;
    if (peek() != ')') return false;
    ++pos_;
    return true;
  }

  bool complex(bool relative, bool allow_pseudo_elements, int depth) {
    if (relative && (peek() == '>' || peek() == '+' || peek() == '~')) {
      ++pos_;
      skip_ws();
    }
    bool pseudo_element = false;
    if (!compound(allow_pseudo_elements, depth, pseudo_element)) return false;
    for (;;) {
      const bool spaced = skip_ws();
      if (at_end() || peek() == ',' || peek() == ')') return true;
      if (peek() == '>' || peek() == '+' || peek() == '~') {
        ++pos_;
        skip_ws();
      } else if (!spaced) {
        return false;
      }
      // Nothing follows a pseudo-element across a combinator.
      if (pseudo_element) return false;
      if (!compound(allow_pseudo_elements, depth, pseudo_element)) return false;
    }
  }

  // A type selector with its optional namespace prefix; no prefix is
  // declared for a query, so only "*|" and "|" are known.
  bool type_selector(bool& read) {
    const size_t start = pos_;
    bool prefix_known = true;
    if (peek() == '*') {
      ++pos_;
    } else if (peek() != '|') {
      std::string_view name;
      if (!ident(&name)) return true;
      prefix_known = false;
    }
    read = true;
    if (peek() == '|' && peek(1) != '=' && peek(1) != '|') {
      if (!prefix_known && pos_ != start) return false;
      ++pos_;
      if (peek() == '*') {
        ++pos_;
        return true;
      }
      return ident();
    }
    return pos_ != start;
  }

  bool compound(bool allow_pseudo_elements, int depth, bool& pseudo_element) {
    bool read = false;
    if (!type_selector(read)) return false;
    // What may follow the compound's last pseudo-element: nothing, user
    // action pseudo-classes (a -webkit- scrollbar part, ::part(),
    // ::selection), or a further pseudo-element (::part(), ::slotted()).
    bool classes_after = false, elements_after = false;
    for (;;) {
      const char c = peek();
      if (c == '&') {
        if (pseudo_element) return false;
        ++pos_;
      } else if (c == '#') {
        if (pseudo_element) return false;
        ++pos_;
        if (!ident()) return false;
      } else if (c == '.') {
        if (pseudo_element) return false;
        ++pos_;
        if (!ident()) return false;
      } else if (c == '[') {
        if (pseudo_element || !attribute()) return false;
      } else if (c == ':' && peek(1) == ':') {
        if (!allow_pseudo_elements || (pseudo_element && !elements_after)) return false;
        pos_ += 2;
        std::string_view name;
        if (!pseudo_element_name(depth, name)) return false;
        pseudo_element = true;
        classes_after = name.starts_with("-webkit-") || name == "selection" || name == "part";
        elements_after = name == "part" || name == "slotted";
      } else if (c == ':') {
        ++pos_;
        bool legacy_element = false;
        if (pseudo_element && !classes_after) {
          return false;
        }
        if (!pseudo_class(depth, legacy_element)) return false;
        if (legacy_element) {
          if (!allow_pseudo_elements || pseudo_element) return false;
          pseudo_element = true;
          classes_after = elements_after = false;
        }
      } else {
        break;
      }
      read = true;
    }
    return read;
  }

  bool attribute() {
    ++pos_;  // [
    skip_ws();
    bool read = false;
    if (!type_selector(read) || !read) return false;
    // A "*" alone names no attribute.
    if (s_[pos_ - 1] == '*') return false;
    skip_ws();
    if (at_end()) return true;
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    if (peek() == '=') {
      ++pos_;
    } else if ((peek() == '~' || peek() == '|' || peek() == '^' || peek() == '$' || peek() == '*') && peek(1) == '=') {
      pos_ += 2;
    } else {
      return false;
    }
    skip_ws();
    if (peek() == '"' || peek() == '\'') {
      if (!string_token()) return false;
    } else if (!ident()) {
      return false;
    }
    skip_ws();
    std::string_view flag;
    if (ident(&flag)) {
      if (!lower_equals(flag, "i")) return false;
      skip_ws();
    }
    if (at_end()) return true;
    if (peek() != ']') return false;
    ++pos_;
    return true;
  }

  // An+B (CSS Syntax 3 §6), then " of S" where `of_list` allows it.
  bool nth_argument(bool of_list, int depth) {
    skip_ws();
    std::string_view word;
    const size_t start = pos_;
    if (ident(&word) && (lower_equals(word, "odd") || lower_equals(word, "even"))) {
    } else {
      pos_ = start;
      if (peek() == '+' || peek() == '-') {
        // "-n" is an identifier; "+n" a delimiter and one; a sign before a
        // space is neither.
        ++pos_;
      }
      const size_t digits = pos_;
      while (is_digit(peek())) ++pos_;
      const bool has_digits = pos_ != digits;
      if (lower(peek()) == 'n') {
        ++pos_;
        // "n-1" is written as one identifier, "n - 1" with spaces.
        if (is_name_char(peek()) && peek() != '-') return false;
        skip_ws();
        if (peek() == '+' || peek() == '-') {
          ++pos_;
          skip_ws();
          const size_t b = pos_;
          while (is_digit(peek())) ++pos_;
          if (pos_ == b) return false;
        } else if (is_digit(peek())) {
          return false;
        }
      } else if (!has_digits || is_name_char(peek()) || peek() == '.') {
        return false;
      }
    }
    skip_ws();
    if (at_end() || peek() == ')') return close_paren();
    std::string_view of;
    if (!of_list || !ident(&of) || !lower_equals(of, "of") || !skip_ws()) return false;
    return list(false, false, false, depth + 1) && close_paren();
  }

  // One identifier as the whole argument (:dir(), :state(), ::highlight()),
  // or "*" too where `star` allows it.
  bool ident_argument(bool star) {
    skip_ws();
    if (star && peek() == '*') {
      ++pos_;
    } else if (!ident()) {
      return false;
    }
    return close_paren();
  }

  bool ident_list_argument() {
    for (;;) {
      skip_ws();
      if (!ident()) return false;
      skip_ws();
      if (peek() != ',') return close_paren();
      ++pos_;
    }
  }

  // A compound list (:host(), ::slotted(), :-webkit-any()).
  bool compound_argument(bool list_of, int depth) {
    for (;;) {
      skip_ws();
      bool element = false;
      if (depth + 1 > kMaxValidityDepth || !compound(false, depth + 1, element)) return false;
      skip_ws();
      if (!list_of || peek() != ',') return close_paren();
      ++pos_;
    }
  }

  bool pseudo_class(int depth, bool& legacy_element) {
    std::string_view raw;
    if (!ident(&raw)) return false;
    std::string name(raw);
    for (char& ch : name) ch = lower(ch);
    if (peek() != '(') {
      legacy_element = one_of(name, kLegacyPseudoElements);
      return one_of(name, kPlainPseudoClasses);
    }
    ++pos_;
    if (name == "not") return list(false, false, false, depth + 1) && close_paren();
    if (name == "is" || name == "where") return list(true, false, true, depth + 1) && close_paren();
    if (name == "has") return list(false, true, false, depth + 1) && close_paren();
    if (name == "nth-child" || name == "nth-last-child") return nth_argument(true, depth);
    if (name == "nth-of-type" || name == "nth-last-of-type") return nth_argument(false, depth);
    if (name == "host" || name == "host-context") return compound_argument(false, depth);
    if (name == "-webkit-any") return compound_argument(true, depth);
    if (name == "lang" || name == "dir" || name == "state") return ident_argument(false);
    if (name == "active-view-transition-type") return ident_list_argument();
    return false;
  }

  bool pseudo_element_name(int depth, std::string_view& name_out) {
    std::string_view raw;
    if (!ident(&raw)) return false;
    std::string name(raw);
    for (char& ch : name) ch = lower(ch);
    static constexpr std::string_view kKept[] = {"part", "slotted", "selection"};
    name_out = "";
    for (std::string_view k : kKept)
      if (name == k) name_out = k;
    if (name.starts_with("-webkit-")) name_out = "-webkit-";
    // Any -webkit- part name is a pseudo-element, but those of pseudo-classes.
    if (peek() != '(')
      return one_of(name, kPlainPseudoElements) || (name.starts_with("-webkit-") && !one_of(name, kPlainPseudoClasses));
    ++pos_;
    if (name == "part") return ident_list_argument();
    if (name == "slotted") return compound_argument(false, depth);
    if (name == "cue") return list(false, false, false, depth + 1) && close_paren();
    if (name == "highlight" || name == "picker") return ident_argument(false);
    if (name == "view-transition-group" || name == "view-transition-old" || name == "view-transition-new" ||
        name == "view-transition-image-pair" || name == "scroll-button")
      return ident_argument(true);
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

bool is_valid_selector_list(std::string_view text) {
  SelectorReader reader(text);
  return reader.list(false, false, true, 0) && reader.at_end();
}

}  // namespace css
