// RegExp.$1 to $9, lastMatch ($&), lastParen ($+), leftContext ($`),
// rightContext ($') and input ($_): read-only accessors of the constructor
// over the last successful match. Each call that searches keeps its last
// match and holds its subject string; a property read converts the text.
#include "builtins/regex_legacy_statics.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "js/builtins.h"
#include "builtins/native_names.h"

namespace js {

namespace {

// Keeps one subject and match per thread and works out each legacy property from that pair at the
// time it is read. remember_last_match overwrites the pair, and the getters listed by
// regex_legacy_static_accessors cut their text from it through capture_text and text_between.
// Subject and match must come from the same search, because the positions mean nothing against
// another string.
struct LastMatch {
  Value subject;
  RegexMatch match;
};

LastMatch& last_match() {
  thread_local LastMatch last;
  return last;
}

// The match's positions count code points of the subject.
Value text_between(size_t from, size_t to) {
  if (!last_match().subject.is_str()) return Value::from_str("");
  // Positions index code points, not bytes: in "éa" a match of "a" is 1 to 2, though its UTF-8
  // byte offset is 2. The whole subject is converted on each read.
  const std::u32string s = base::utf8_to_utf32(last_match().subject.to_string());
  from = std::min(from, s.size());
  // Raising `to` to at least `from` keeps the unsigned subtraction below from wrapping. The clamp
  // lets get_right_context pass SIZE_MAX: with 5 code points and a match end of 3, `to` becomes 5
  // and two are returned.
  to = std::min(std::max(from, to), s.size());
  return Value::from_string(base::utf32_to_utf8(std::u32string_view(s).substr(from, to - from)));
}

Value capture_text(size_t group) {
  const RegexMatch& m = last_match().match;
  // Group 1 is captures[0]. Group 0 arrives from get_last_paren when the pattern has no captures.
  if (group == 0 || group > m.captures.size() || !m.captures[group - 1]) return Value::from_str("");
  return text_between(m.captures[group - 1]->first, m.captures[group - 1]->second);
}

template <size_t Group>
Completion get_capture(const Value&, const Value*, size_t) {
  return Completion::normal(capture_text(Group));
}

Completion get_last_match(const Value&, const Value*, size_t) {
  const RegexMatch& m = last_match().match;
  return Completion::normal(text_between(m.start, m.end));
}

Completion get_last_paren(const Value&, const Value*, size_t) {
  // The capture count is also the last group's number; if that group took no part, the result is
  // empty, not an earlier group's text.
  return Completion::normal(capture_text(last_match().match.captures.size()));
}

Completion get_left_context(const Value&, const Value*, size_t) {
  return Completion::normal(text_between(0, last_match().match.start));
}

Completion get_right_context(const Value&, const Value*, size_t) {
  return Completion::normal(text_between(last_match().match.end, SIZE_MAX));
}

Completion get_input(const Value&, const Value*, size_t) {
  const Value& subject = last_match().subject;
  return Completion::normal(subject.is_str() ? subject : Value::from_str(""));
}

}  // namespace

void remember_last_match(const Value& subject, const RegexMatch& match) {
  LastMatch& last = last_match();
  last.subject = subject;
  last.match = match;
}

std::vector<std::pair<std::string, Value>> regex_legacy_static_accessors() {
  const std::pair<const char*, NativeFn> getters[] = {
      {"$1", get_capture<1>},           {"$2", get_capture<2>},           {"$3", get_capture<3>},
      {"$4", get_capture<4>},           {"$5", get_capture<5>},           {"$6", get_capture<6>},
      {"$7", get_capture<7>},           {"$8", get_capture<8>},           {"$9", get_capture<9>},
      {"lastMatch", get_last_match},    {"$&", get_last_match},           {"lastParen", get_last_paren},
      {"$+", get_last_paren},           {"leftContext", get_left_context}, {"$`", get_left_context},
      {"rightContext", get_right_context}, {"$'", get_right_context},     {"input", get_input},
      {"$_", get_input}};
  std::vector<std::pair<std::string, Value>> out;
  for (const auto& [name, getter] : getters) {
    // The key suffix must match the one in the "__nonenum_" entry, as both describe one property.
    out.emplace_back(std::string("__get_") + name, named_native(getter, std::string("get ") + name, 0));
    out.emplace_back(std::string("__nonenum_") + name, Value::boolean(true));
  }
  return out;
}

}  // namespace js
