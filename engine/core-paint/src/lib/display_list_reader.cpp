// Reads the text form of display items back (the form written by
// display_list_writer.cpp, with any white space between tokens).
#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "lib/item_fields.h"
#include "paint/display_list_text.h"

namespace paint {

namespace {

using namespace text_form;

// Letters, digits and underscore make up a word. The float reader also uses this test to keep
// `inf` from matching the front of a longer word such as `info`.
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Linear search whose result doubles as an enum value or variant index, so the order of the name
// tables matters. An unknown or empty word gives -1, which callers turn into an error.
template <size_t N>
int find_name(const char* const (&names)[N], std::string_view word) {
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

// Makes the alternative with the given index, value-initialised.
template <size_t... I>
void emplace_alternative(DisplayItem& item, size_t index, std::index_sequence<I...>) {
  ((index == I ? (void)item.emplace<I>() : (void)0), ...);
}

// Matches the item types that hold child items. Reading these recurses, so they are the ones
// counted against the depth limit.
template <class T>
concept Wrapper = requires(T x) { x.list; };
template <class T>
concept HoldsPixels = requires(T x) { x.rgba; };

// Recursive descent over a single cursor, pos_, with one `value` overload per type. The first
// failure clears ok_ and is never undone; from then on punct and the guarded overloads return
// false without reading. That lets code such as record_body run on to its end and report the
// failure from its last step.
class TextFormReader {
 public:
  explicit TextFormReader(std::string_view text) : s_(text) {}

  base::Result<DisplayList> read_all() {
    DisplayList items;
    for (;;) {
      skip_space();
      // The end of the text is accepted only here, between items, so blank text gives an empty
      // list and a cut-off item is an error.
      if (pos_ == s_.size()) break;
      DisplayItem item;
      if (!value(item)) return base::fail(error_);
      items.push_back(std::move(item));
    }
    return items;
  }

  // Visitor for `fields`: "name: value" with ", " before every field but the first.
  template <class T>
  void operator()(const char* name, T& field) {
    // The calls made by `fields` cannot be stopped halfway, so after a failure the remaining ones
    // have to do nothing.
    if (!ok_) return;
    if (!first_field_ && !punct(',')) return;
    first_field_ = false;
    skip_space();
    // Names must come in exactly the order `fields` gives them; a field that is missing, renamed
    // or moved is an error.
    if (word() != name) return fail(std::string("expected field ") + name), void();
    if (!punct(':')) return;
    // The result can be dropped because a failure stays in ok_, which the closing brace check in
    // record_body sees.
    value(field);
  }

 private:
  bool fail(std::string message) {
    // The first message wins. When a nested value fails, the enclosing records fail too, and their
    // messages must not replace the one with the real cause and line.
    if (ok_) error_ = "line " + std::to_string(line_) + ": " + message;
    ok_ = false;
    return false;
  }

  void skip_space() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        // Lines are counted as the cursor passes each newline. The string reader does the same for
        // newlines inside quotes, so error messages keep the right number.
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
        break;
      }
      ++pos_;
    }
  }

  // Skips white space but leaves the character itself unread, so callers can choose a branch by
  // it.
  bool peek(char c) {
    skip_space();
    return pos_ < s_.size() && s_[pos_] == c;
  }

  bool punct(char c) {
    if (!ok_) return false;
    if (!peek(c)) return fail(std::string("expected '") + c + "'");
    ++pos_;
    return true;
  }

  std::string_view word() {
    skip_space();
    size_t start = pos_;
    while (pos_ < s_.size() && is_word_char(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // The characters of a number token: sign, digits, point, exponent.
  std::string_view number_token() {
    skip_space();
    size_t start = pos_;
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      // A sign inside the token counts only right after the exponent letter, as in 1e-5. Looking
      // one character back stays in range, because a sign at the start of the token has already
      // been consumed.
      bool sign_after_exponent = (c == '-' || c == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E');
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || sign_after_exponent) {
        ++pos_;
      } else {
        break;
      }
    }
    return s_.substr(start, pos_ - start);
  }

  bool value(float& out) {
    if (!ok_) return false;
    skip_space();
    // The words are tried before number_token, which would take nothing of `inf` and only the
    // minus of `-inf`.
    for (auto [text, v] : {std::pair{std::string_view("inf"), std::numeric_limits<float>::infinity()},
                           std::pair{std::string_view("-inf"), -std::numeric_limits<float>::infinity()},
                           std::pair{std::string_view("NaN"), std::numeric_limits<float>::quiet_NaN()}}) {
      if (s_.substr(pos_, text.size()) == text &&
          (pos_ + text.size() == s_.size() || !is_word_char(s_[pos_ + text.size()]))) {
        pos_ += text.size();
        out = v;
        return true;
      }
    }
    std::string_view tok = number_token();
    std::string_view digits = tok;
    // from_chars accepts a leading minus but not a leading plus, so the plus is dropped first.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits[0] == '-' && digits.size() == 1)) return fail("expected a number");
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return fail("number out of range");
    // from_chars stops at the first character it cannot use. For 1.2.3 it reads 1.2 and leaves
    // r.ptr short of the end, which is rejected here.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return fail("expected a number");
    return true;
  }

  // Takes a whole number token first so that the message fits the mistake: 2.5 gives "expected an
  // integer", while -3 gives "number out of range".
  bool unsigned_value(uint64_t& out, uint64_t max) {
    if (!ok_) return false;
    std::string_view tok = number_token();
    const bool negative = !tok.empty() && tok[0] == '-';
    std::string_view digits = negative ? tok.substr(1) : tok;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return fail("expected an integer");
    if (negative) return fail("number out of range");
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    // Parsing in 64 bits and comparing afterwards keeps narrow types from wrapping: 300 for a
    // uint8_t is above 255 and fails instead of becoming 44.
    if (r.ec == std::errc::result_out_of_range || out > max) return fail("number out of range");
    return true;
  }

  template <class T>
    requires std::same_as<T, uint8_t> || std::same_as<T, uint16_t> || std::same_as<T, uint32_t>
  bool value(T& out) {
    uint64_t v = 0;
    if (!unsigned_value(v, std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(v);
    return true;
  }

  bool value(bool& out) {
    if (!ok_) return false;
    std::string_view w = word();
    if (w == "true") out = true;
    else if (w == "false") out = false;
    else return fail("expected true or false");
    return true;
  }

  bool value(std::string& out) {
    // punct may skip white space before the opening quote; after it characters are taken one by
    // one, so spaces inside the string are kept.
    if (!punct('"')) return false;
    out.clear();
    for (;;) {
      if (pos_ >= s_.size()) return fail("unterminated string");
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '\n') ++line_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return fail("unterminated string");
      char e = s_[pos_++];
      if (e == '"' || e == '\\') out += e;
      else if (e == 'n') out += '\n';
      else if (e == 't') out += '\t';
      else if (e == 'u') {
        if (pos_ >= s_.size() || s_[pos_] != '{') return fail("bad escape in string");
        size_t close = s_.find('}', pos_);
        if (close == std::string_view::npos || close - pos_ - 1 == 0 || close - pos_ - 1 > 6)
          return fail("bad escape in string");
        uint32_t cp = 0;
        auto r = std::from_chars(s_.data() + pos_ + 1, s_.data() + close, cp, 16);
        if (r.ec != std::errc() || r.ptr != s_.data() + close) return fail("bad escape in string");
        // Surrogates and values above 0x10FFFF have no UTF-8 encoding, so they are refused before
        // utf8_append.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("code point out of range");
        base::utf8_append(out, cp);
        pos_ = close + 1;
      } else {
        return fail("bad escape in string");
      }
    }
  }

  bool value(PixelBuffer& out) {
    if (!ok_) return false;
    // Only the bracketed list of bytes can be read back. The early check gives a clearer message
    // than a missing bracket would.
    if (!peek('[')) return fail("pixel buffer shown only as a digest; its bytes are needed");
    std::vector<uint8_t> bytes;
    if (!sequence(bytes)) return false;
    out = PixelBuffer(std::move(bytes));
    return true;
  }

  bool value(Rect& r) { return record("Rect", r); }
  bool value(Color& c) { return record("Color", c); }
  bool value(Radii& r) { return record("Radii", r); }
  bool value(Point& p) { return pair(p.x, p.y); }
  bool value(GradientStop& s) { return pair(s.position, s.color); }
  bool value(Knockout& k) { return pair(k.rect, k.radius); }

  bool value(Gradient& g) {
    int kind = find_name(kGradientNames, word());
    if (kind < 0) return fail("expected a gradient");
    // The kind has to be set before the body is read, because `fields` looks at it to decide which
    // fields to expect.
    g.kind = static_cast<GradientKind>(kind);
    return record_body(g);
  }

  bool value(MaskGradient& m) {
    int kind = find_name(kMaskNames, word());
    if (kind < 0) return fail("expected a mask gradient");
    m.kind = static_cast<MaskKind>(kind);
    return record_body(m);
  }

  bool value(BlendMode& mode) {
    int index = find_name(kBlendNames, word());
    if (index < 0) return fail("unknown blend mode");
    mode = static_cast<BlendMode>(index);
    return true;
  }

  bool value(FilterOp& op) {
    int index = find_name(kFilterNames, word());
    if (index < 0) return fail("unknown filter");
    // Starts from a default FilterOp, since the text carries either the shadow members or the
    // amount, never both.
    op = FilterOp{};
    op.kind = static_cast<FilterKind>(index);
    if (!punct('(')) return false;
    if (op.kind == FilterKind::DropShadow) {
      // The chain stops at the first failure. Its result is not needed, as the closing punct below
      // returns false once ok_ is cleared.
      value(op.dx) && punct(',') && value(op.dy) && punct(',') && value(op.blur) && punct(',') &&
          value(op.color);
    } else {
      value(op.amount);
    }
    return punct(')');
  }

  bool value(FontFamily& f) {
    std::string_view w = word();
    if (w == "Sans") f = FontFamily::sans_serif();
    else if (w == "Serif") f = FontFamily::serif();
    else if (w == "Mono") f = FontFamily::mono();
    else if (w == "Custom") {
      uint16_t id = 0;
      if (!punct('(') || !value(id) || !punct(')')) return false;
      f = FontFamily::custom(id);
    } else {
      return fail("unknown font family");
    }
    return true;
  }

  bool value(DisplayItem& item) {
    if (!ok_) return false;
    std::string_view name = word();
    int index = find_name(kItemNames, name);
    if (index < 0) return fail(name.empty() ? "expected an item" : "unknown name " + std::string(name));
    // The alternative must be in place before the visit, which then fills its fields through the
    // matching `fields` overload.
    emplace_alternative(item, index, std::make_index_sequence<std::variant_size_v<DisplayItemVariant>>());
    return std::visit(
        [this](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (Wrapper<T>) {
            // Each nested list adds several calls to the stack, so the depth is bounded before
            // going down. The count falls again on the way out, so siblings do not add up.
            if (depth_ == kMaxDisplayListDepth) return fail("display list nested too deeply");
            ++depth_;
          }
          bool read = record_body(v);
          if constexpr (Wrapper<T>) --depth_;
          if constexpr (HoldsPixels<T>) {
            // Four bytes per pixel: a 2 x 3 image needs 24. The product is taken in 128 bits
            // because two large 32-bit sizes times 4 can pass 64 bits and wrap round to a small
            // length.
            if (read && static_cast<unsigned __int128>(v.width) * v.height * 4 != v.rgba.size())
              return fail("pixel buffer length is not width x height x 4");
          }
          return read;
        },
        item.variant());
  }

  template <class T>
  bool value(std::optional<T>& out) {
    if (!ok_) return false;
    std::string_view w = word();
    if (w == "None") {
      out.reset();
      return true;
    }
    if (w != "Some") return fail("expected None or Some");
    if (!punct('(')) return false;
    // Read into a local first, so `out` is changed only after the closing parenthesis has been
    // found.
    T v{};
    if (!value(v) || !punct(')')) return false;
    out = std::move(v);
    return true;
  }

  template <class T>
  bool value(std::vector<T>& out) {
    return sequence(out);
  }

  // The length is fixed by the type: one element too few fails at a comma, one too many at the
  // closing bracket.
  template <class T, size_t N>
  bool value(std::array<T, N>& out) {
    if (!punct('[')) return false;
    for (size_t i = 0; i < N; ++i) {
      if (i && !punct(',')) return false;
      if (!value(out[i])) return false;
    }
    return punct(']');
  }

  template <class T>
  bool sequence(std::vector<T>& out) {
    if (!punct('[')) return false;
    out.clear();
    if (peek(']')) return ++pos_, true;
    for (;;) {
      // The element is added first and read in place, so a failure leaves a half-read one behind;
      // read_all then returns the error and drops the list.
      out.emplace_back();
      if (!value(out.back())) return false;
      if (peek(']')) return ++pos_, true;
      // After a comma another element is required, so a trailing comma as in [1, ] is an error.
      if (!punct(',')) return false;
    }
  }

  template <class A, class B>
  bool pair(A& a, B& b) {
    return punct('(') && value(a) && punct(',') && value(b) && punct(')');
  }

  template <class T>
  bool record(const char* name, T& x) {
    if (!ok_) return false;
    if (word() != name) return fail(std::string("expected ") + name);
    return record_body(x);
  }

  template <class T>
  bool record_body(T& x) {
    if (!punct('{')) return false;
    first_field_ = true;
    fields(*this, x);
    // A nested record has used the flag for its own fields. Clearing it makes the enclosing record
    // expect a comma before its next field.
    first_field_ = false;
    return punct('}');
  }

  // A view, not a copy: the text has to stay alive while the reader is used.
  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
  bool ok_ = true;
  bool first_field_ = false;
  std::string error_;
};

}  // namespace

base::Result<DisplayList> parse_display_list(std::string_view text) { return TextFormReader(text).read_all(); }

}  // namespace paint
