// The methods of string values (ECMA-262 §22.1.3), handed out as natives by
// the member read. Positions count the Unicode scalar values of the stored
// UTF-8 text, the engine's unit for string lengths and indexes.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/unicode.h"
#include "base/utf8.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "builtins/regex_methods.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/iteration.h"
#include "method_table.h"

namespace js {

namespace {

// A string method's receiver as stored. The methods count positions in
// Unicode scalar values of the text read as UTF-8, each ill-formed sequence
// one U+FFFD: ill-formed text is worked on in its replaced form, which has
// the same scalars, so every position below is a byte offset of well-formed
// UTF-8 and no call widens the text.
class ReceiverText {
 public:
  // Borrows the stored text when it is a well-formed string, so the common case copies nothing.
  // The borrowed pointer holds no reference of its own: the value behind `self` has to outlive
  // this object.
  explicit ReceiverText(const Value& self) {
    if (self.is_str() && self.str_data()->well_formed()) {
      data_ = self.str_data();
      return;
    }
    own_text(self.to_string());
  }
  // Text converted from another receiver: held here, since nothing else
  // keeps it.
  explicit ReceiverText(std::string text) { own_text(std::move(text)); }
  std::string_view bytes() const { return data_->text; }
  // The length in scalar values, not bytes: "é" has length 1 and two bytes. Equal length and byte
  // size therefore mean pure ASCII, a test several methods below use as a shortcut.
  size_t length() const { return data_->chars; }
  // The byte offset of scalar `index` (<= length()).
  size_t byte_at(size_t index) const {
    if (data_->ascii) return index;
    // `index` may equal the length, as the end of a range does. That case maps to the byte size,
    // and `byte_of_scalar` is asked only about scalars that exist.
    return index < data_->chars ? data_->byte_of_scalar(index) : data_->text.size();
  }
  // The scalar position of byte offset `at`, counted on from `from`, the
  // byte offset of scalar `from_index`.
  size_t index_at(size_t at, size_t from, size_t from_index) const {
    if (data_->ascii) return at;
    size_t n = from_index;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one for each
    // scalar. In "héllo" the first "l" is at byte 3; from 0 the bytes of "h" and the lead byte of
    // "é" count, giving position 2.
    for (size_t i = from; i < at; ++i) n += (static_cast<unsigned char>(data_->text[i]) & 0xC0) != 0x80;
    return n;
  }
  // The bytes of scalars [a, b).
  std::string_view scalars(size_t a, size_t b) const {
    // Needs a <= b <= length(). With a > b the unsigned subtraction would wrap and the view would
    // run to the end of the text, so callers order or clamp the pair first.
    size_t from = byte_at(a);
    return bytes().substr(from, byte_at(b) - from);
  }

 private:
  void own_text(std::string text) {
    // Validity is tested before the move, and just one branch runs, so `text` is either moved
    // whole or read for its replaced copy.
    own_ = make_rc<StrData>(base::utf8_valid(text) ? std::move(text) : base::utf8_lossy(text));
    data_ = own_.get();
  }

  // Points either at the receiver's own data or at what `own_` holds. The owned data is on the
  // heap, so the pointer stays good when this object is moved along with its `own_`.
  const StrData* data_ = nullptr;
  Rc<StrData> own_;
};

// ToIntegerOrInfinity (ECMA-262 §7.1.5): NaN as 0, truncated.
std::optional<Completion> integer_of_arg(const Value& v, double& out) {
  if (auto thrown = number_of_arg(v, out)) return thrown;
  // Adding 0.0 turns a negative zero into plain zero: -0.5 truncates to -0.0 and comes out as 0.
  // Infinities pass through, so callers must clamp or reject them before casting to an integer
  // type.
  out = out != out ? 0 : std::trunc(out) + 0.0;
  return std::nullopt;
}

// ToUint32 (ECMA-262 §7.1.7).
uint32_t uint32_of(double d) {
  // NaN and both infinities become 0, which also keeps them out of `fmod`.
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 4294967296.0);
  // `fmod` keeps the sign of its first operand, so a negative remainder is lifted into range: -1
  // becomes 4294967295, which as a split limit is the same as giving none.
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

// `d` (an integer or an infinity) clamped into [0, len].
size_t clamp_to(double d, size_t len) {
  // Written as a negated comparison so that NaN lands on 0 together with zero and the negatives.
  // The upper bound is compared as a double before the cast, because casting an infinity or a huge
  // value to size_t is undefined.
  if (!(d > 0)) return 0;
  return d >= static_cast<double>(len) ? len : static_cast<size_t>(d);
}
// A relative position (slice, at, substr): negative counts from the end.
size_t relative_to(double d, size_t len) {
  // For length 5, -2 gives 3, while -9 gives -4 and is clamped to 0. Negative infinity stays
  // infinite after the addition and clamps to 0 too.
  return d < 0 ? clamp_to(static_cast<double>(len) + d, len) : clamp_to(d, len);
}

// The receiver of a string method (RequireObjectCoercible, then ToString).
struct StringReceiver {
  // Exactly one of the two members is set by `string_receiver`; `text` may be read only once
  // `thrown` is known to be empty.
  std::optional<ReceiverText> text;
  std::optional<Completion> thrown;
};
// A string receiver goes straight to ReceiverText and may be borrowed. Any other value is
// converted by `receiver_text`, which is given the method's name and can throw, and the resulting
// text is then owned by the ReceiverText.
StringReceiver string_receiver(const Value& self, std::string_view method) {
  StringReceiver r;
  if (self.is_str()) {
    r.text.emplace(self);
    return r;
  }
  std::string text;
  if (auto t = receiver_text(self, method, text)) r.thrown = std::move(*t);
  else r.text.emplace(std::move(text));
  return r;
}

// Declares `s` for the rest of the method and returns from the method when the conversion throws.
// It comes before the argument macros so that an error from the receiver wins over one from an
// argument.
#define STRING_RECEIVER(name)                                  \
  StringReceiver receiver_ = string_receiver(self, name);      \
  if (receiver_.thrown) return std::move(*receiver_.thrown);   \
  const ReceiverText& s = *receiver_.text
// Expands to two statements and may return from the enclosing method, so it cannot be the unbraced
// body of an `if`. Conversions can throw, so the order in which a method uses these macros decides
// which error a script sees.
#define TEXT_ARG(var, index) \
  std::string var;           \
  if (auto thrown_ = text_of_arg(arg_at(args, argc, index), var)) return std::move(*thrown_)
#define INTEGER_ARG(var, index) \
  double var = 0;               \
  if (auto thrown_ = integer_of_arg(arg_at(args, argc, index), var)) return std::move(*thrown_)

// The longest text repeat and padding build (bytes): larger results throw
// before anything is allocated.
constexpr double kMaxBuiltStringBytes = static_cast<double>(size_t{1} << 28) - 1;

Completion invalid_string_length() { return throw_error("RangeError: Invalid string length"); }

// ECMA-262 §22.1.3.8, §22.1.3.24, §22.1.3.7: a regular expression as the
// search text is refused.
std::optional<Completion> refuse_regex(const Value& v, std::string_view method) {
  // The heap kind is the whole answer when there is no current Vm. With one, `is_regexp` decides
  // instead, so an object with a truthy @@match is refused as well, and an error thrown while
  // reading that property is passed on.
  bool regexp = v.is_heap_kind(HeapKind::Regex);
  if (Vm* vm = current_vm())
    if (auto thrown = is_regexp(*vm, v, regexp)) return thrown;
  if (regexp)
    return throw_error("TypeError: First argument to String.prototype." + std::string(method) +
                       " must not be a regular expression");
  return std::nullopt;
}

// The first occurrence of `needle` at or after scalar `from`, as a scalar position.
std::optional<size_t> find_from(const ReceiverText& s, std::string_view needle, size_t from) {
  // The search runs on bytes and the hit is turned back into a scalar position, counting on from
  // `from` rather than from the start of the text. A well-formed needle can match only at a
  // character boundary, since lead and continuation bytes never look alike.
  const size_t start = s.byte_at(from);
  const size_t at = s.bytes().find(needle, start);
  if (at == std::string_view::npos) return std::nullopt;
  return s.index_at(at, start, from);
}

Completion str_index_of(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("indexOf");
  TEXT_ARG(needle, 0);
  INTEGER_ARG(pos, 1);
  // The start is clamped, not rejected. An empty needle is found right at the clamped start, so
  // "abc".indexOf("", 10) is 3.
  std::optional<size_t> at = find_from(s, needle, clamp_to(pos, s.length()));
  return Completion::normal(Value::number(at ? static_cast<double>(*at) : -1.0));
}
// ECMA-262 §22.1.3.11: the last start at or before the position where the
// search text occurs (occurrences may overlap: "aaa" has "aa" at 1).
Completion str_last_index_of(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("lastIndexOf");
  TEXT_ARG(needle, 0);
  double pos = 0;
  if (auto thrown = number_of_arg(arg_at(args, argc, 1), pos)) return std::move(*thrown);
  // NaN, which a missing position converts to, means search from the end. That is why this method
  // calls `number_of_arg` itself: `integer_of_arg` would have turned NaN into 0.
  const size_t limit = pos != pos ? s.length() : clamp_to(std::trunc(pos), s.length());
  const size_t at = s.bytes().rfind(needle, s.byte_at(limit));
  if (at == std::string_view::npos) return Completion::normal(Value::number(-1));
  return Completion::normal(Value::number(static_cast<double>(s.index_at(at, 0, 0))));
}
Completion str_includes(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("includes");
  // Runs before the needle is converted to text, because after that a regular expression could no
  // longer be told from a string.
  if (auto thrown = refuse_regex(arg_at(args, argc, 0), "includes")) return std::move(*thrown);
  TEXT_ARG(needle, 0);
  INTEGER_ARG(pos, 1);
  return Completion::normal(Value::boolean(find_from(s, needle, clamp_to(pos, s.length())).has_value()));
}
Completion str_starts_with(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("startsWith");
  if (auto thrown = refuse_regex(arg_at(args, argc, 0), "startsWith")) return std::move(*thrown);
  TEXT_ARG(needle, 0);
  INTEGER_ARG(pos, 1);
  // Cuts the text at the start position and compares there only, without searching further. A
  // position past the end leaves an empty rest, which just an empty needle matches.
  return Completion::normal(Value::boolean(s.bytes().substr(s.byte_at(clamp_to(pos, s.length()))).starts_with(needle)));
}
Completion str_ends_with(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("endsWith");
  if (auto thrown = refuse_regex(arg_at(args, argc, 0), "endsWith")) return std::move(*thrown);
  TEXT_ARG(needle, 0);
  double end = static_cast<double>(s.length());
  if (!arg_at(args, argc, 1).is_undefined())
    if (auto thrown = integer_of_arg(args[1], end)) return std::move(*thrown);
  // The text is cut at `end` and its tail compared: "abcde".endsWith("bc", 3) looks at "abc" and
  // is true.
  return Completion::normal(
      Value::boolean(s.bytes().substr(0, s.byte_at(clamp_to(end, s.length()))).ends_with(needle)));
}
// The end argument of slice and substring: the length when undefined.
std::optional<Completion> end_arg(const Value* args, size_t argc, size_t len, double& out) {
  // The default is stored first, so an undefined argument leaves `out` at the length. `args[1]` is
  // indexed directly only after `arg_at` has shown that it is not undefined.
  out = static_cast<double>(len);
  if (arg_at(args, argc, 1).is_undefined()) return std::nullopt;
  return integer_of_arg(args[1], out);
}
Completion str_slice(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("slice");
  INTEGER_ARG(from, 0);
  double to = 0;
  if (auto thrown = end_arg(args, argc, s.length(), to)) return std::move(*thrown);
  // On "hello", slice(-3, -1) gives 2 and 4, hence "ll". Bounds that meet or cross, as in slice(3,
  // 1), give an empty string; the a < b test also keeps the precondition of `scalars`.
  const size_t a = relative_to(from, s.length()), b = relative_to(to, s.length());
  return Completion::normal(Value::from_str(a < b ? s.scalars(a, b) : std::string_view()));
}
Completion str_substring(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("substring");
  INTEGER_ARG(from, 0);
  double to = 0;
  if (auto thrown = end_arg(args, argc, s.length(), to)) return std::move(*thrown);
  // Unlike slice, negative bounds become 0 and crossed bounds are swapped: "hello".substring(4, 1)
  // takes scalars 1 to 4, "ell".
  size_t a = clamp_to(from, s.length()), b = clamp_to(to, s.length());
  if (a > b) std::swap(a, b);
  return Completion::normal(Value::from_str(s.scalars(a, b)));
}
// ECMA-262 §B.2.2.1 String.prototype.substr.
Completion str_substr(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("substr");
  INTEGER_ARG(from, 0);
  const size_t a = relative_to(from, s.length());
  size_t b = s.length();
  if (!arg_at(args, argc, 1).is_undefined()) {
    double count = 0;
    if (auto thrown = integer_of_arg(args[1], count)) return std::move(*thrown);
    // The count is clamped to what is left after `a`, so `b` cannot pass the end, and a negative
    // count gives an empty result. "hello".substr(-3, 2) has a = 2 and b = 4, hence "ll".
    b = a + clamp_to(count, s.length() - a);
  }
  return Completion::normal(Value::from_str(s.scalars(a, b)));
}
Completion str_at(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("at");
  INTEGER_ARG(index, 0);
  // The length is added once only. An index still negative after that, such as -4 on a text of 3,
  // is out of range and answers undefined.
  if (index < 0) index += static_cast<double>(s.length());
  if (index < 0 || index >= static_cast<double>(s.length())) return Completion::normal(Value());
  const auto at = static_cast<size_t>(index);
  return Completion::normal(char_str(s.scalars(at, at + 1)));
}
Completion str_char_at(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("charAt");
  INTEGER_ARG(index, 0);
  // Here a negative index does not count from the end, and a miss answers an empty string where
  // `at` answers undefined.
  if (index < 0 || index >= static_cast<double>(s.length())) return Completion::normal(Value::from_str(""));
  const auto at = static_cast<size_t>(index);
  return Completion::normal(char_str(s.scalars(at, at + 1)));
}
// The scalar value at the index, or none past either end.
std::optional<double> scalar_at(const ReceiverText& s, double index) {
  // The range test precedes the cast, so infinite indexes end here. The callers choose the answer
  // for a miss: NaN for charCodeAt, undefined for codePointAt.
  if (index < 0 || index >= static_cast<double>(s.length())) return std::nullopt;
  size_t pos = s.byte_at(static_cast<size_t>(index));
  return static_cast<double>(base::utf8_next(s.bytes(), pos));
}
Completion str_char_code_at(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("charCodeAt");
  INTEGER_ARG(index, 0);
  return Completion::normal(Value::number(scalar_at(s, index).value_or(NAN)));
}
Completion str_code_point_at(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("codePointAt");
  INTEGER_ARG(index, 0);
  std::optional<double> cp = scalar_at(s, index);
  return Completion::normal(cp ? Value::number(*cp) : Value());
}
// Full, locale-free case maps of the Unicode database (ß to SS, the final
// sigma rule when lower-casing); ASCII text is mapped in place.
template <bool Upper>
Completion str_case_map(const Value& self, const Value*, size_t) {
  STRING_RECEIVER(Upper ? "toUpperCase" : "toLowerCase");
  // More bytes than scalars means the text has non-ASCII characters, whose mapping may change its
  // length. Otherwise the loop below shifts the letters by 32, the distance between the two ASCII
  // cases.
  if (s.length() != s.bytes().size())
    return Completion::normal(Value::from_string(Upper ? base::to_upper_full(s.bytes()) : base::to_lower_full(s.bytes())));
  std::string out(s.bytes());
  for (char& c : out) {
    if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return Completion::normal(Value::from_string(std::move(out)));
}
// toLocaleUpperCase and toLocaleLowerCase (ECMA-402 §19.1.2, §19.1.3): in
// the case rules of the locales argument.
template <bool Upper>
Completion str_locale_case_map(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER(Upper ? "toLocaleUpperCase" : "toLocaleLowerCase");
  // There is no ASCII shortcut here, since a locale can change even ASCII letters: in Turkish, "i"
  // upper-cases to "İ".
  return locale_case_map(s.bytes(), arg_at(args, argc, 0), Upper);
}

// ECMA-262 §12.2 WhiteSpace and §12.3 LineTerminator: the characters trim
// removes (U+FEFF in; U+0085 and U+200B, not space separators, out).
bool is_trimmed_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}
// The values are bits, with Both being Start and End together, so `trimmed` tests each side on its
// own.
enum class TrimSide : uint8_t { Start = 1, End = 2, Both = 3 };
// Returns a view into `text`, so the result lives no longer than the text does. The input has to
// be well-formed UTF-8 because the end is found by stepping back over continuation bytes.
// All-space text is used up by the first loop when the start is trimmed, and the second then has
// nothing to do.
std::string_view trimmed(std::string_view text, TrimSide side) {
  size_t a = 0, b = text.size();
  if (static_cast<uint8_t>(side) & 1) {
    while (a < b) {
      // Decodes through a copy of the position, so `a` moves only once the character is known to
      // be a space.
      size_t next = a;
      if (!is_trimmed_space(base::utf8_next(text, next))) break;
      a = next;
    }
  }
  if (static_cast<uint8_t>(side) & 2) {
    while (b > a) {
      // Finds the lead byte of the last character. In "x" followed by U+00A0 (bytes 78 C2 A0) it
      // steps from byte 2 back to byte 1, decodes the space there and sets the end to 1.
      size_t start = b - 1;
      while (start > a && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      size_t next = start;
      if (!is_trimmed_space(base::utf8_next(text, next))) break;
      b = start;
    }
  }
  return text.substr(a, b - a);
}
template <TrimSide Side>
Completion str_trim_side(const Value& self, const Value*, size_t) {
  STRING_RECEIVER(Side == TrimSide::Both ? "trim" : Side == TrimSide::Start ? "trimStart" : "trimEnd");
  return Completion::normal(Value::from_str(trimmed(s.bytes(), Side)));
}

// ECMA-262 §22.1.3.17.1 StringPad, through string_pad.
template <bool AtStart>
Completion str_pad(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER(AtStart ? "padStart" : "padEnd");
  INTEGER_ARG(target, 0);
  std::string fill = " ";
  if (!arg_at(args, argc, 1).is_undefined())
    if (auto thrown = text_of_arg(args[1], fill)) return std::move(*thrown);
  // A target no longer than the text returns the text unchanged, as does an empty fill, which
  // could never make up the missing length.
  if (!(target > static_cast<double>(s.length())) || fill.empty()) return Completion::normal(Value::from_str(s.bytes()));
  // At most four bytes for each character of the pad.
  const double missing = target - static_cast<double>(s.length());
  // A fill with as many bytes as scalars is ASCII and adds exactly one byte per character. For any
  // other fill the estimate is an upper bound, so a result somewhat below the limit can be refused
  // too.
  const double per_char = fill.size() == base::utf8_length(fill) ? 1 : 4;
  // Computed in doubles so that a huge target cannot overflow. An infinite target is refused here,
  // which leaves a finite value for the cast to uint64_t below.
  if (missing * per_char + static_cast<double>(s.bytes().size()) > kMaxBuiltStringBytes) return invalid_string_length();
  return Completion::normal(Value::from_string(string_pad(s.bytes(), static_cast<uint64_t>(target), fill, AtStart)));
}

Completion str_repeat(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("repeat");
  INTEGER_ARG(n, 0);
  if (n < 0 || n == INFINITY) return throw_error("RangeError: Invalid count value: " + number_to_string(n));
  if (static_cast<double>(s.bytes().size()) * n > kMaxBuiltStringBytes) return invalid_string_length();
  // Empty text passes the size test for any finite count, since the product is 0. Without this
  // return, a huge count would still be cast and looped over to append nothing.
  if (s.bytes().empty()) return Completion::normal(Value::from_str(""));
  std::string out;
  out.reserve(s.bytes().size() * static_cast<size_t>(n));
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) out += s.bytes();
  return Completion::normal(Value::from_string(std::move(out)));
}
Completion str_concat(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("concat");
  std::string out(s.bytes());
  for (size_t i = 0; i < argc; ++i) {
    TEXT_ARG(piece, i);
    out += piece;
  }
  return Completion::normal(Value::from_string(std::move(out)));
}
// ECMA-262 §22.1.3.15 String.prototype.normalize, by ICU.
Completion str_normalize(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("normalize");
  std::string form = "NFC";
  if (!arg_at(args, argc, 0).is_undefined())
    if (auto thrown = text_of_arg(args[0], form)) return std::move(*thrown);
  static constexpr std::pair<std::string_view, base::NormalForm> kForms[] = {
      {"NFC", base::NormalForm::Nfc}, {"NFD", base::NormalForm::Nfd},
      {"NFKC", base::NormalForm::Nfkc}, {"NFKD", base::NormalForm::Nfkd}};
  // The name is matched exactly, so "nfc" is refused. This precedes the ASCII shortcut, so an
  // unknown form throws whatever the text is.
  const base::NormalForm* f = find_method_entry(kForms, form);
  if (!f) return throw_error("RangeError: The normalization form should be one of NFC, NFD, NFKC, NFKD.");
  // ASCII text is the same in all four normalization forms.
  if (s.length() == s.bytes().size()) return Completion::normal(Value::from_str(s.bytes()));
  return Completion::normal(Value::from_string(base::normalize(s.bytes(), *f)));
}
// String.prototype.localeCompare (ECMA-402 §19.1.1): by an Intl.Collator
// of the locales and options arguments.
Completion str_locale_compare(const Value& self, const Value* args, size_t argc) {
  STRING_RECEIVER("localeCompare");
  TEXT_ARG(other, 0);
  return locale_compare(s.bytes(), other, arg_at(args, argc, 1), arg_at(args, argc, 2));
}
// Text held as scalar values is always well formed (ECMA-262 §22.1.3.10, §22.1.3.31).
Completion str_is_well_formed(const Value& self, const Value*, size_t) {
  STRING_RECEIVER("isWellFormed");
  return Completion::normal(Value::boolean(true));
}
// The replacing is already done by ReceiverText: its bytes have U+FFFD in place of each ill-formed
// sequence, so they are returned as they are.
Completion str_to_well_formed(const Value& self, const Value*, size_t) {
  STRING_RECEIVER("toWellFormed");
  return Completion::normal(Value::from_str(s.bytes()));
}
// String.prototype[@@iterator]: the characters, one string each.
Completion str_iterator(const Value& self, const Value*, size_t) {
  STRING_RECEIVER("[Symbol.iterator]");
  // The characters are all cut before the iterator is made, so the cost in time and memory is paid
  // up front, even if a script takes just the first one.
  std::vector<Value> items;
  items.reserve(s.length());
  for (size_t i = 0; i < s.length(); ++i) items.push_back(char_str(s.scalars(i, i + 1)));
  return Completion::normal(make_list_iterator(std::move(items), ListIteratorKind::String));
}

// ECMA-262 §22.1.3.23 String.prototype.split; a regex separator goes to
// the regex split.
Completion str_split(const Value& self, const Value* args, size_t argc) {
  // Checked ahead of the delegation, which hands over `self` unconverted; STRING_RECEIVER comes
  // too late to stop a null receiver from reaching the separator's @@split.
  if (self.is_nullish()) return throw_error("TypeError: String.prototype.split called on null or undefined");
  if (auto done = delegate_to_method(arg_at(args, argc, 0), "@@split", self, arg_at(args, argc, 1), 2))
    return std::move(*done);
  STRING_RECEIVER("split");
  uint32_t limit = 0xffffffffu;
  if (!arg_at(args, argc, 1).is_undefined()) {
    double n = 0;
    if (auto thrown = number_of_arg(args[1], n)) return std::move(*thrown);
    // The limit wraps rather than clamps: -1 becomes 4294967295, while NaN becomes 0 and so gives
    // an empty array.
    limit = uint32_of(n);
  }
  std::vector<Value> out;
  // An undefined separator is not converted to the text "undefined": the whole text becomes the
  // single piece, or no piece when the limit is 0.
  if (arg_at(args, argc, 0).is_undefined()) {
    if (limit) out.push_back(Value::from_str(s.bytes()));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  TEXT_ARG(sep, 0);
  // Placed after the separator's conversion, so an error thrown by that conversion is still
  // reported when the limit is 0.
  if (limit == 0) return Completion::normal(Value::new_array({}));
  const std::string_view text = s.bytes();
  // An empty separator cuts between characters, and empty text then gives an empty array. It needs
  // its own loop, because in the search below it would match at `start` each time and never
  // advance.
  if (sep.empty()) {
    for (size_t i = 0; i < s.length() && out.size() < limit; ++i) out.push_back(char_str(s.scalars(i, i + 1)));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  size_t start = 0;
  // "a,b," split at "," pushes "a" and "b", leaving `start` at 4, the end of the text; the next
  // search fails and pushes the empty rest, giving three pieces. When the limit is reached first,
  // the rest is dropped.
  while (out.size() < limit) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(Value::from_str(text.substr(start)));
      break;
    }
    out.push_back(Value::from_str(text.substr(start, at - start)));
    start = at + sep.size();
  }
  return Completion::normal(Value::new_array(std::move(out)));
}

#undef STRING_RECEIVER
#undef TEXT_ARG
#undef INTEGER_ARG

}  // namespace

// ECMA-262 §22.1.2.4 String.raw: the template's raw pieces joined by the
// substitutions' texts; a length past the array limit is refused unread.
Completion string_raw_native(const Value&, const Value* args, size_t argc) {
  // Property reads as a script's reads (getters run and may throw).
  Vm* vm = current_vm();
  // Fills `out` and returns nothing on success, or returns the thrown completion for the caller to
  // pass on. Without a Vm, `get_index` does the reading instead.
  auto read = [&](const Value& object, const Value& key, Value& out) -> std::optional<Completion> {
    if (!vm) {
      out = get_index(object, key);
      return std::nullopt;
    }
    Completion r = read_index(*vm, object, key);
    if (r.thrown) return r;
    out = std::move(r.value);
    return std::nullopt;
  };
  const Value& cooked = arg_at(args, argc, 0);
  if (cooked.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  Value raw, length_value;
  if (auto thrown = read(cooked, Value::from_str("raw"), raw)) return std::move(*thrown);
  if (raw.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  if (auto thrown = read(raw, Value::from_str("length"), length_value)) return std::move(*thrown);
  double length = 0;
  if (auto thrown = number_of_arg(length_value, length)) return std::move(*thrown);
  // NaN and negative lengths count as 0 and give an empty string. An infinite length survives the
  // truncation and is refused by the next test, before the cast in the loop.
  length = length != length || length < 0 ? 0 : std::trunc(length);
  if (length > static_cast<double>(size_t{1} << 24)) return invalid_string_length();
  std::string out;
  for (size_t i = 0; i < static_cast<size_t>(length); ++i) {
    std::string piece;
    Value element;
    if (auto thrown = read(raw, Value::number(static_cast<double>(i)), element)) return std::move(*thrown);
    if (auto thrown = text_of_arg(element, piece)) return std::move(*thrown);
    out += piece;
    // A substitution goes between two pieces only, so none follows the last piece and surplus ones
    // are not even converted. With pieces "a", "b", "c" and one substitution 1, argc is 2: it is
    // added after "a", the test fails after "b", and the result is "a1bc".
    if (i + 1 < static_cast<size_t>(length) && i + 1 < argc) {
      if (auto thrown = text_of_arg(args[i + 1], piece)) return std::move(*thrown);
      out += piece;
    }
    // Tested on each round, since the pieces' sizes are not known in advance. The text can pass
    // the limit by at most one piece and its substitution before the error.
    if (static_cast<double>(out.size()) > kMaxBuiltStringBytes) return invalid_string_length();
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

std::string string_pad(std::string_view text, uint64_t target, std::string_view fill, bool at_start) {
  const size_t n = base::utf8_length(text);
  // Both tests protect the code below: the first keeps the unsigned subtraction from wrapping, the
  // second avoids a loop that would never lower `missing`. The size of the result is not limited
  // here; `str_pad` checks it before calling.
  if (n >= target || fill.empty()) return std::string(text);
  uint64_t missing = target - n;
  std::string pad;
  while (missing > 0) {
    size_t pos = 0;
    // Copies the fill one whole character at a time, so the last repetition can stop midway
    // without splitting a character. Padding "abc" to 8 with "xy" needs five characters and builds
    // "xyxyx".
    while (pos < fill.size() && missing > 0) {
      size_t from = pos;
      base::utf8_next(fill, pos);
      pad.append(fill.substr(from, pos - from));
      --missing;
    }
  }
  return at_start ? pad + std::string(text) : std::string(text) + pad;
}

// Looks the name up in a fixed table and answers undefined when it is not there. A method added
// above becomes reachable only through a row here.
Value string_method_native(std::string_view name) {
  struct Method {
    NativeFn fn;
    std::string_view shown;  // its "name": an alias shows the name of the method it is
    // Optional parameters are not always counted: indexOf also reads a position but lists 1, as
    // the standard gives it.
    uint8_t length;
  };
  static constexpr std::pair<std::string_view, Method> kTable[] = {
      {"indexOf", {str_index_of, "indexOf", 1}},
      {"lastIndexOf", {str_last_index_of, "lastIndexOf", 1}},
      {"includes", {str_includes, "includes", 1}},
      {"startsWith", {str_starts_with, "startsWith", 1}},
      {"endsWith", {str_ends_with, "endsWith", 1}},
      {"slice", {str_slice, "slice", 2}},
      {"substring", {str_substring, "substring", 2}},
      {"substr", {str_substr, "substr", 2}},
      {"at", {str_at, "at", 1}},
      {"charAt", {str_char_at, "charAt", 1}},
      {"charCodeAt", {str_char_code_at, "charCodeAt", 1}},
      {"codePointAt", {str_code_point_at, "codePointAt", 1}},
      {"toUpperCase", {str_case_map<true>, "toUpperCase", 0}},
      {"toLowerCase", {str_case_map<false>, "toLowerCase", 0}},
      {"toLocaleUpperCase", {str_locale_case_map<true>, "toLocaleUpperCase", 0}},
      {"toLocaleLowerCase", {str_locale_case_map<false>, "toLocaleLowerCase", 0}},
      {"trim", {str_trim_side<TrimSide::Both>, "trim", 0}},
      {"trimStart", {str_trim_side<TrimSide::Start>, "trimStart", 0}},
      {"trimLeft", {str_trim_side<TrimSide::Start>, "trimStart", 0}},
      {"trimEnd", {str_trim_side<TrimSide::End>, "trimEnd", 0}},
      {"trimRight", {str_trim_side<TrimSide::End>, "trimEnd", 0}},
      {"padStart", {str_pad<true>, "padStart", 1}},
      {"padEnd", {str_pad<false>, "padEnd", 1}},
      {"repeat", {str_repeat, "repeat", 1}},
      {"concat", {str_concat, "concat", 1}},
      {"normalize", {str_normalize, "normalize", 0}},
      {"localeCompare", {str_locale_compare, "localeCompare", 1}},
      {"isWellFormed", {str_is_well_formed, "isWellFormed", 0}},
      {"toWellFormed", {str_to_well_formed, "toWellFormed", 0}},
      {"@@iterator", {str_iterator, "[Symbol.iterator]", 0}},
      {"split", {str_split, "split", 2}}};
  if (const Method* m = find_method_entry(kTable, name)) return shared_named_native(m->fn, m->shown, m->length);
  return Value();
}

}  // namespace js
