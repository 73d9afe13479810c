// The regular-expression methods scripts reach: RegExp (the constructor),
// test and exec on regex values, and match, search and replace on strings
// (ECMA-262 §22.2.6 and §22.1.3). Positions count the scalar values of the
// text, as string lengths and indexes do in this engine.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "js/builtins.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "builtins/regex_methods.h"
#include "builtins/regex_legacy_statics.h"
#include "interp/member_access.h"
#include "js/bytecode.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/regex.h"
#include "js/vm.h"

namespace js {

namespace {

// The longest text a replacement builds, as for concatenation.
constexpr size_t kMaxReplacedBytes = size_t{1} << 30;

// A replacement text without '$' lands whole in the result once a match, so
// `matches` copies of it already pass the bound: the RangeError comes before
// any of the result is built.
bool literal_copies_pass_bound(bool functional, std::string_view replacement, size_t matches) {
  if (functional || replacement.empty() || replacement.find('$') != std::string_view::npos) return false;
  return matches > kMaxReplacedBytes / replacement.size();
}

const Regex& compiled_of(const Value& re) { return *static_cast<const Regex*>(re.regex()->compiled.get()); }

std::string text_of(std::u32string_view s, size_t from, size_t to) { return base::utf32_to_utf8(s.substr(from, to - from)); }

// A subject as a script string: the value itself when it is one (no copy),
// else its text.
Value text_value_of(const Value& v, const std::string& text) { return v.is_str() ? v : Value::from_string(text); }

// One search from `start`; a search that gave up throws.
base::Result<std::optional<RegexMatch>> search_from(const Regex& re, std::u32string_view subject, size_t start) {
  if (start > subject.size()) return std::optional<RegexMatch>();
  return re.exec_at(std::span<const char32_t>(subject.data(), subject.size()), start);
}

constexpr std::string_view kReadOnlyLastIndex = "TypeError: Cannot assign to read only property 'lastIndex' of object";

// The error of a search that could not finish: a lastIndex it could not
// write, else a search that gave up.
Completion search_failure(const std::string& error) {
  if (error == kReadOnlyLastIndex) return throw_error(error);
  return throw_error("RangeError: " + error);
}

// ECMA-262 §22.2.7.2 RegExpBuiltinExec: lastIndex is read and written for
// global and sticky expressions only, and a read-only one refuses the write.
// `text` is the subject as a script string, which a match is remembered by.
base::Result<std::optional<RegexMatch>> builtin_exec(const Value& re_value, std::u32string_view subject,
                                                     const Value& text) {
  const Regex& re = compiled_of(re_value);
  RegexRecord& rec = *re_value.regex();
  const bool uses_last_index = re.global || re.sticky;
  if (uses_last_index && !regexp_last_index_writable(re_value)) return std::unexpected(std::string(kReadOnlyLastIndex));
  const size_t start = uses_last_index ? rec.last_index : 0;
  base::Result<std::optional<RegexMatch>> m = search_from(re, subject, start);
  if (!m) return m;
  if (uses_last_index) rec.last_index = *m ? (*m)->end : 0;
  if (*m) remember_last_match(text, **m);
  return m;
}

// The groups object of a match (ECMA-262 §22.2.7.2 step 33): one member
// per group name in the order of the pattern, holding the text of the group
// of that name that took part, else undefined; undefined without names.
Value named_groups_of(const Regex& re, const RegexMatch& m, std::u32string_view subject) {
  if (re.named_groups.empty()) return Value();
  std::vector<std::pair<std::string, Value>> members;
  for (const auto& [name, group] : re.named_groups) {
    Value text;
    if (group >= 1 && group <= m.captures.size())
      if (const auto& capture = m.captures[group - 1]) text = Value::from_string(text_of(subject, capture->first, capture->second));
    auto same = std::find_if(members.begin(), members.end(), [&](const auto& p) { return p.first == name; });
    if (same == members.end()) members.emplace_back(name, std::move(text));
    else if (!text.is_undefined()) same->second = std::move(text);
  }
  return Value::object_from_plain_pairs(std::move(members));
}

// The match array of ECMA-262 §22.2.7.2: the match, each capture (undefined
// when it took no part), then index, input and groups.
Value match_array(const Regex& re, const RegexMatch& m, std::u32string_view subject, const std::string& input) {
  std::vector<Value> items{Value::from_string(text_of(subject, m.start, m.end))};
  for (const auto& capture : m.captures)
    items.push_back(capture ? Value::from_string(text_of(subject, capture->first, capture->second)) : Value());
  Value array = Value::new_array(std::move(items));
  array_extra_prop_set(array, "index", Value::number(static_cast<double>(m.start)));
  array_extra_prop_set(array, "input", Value::from_string(input));
  array_extra_prop_set(array, "groups", named_groups_of(re, m, subject));
  return array;
}

// ToString of a subject (ECMA-262 §22.2.6.2 step 3, §22.2.6.16 step 3): an
// object's toString or valueOf runs, a Symbol throws.
std::optional<Completion> subject_text(const Value& v, std::string& out) {
  if (v.is_object() || v.is_heap_kind(HeapKind::Symbol)) return text_of_arg(v, out);
  out = v.to_string();
  return std::nullopt;
}

Completion regex_test(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Regex)) return throw_error("TypeError: RegExp.prototype.test called on a non-RegExp");
  std::string input;
  if (auto thrown = subject_text(arg_at(args, argc, 0), input)) return std::move(*thrown);
  const std::u32string subject = base::utf8_to_utf32(input);
  base::Result<std::optional<RegexMatch>> m = builtin_exec(self, subject, text_value_of(arg_at(args, argc, 0), input));
  if (!m) return search_failure(m.error());
  return Completion::normal(Value::boolean(m->has_value()));
}

Completion regex_exec(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Regex)) return throw_error("TypeError: RegExp.prototype.exec called on a non-RegExp");
  std::string input;
  if (auto thrown = subject_text(arg_at(args, argc, 0), input)) return std::move(*thrown);
  const std::u32string subject = base::utf8_to_utf32(input);
  base::Result<std::optional<RegexMatch>> m = builtin_exec(self, subject, text_value_of(arg_at(args, argc, 0), input));
  if (!m) return search_failure(m.error());
  if (!*m) return Completion::normal(Value::null());
  return Completion::normal(match_array(compiled_of(self), **m, subject, input));
}

// The expression a non-regex argument names: its text as a pattern
// (ECMA-262 §22.1.3.13: RegExpCreate(string, flags); undefined as "(?:)").
Completion pattern_of(const Value& v, std::string_view flags) {
  if (v.is_heap_kind(HeapKind::Regex)) return Completion::normal(v);
  std::string text;
  if (!v.is_undefined())
    if (auto thrown = text_of_arg(v, text)) return std::move(*thrown);
  return new_regex_value(text.empty() ? std::string("(?:)") : std::move(text), std::string(flags));
}

}  // namespace

Completion new_regex_value(std::string pattern, std::string flags) {
  if (!valid_regex_flags(flags))
    return throw_error("SyntaxError: Invalid regular expression: /" + pattern + "/: invalid flags '" + flags + "'");
  if (std::optional<std::string> error = regex_early_error(pattern, flags))
    return throw_error("SyntaxError: Invalid regular expression: /" + pattern + "/: " + *error);
  base::Result<Regex> compiled = Regex::compile(pattern, flags);
  if (!compiled) return throw_error("SyntaxError: Invalid regular expression: /" + pattern + "/: " + compiled.error());
  auto rec = make_rc<RegexRecord>();
  rec->source = std::move(pattern);
  rec->flags = std::move(flags);
  rec->compiled = std::make_shared<const Regex>(std::move(*compiled));
  return Completion::normal(Value::new_regex(std::move(rec)));
}

// ECMA-262 §22.1.3.13 step 2 (and match's kin): a non-nullish object
// argument with a method under `key` ("@@match", "@@search", "@@split",
// "@@matchAll") is called with the receiver and the rest instead.
std::optional<Completion> delegate_to_method(const Value& arg, std::string_view key, const Value& self,
                                             const Value& extra, size_t nargs) {
  if (!arg.is_object()) return std::nullopt;
  std::optional<Value> method = get_method(arg, key);
  Vm* vm = current_vm();
  if (!method || !vm) return std::nullopt;
  Value call_args[2] = {self, extra};
  return call_function(*vm, *method, arg, call_args, nargs);
}

namespace {

// Every match of a global search from 0, an empty match stepping one on.
base::Result<std::vector<RegexMatch>> all_matches(const Regex& re, std::u32string_view subject, const Value& text) {
  std::vector<RegexMatch> out;
  size_t at = 0;
  while (at <= subject.size()) {
    base::Result<std::optional<RegexMatch>> m = search_from(re, subject, at);
    if (!m) return std::unexpected(m.error());
    if (!*m) break;
    at = (*m)->end == (*m)->start ? (*m)->end + 1 : (*m)->end;
    out.push_back(std::move(**m));
  }
  if (!out.empty()) remember_last_match(text, out.back());
  return out;
}

Completion str_match(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: String.prototype.match called on null or undefined");
  if (auto done = delegate_to_method(arg_at(args, argc, 0), "@@match", self, Value(), 1)) return std::move(*done);
  std::string input;
  if (auto thrown = receiver_text(self, "match", input)) return std::move(*thrown);
  Completion pattern = pattern_of(arg_at(args, argc, 0), "");
  if (pattern.thrown) return pattern;
  const std::u32string subject = base::utf8_to_utf32(input);
  const Regex& re = compiled_of(pattern.value);
  if (!re.global) {
    const Value subject_value = Value::from_string(input);
    return regex_exec(pattern.value, &subject_value, 1);
  }
  // §22.2.6.8 step 6.b: lastIndex is set to 0 first.
  if (!regexp_last_index_writable(pattern.value)) return throw_error(std::string(kReadOnlyLastIndex));
  base::Result<std::vector<RegexMatch>> all = all_matches(re, subject, text_value_of(self, input));
  if (!all) return search_failure(all.error());
  pattern.value.regex()->last_index = 0;
  if (all->empty()) return Completion::normal(Value::null());
  std::vector<Value> items;
  for (const RegexMatch& m : *all) items.push_back(Value::from_string(text_of(subject, m.start, m.end)));
  return Completion::normal(Value::new_array(std::move(items)));
}

// ECMA-262 §22.1.3.14 String.prototype.matchAll: a RegExp must be global;
// other values are compiled as a pattern with "g". The matches are found
// from the expression's lastIndex at the call (each step bounded by the
// matcher's budget) and handed out by a list iterator.
Completion str_match_all(const Value& self, const Value* args, size_t argc) {
  const Value& arg = arg_at(args, argc, 0);
  if (self.is_nullish()) return throw_error("TypeError: String.prototype.matchAll called on null or undefined");
  if (arg.is_heap_kind(HeapKind::Regex) && arg.regex()->flags.find('g') == std::string::npos)
    return throw_error("TypeError: String.prototype.matchAll called with a non-global RegExp argument");
  if (auto done = delegate_to_method(arg, "@@matchAll", self, Value(), 1)) return std::move(*done);
  std::string input;
  if (auto thrown = receiver_text(self, "matchAll", input)) return std::move(*thrown);
  Completion pattern = pattern_of(arg, "g");
  if (pattern.thrown) return pattern;
  const std::u32string subject = base::utf8_to_utf32(input);
  const Regex& re = compiled_of(pattern.value);
  std::vector<Value> found;
  std::optional<RegexMatch> last;
  size_t at = static_cast<size_t>(std::min<uint64_t>(pattern.value.regex()->last_index, subject.size() + 1));
  while (at <= subject.size()) {
    base::Result<std::optional<RegexMatch>> m = search_from(re, subject, at);
    if (!m) return search_failure(m.error());
    if (!*m) break;
    at = (*m)->end == (*m)->start ? (*m)->end + 1 : (*m)->end;
    found.push_back(match_array(re, **m, subject, input));
    last = std::move(**m);
    if (re.sticky) break;
  }
  if (last) remember_last_match(text_value_of(self, input), *last);
  return Completion::normal(make_list_iterator(std::move(found)));
}

Completion str_search(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: String.prototype.search called on null or undefined");
  if (auto done = delegate_to_method(arg_at(args, argc, 0), "@@search", self, Value(), 1)) return std::move(*done);
  std::string input;
  if (auto thrown = receiver_text(self, "search", input)) return std::move(*thrown);
  Completion pattern = pattern_of(arg_at(args, argc, 0), "");
  if (pattern.thrown) return pattern;
  const std::u32string subject = base::utf8_to_utf32(input);
  // §22.2.6.12 step 6: the search is RegExpExec, which writes a global or
  // sticky expression's lastIndex (put back after).
  const Regex& re = compiled_of(pattern.value);
  if ((re.global || re.sticky) && !regexp_last_index_writable(pattern.value))
    return throw_error(std::string(kReadOnlyLastIndex));
  base::Result<std::optional<RegexMatch>> m = search_from(re, subject, 0);
  if (!m) return search_failure(m.error());
  if (*m) remember_last_match(text_value_of(self, input), **m);
  return Completion::normal(Value::number(*m ? static_cast<double>((*m)->start) : -1.0));
}

// ECMA-262 §22.1.3.19.1 GetSubstitution: $$, $&, $`, $', $n / $nn and,
// when the pattern names groups, $<name>. `Src` appends the pieces of one
// match: matched, before, after, capture(i) (false when group i took no
// part), named(name) and reports groups() and has_names().
template <class Src>
void substitute(std::string& out, std::string_view replacement, const Src& src) {
  const size_t groups = src.groups();
  for (size_t i = 0; i < replacement.size(); ++i) {
    // The text up to the next '$' is copied as it stands, in one append.
    if (replacement[i] != '$') {
      const size_t dollar = std::min(replacement.find('$', i), replacement.size());
      out.append(replacement, i, dollar - i);
      i = dollar - 1;
      continue;
    }
    const char c = replacement[i];
    if (i + 1 == replacement.size()) {
      out += c;
      continue;
    }
    const char n = replacement[i + 1];
    if (n == '$') {
      out += '$', ++i;
    } else if (n == '&') {
      src.matched(out), ++i;
    } else if (n == '`') {
      src.before(out), ++i;
    } else if (n == '\'') {
      src.after(out), ++i;
    } else if (n == '<' && src.has_names()) {
      const size_t close = replacement.find('>', i + 2);
      if (close == std::string_view::npos) {
        out += "$<", ++i;
        continue;
      }
      src.named(replacement.substr(i + 2, close - i - 2), out);
      i = close;
    } else if (n >= '0' && n <= '9') {
      size_t index = static_cast<size_t>(n - '0');
      size_t used = 1;
      if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
        const size_t two = index * 10 + static_cast<size_t>(replacement[i + 2] - '0');
        if (two >= 1 && two <= groups) index = two, used = 2;
      }
      if (index >= 1 && index <= groups) {
        src.capture(index, out);
        i += used;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
}

// The pieces of a regex match for substitute.
struct RegexMatchPieces {
  const Regex& re;
  const RegexMatch& m;
  std::u32string_view subject;
  size_t groups() const { return m.captures.size(); }
  bool has_names() const { return !re.named_groups.empty(); }
  void matched(std::string& out) const { out += text_of(subject, m.start, m.end); }
  void before(std::string& out) const { out += text_of(subject, 0, m.start); }
  void after(std::string& out) const { out += text_of(subject, m.end, std::max(m.end, subject.size())); }
  void capture(size_t i, std::string& out) const {
    if (const auto& c = m.captures[i - 1]) out += text_of(subject, c->first, c->second);
  }
  void named(std::string_view name, std::string& out) const {
    for (const auto& [group_name, group] : re.named_groups)
      if (group_name == name && group >= 1 && group <= m.captures.size() && m.captures[group - 1]) {
        capture(group, out);
        return;
      }
  }
};

// The pieces of an occurrence of a search text (byte offsets into UTF-8).
struct TextMatchPieces {
  std::string_view text;
  size_t at, size;
  size_t groups() const { return 0; }
  bool has_names() const { return false; }
  void matched(std::string& out) const { out.append(text.substr(at, size)); }
  void before(std::string& out) const { out.append(text.substr(0, at)); }
  void after(std::string& out) const { out.append(text.substr(at + size)); }
  void capture(size_t, std::string&) const {}
  void named(std::string_view, std::string&) const {}
};

}  // namespace

Completion regexp_construct(const Value&, const Value* args, size_t argc) {
  const Value& pattern = arg_at(args, argc, 0);
  const Value& flags = arg_at(args, argc, 1);
  if (pattern.is_heap_kind(HeapKind::Regex))
    return new_regex_value(pattern.regex()->source, flags.is_undefined() ? pattern.regex()->flags : flags.to_string());
  return new_regex_value(pattern.is_undefined() ? std::string("(?:)") : pattern.to_string(),
                         flags.is_undefined() ? std::string() : flags.to_string());
}

namespace {

// Whether `v` is the realm's RegExp.prototype, whose flag getters answer
// undefined (ECMA-262 §22.2.6.4.1 step 3.a).
bool is_regexp_prototype(const Value& v) {
  Vm* vm = current_vm();
  if (!vm || !v.is_object()) return false;
  auto it = vm->globals.find("RegExp");
  if (it == vm->globals.end()) return false;
  std::optional<Value> proto = get_own(it->second, "prototype");
  return proto && proto->is_object() && proto->cell() == v.cell();
}

struct FlagName {
  char flag;
  const char* name;
};

// The flags in the order RegExp.prototype.flags writes them (§22.2.6.4).
constexpr FlagName kFlagNames[] = {{'d', "hasIndices"}, {'g', "global"}, {'i', "ignoreCase"}, {'m', "multiline"},
                                   {'s', "dotAll"},     {'u', "unicode"}, {'v', "unicodeSets"}, {'y', "sticky"}};

// get RegExp.prototype.global and its kin (ECMA-262 §22.2.6.4.1
// RegExpHasFlag): a regex's flag, undefined on RegExp.prototype, else a
// TypeError.
template <size_t kIndex>
Completion regexp_flag_getter(const Value& self, const Value*, size_t) {
  const FlagName& f = kFlagNames[kIndex];
  if (self.is_heap_kind(HeapKind::Regex))
    return Completion::normal(Value::boolean(self.regex()->flags.find(f.flag) != std::string::npos));
  if (is_regexp_prototype(self)) return Completion::normal(Value());
  return throw_error(std::string("TypeError: RegExp.prototype.") + f.name + " getter called on non-RegExp object");
}

// get RegExp.prototype.source (§22.2.6.13).
Completion regexp_source_getter(const Value& self, const Value*, size_t) {
  if (self.is_heap_kind(HeapKind::Regex)) return Completion::normal(Value::from_str(regexp_source_text(self.regex()->source)));
  if (is_regexp_prototype(self)) return Completion::normal(Value::from_str("(?:)"));
  return throw_error("TypeError: RegExp.prototype.source getter called on non-RegExp object");
}

// get RegExp.prototype.flags (§22.2.6.4): each flag property read in
// order, through getters a script may have put anywhere on the chain.
Completion regexp_flags_getter(const Value& self, const Value*, size_t) {
  if (!self.is_object_type()) return throw_error("TypeError: RegExp.prototype.flags getter called on non-object");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  std::string out;
  for (const FlagName& f : kFlagNames) {
    Completion got = read_member(*vm, self, f.name);
    if (got.thrown) return got;
    if (got.value.to_boolean()) out += f.flag;
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

// RegExp.prototype[@@match], [@@matchAll], [@@search], [@@split] and
// [@@replace] (§22.2.6.8-14): the string methods with this regex as their
// pattern; the subject goes through ToString.
std::optional<Completion> regex_symbol_receiver(const Value& self, const char* method) {
  if (self.is_heap_kind(HeapKind::Regex)) return std::nullopt;
  return throw_error(std::string("TypeError: RegExp.prototype[") + method + "] called on incompatible receiver");
}

Completion subject_text(const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return coerce_to_string(*vm, arg_at(args, argc, 0));
}

template <Completion (*kStringMethod)(const Value&, const Value*, size_t)>
Completion regexp_symbol_search(const Value& self, const Value* args, size_t argc) {
  if (auto refused = regex_symbol_receiver(self, "Symbol")) return *refused;
  Completion subject = subject_text(args, argc);
  if (subject.thrown) return subject;
  return kStringMethod(subject.value, &self, 1);
}

Completion regexp_symbol_split(const Value& self, const Value* args, size_t argc) {
  if (auto refused = regex_symbol_receiver(self, "Symbol.split")) return *refused;
  Completion subject = subject_text(args, argc);
  if (subject.thrown) return subject;
  return string_regex_split(subject.value, self, arg_at(args, argc, 1));
}

Completion regexp_symbol_replace(const Value& self, const Value* args, size_t argc) {
  if (auto refused = regex_symbol_receiver(self, "Symbol.replace")) return *refused;
  Completion subject = subject_text(args, argc);
  if (subject.thrown) return subject;
  const Value call_args[2] = {self, arg_at(args, argc, 1)};
  return string_replace(*current_vm(), subject.value, call_args, 2, false);
}

// RegExp.prototype[@@matchAll] on a regex without the g flag: its one match,
// if any, as the only value of an iterator (§22.2.6.9 with a matcher that
// stops after its first match).
Completion regexp_symbol_match_all(const Value& self, const Value* args, size_t argc) {
  if (auto refused = regex_symbol_receiver(self, "Symbol.matchAll")) return *refused;
  Completion subject = subject_text(args, argc);
  if (subject.thrown) return subject;
  if (self.regex()->flags.find('g') != std::string::npos) return str_match_all(subject.value, &self, 1);
  Completion first = regex_exec(self, &subject.value, 1);
  if (first.thrown) return first;
  Value matches = Value::new_array(first.value.is_null() ? std::vector<Value>{} : std::vector<Value>{first.value});
  return call_function(*current_vm(), get_member(matches, "@@iterator"), matches, nullptr, 0);
}

// EncodeForRegExpEscape (ECMA-262 §22.2.5.1.1): one code point of the text
// RegExp.escape writes.
void append_regexp_escaped(char32_t c, bool first, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto hex_escape = [&](char32_t unit, int digits) {
    out += digits == 2 ? "\\x" : "\\u";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  };
  const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first && ascii_alnum) return hex_escape(c, 2);
  if (c < 0x80 && std::string_view("^$\\.*+?()[]{}|/").find(static_cast<char>(c)) != std::string_view::npos) {
    out += '\\';
    out += static_cast<char>(c);
    return;
  }
  static constexpr std::pair<char32_t, char> kControl[] = {{0x09, 't'}, {0x0A, 'n'}, {0x0B, 'v'}, {0x0C, 'f'}, {0x0D, 'r'}};
  for (const auto& [unit, letter] : kControl)
    if (c == unit) {
      out += '\\';
      out += letter;
      return;
    }
  const bool punctuator = c < 0x80 && std::string_view(",-=<>#&!%:;@~'`\"").find(static_cast<char>(c)) != std::string_view::npos;
  const bool space = c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
                     c == 0x205F || c == 0x3000 || c == 0xFEFF || c == 0x2028 || c == 0x2029;
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (punctuator || space || surrogate) return c <= 0xFF ? hex_escape(c, 2) : hex_escape(c, 4);
  base::utf8_append(out, c);
}

// RegExp.escape(string) (ECMA-262 §22.2.5.1).
Completion regexp_escape(const Value&, const Value* args, size_t argc) {
  const Value& text = arg_at(args, argc, 0);
  if (!text.is_str()) return throw_error("TypeError: RegExp.escape requires a string");
  std::string out;
  bool first = true;
  for (char32_t c : base::utf8_to_utf32(text.str())) {
    append_regexp_escaped(c, first, out);
    first = false;
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

// RegExp.prototype's accessors and symbol methods, none enumerable.
void add_regexp_prototype_members(std::vector<std::pair<std::string, Value>>& pairs) {
  using Getter = Completion (*)(const Value&, const Value*, size_t);
  constexpr Getter kFlagGetters[] = {regexp_flag_getter<0>, regexp_flag_getter<1>, regexp_flag_getter<2>,
                                     regexp_flag_getter<3>, regexp_flag_getter<4>, regexp_flag_getter<5>,
                                     regexp_flag_getter<6>, regexp_flag_getter<7>};
  auto accessor = [&](const std::string& name, Getter getter) {
    pairs.emplace_back("__get_" + name, named_native(getter, "get " + name, 0));
    pairs.emplace_back("__nonenum_" + name, Value::boolean(true));
  };
  for (size_t i = 0; i < std::size(kFlagNames); ++i) accessor(kFlagNames[i].name, kFlagGetters[i]);
  accessor("source", regexp_source_getter);
  accessor("flags", regexp_flags_getter);
  auto method = [&](const std::string& key, Getter fn, const char* name, uint8_t length) {
    pairs.emplace_back(key, named_native(fn, name, length));
    pairs.emplace_back("__nonenum_" + key, Value::boolean(true));
  };
  method("@@match", regexp_symbol_search<str_match>, "[Symbol.match]", 1);
  method("@@matchAll", regexp_symbol_match_all, "[Symbol.matchAll]", 1);
  method("@@search", regexp_symbol_search<str_search>, "[Symbol.search]", 1);
  method("@@split", regexp_symbol_split, "[Symbol.split]", 2);
  method("@@replace", regexp_symbol_replace, "[Symbol.replace]", 2);
}

}  // namespace

Value make_regexp_constructor(const GlobalBindings&) {
  // RegExp.prototype's methods, not enumerable (ECMA-262 §22.2.6).
  std::vector<std::pair<std::string, Value>> pairs{{"exec", regex_method_native("exec")},
                                                   {"test", regex_method_native("test")},
                                                   {"toString", named_native(native_this_to_string, "toString", 0)},
                                                   {"__nonenum_exec", Value::boolean(true)},
                                                   {"__nonenum_test", Value::boolean(true)},
                                                   {"__nonenum_toString", Value::boolean(true)}};
  add_regexp_prototype_members(pairs);
  Value prototype = Value::object_from_pairs(std::move(pairs));
  std::vector<std::pair<std::string, Value>> members{{"escape", named_native(regexp_escape, "escape", 1)},
                                                     {"__nonenum_escape", Value::boolean(true)},
                                                     {"__construct__", Value::new_native(regexp_construct)},
                                                     {"__call__", Value::new_native(regexp_construct)},
                                                     {"prototype", std::move(prototype)},
                                                     {"__nonenum_prototype", Value::boolean(true)}};
  for (auto& accessor : regex_legacy_static_accessors()) members.push_back(std::move(accessor));
  return Value::object_from_pairs(std::move(members));
}

Value regex_method_native(std::string_view name) {
  if (name == "test") return shared_named_native(regex_test, "test", 1);
  if (name == "exec") return shared_named_native(regex_exec, "exec", 1);
  return Value();
}

Value string_regex_method_native(std::string_view name) {
  if (name == "match") return shared_named_native(str_match, "match", 1);
  if (name == "search") return shared_named_native(str_search, "search", 1);
  if (name == "matchAll") return shared_named_native(str_match_all, "matchAll", 1);
  return Value();
}

// ECMA-262 §22.2.6.14 RegExp.prototype[@@split]: the pieces between
// matches, each match's captures spliced in after its piece; an empty match
// at the end of the text or where the last one ended splits nothing.
Completion string_regex_split(const Value& self, const Value& separator, const Value& limit) {
  const std::u32string subject = base::utf8_to_utf32(self.to_string());
  const uint32_t lim = limit.is_undefined() ? 0xffffffffu : static_cast<uint32_t>(static_cast<int64_t>(limit.to_number()));
  std::vector<Value> out;
  if (lim == 0) return Completion::normal(Value::new_array({}));
  const Regex& re = compiled_of(separator);
  if (subject.empty()) {
    base::Result<std::optional<RegexMatch>> m = search_from(re, subject, 0);
    if (!m) return search_failure(m.error());
    if (!*m) out.push_back(Value::from_str(""));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  size_t piece_start = 0, at = 0;
  while (at < subject.size()) {
    base::Result<std::optional<RegexMatch>> m = search_from(re, subject, at);
    if (!m) return search_failure(m.error());
    if (!*m || (*m)->start >= subject.size()) break;
    const RegexMatch& found = **m;
    if (found.end == piece_start || found.end == found.start && found.start == piece_start) {
      at = found.start + 1;
      continue;
    }
    out.push_back(Value::from_string(text_of(subject, piece_start, found.start)));
    if (out.size() == lim) return Completion::normal(Value::new_array(std::move(out)));
    for (const auto& capture : found.captures) {
      out.push_back(capture ? Value::from_string(text_of(subject, capture->first, capture->second)) : Value());
      if (out.size() == lim) return Completion::normal(Value::new_array(std::move(out)));
    }
    piece_start = found.end;
    at = found.end == found.start ? found.end + 1 : found.end;
  }
  out.push_back(Value::from_string(text_of(subject, piece_start, subject.size())));
  return Completion::normal(Value::new_array(std::move(out)));
}

namespace {

// The replacement for one match: the function's result as text, or the
// expanded replacement text.
std::optional<Completion> append_replacement(Vm& vm, std::string& out, const Value& fn, std::vector<Value> call_args) {
  Completion r = call_function(vm, fn, Value(), call_args.data(), call_args.size());
  if (r.thrown) return r;
  std::string text;
  if (auto thrown = text_of_arg(r.value, text)) return thrown;
  out += text;
  return std::nullopt;
}

// ECMA-262 §22.1.3.19 steps 5-14 (and §22.1.3.20 for replaceAll): a search
// text, found byte-wise in stored UTF-8 without overlap; positions handed
// to a replacement function count scalar values.
Completion replace_text_pattern(Vm& vm, const std::string& input, const std::string& search, const Value& replacement,
                                const std::string& replacement_text, bool functional, bool all) {
  std::vector<size_t> found;
  const size_t advance = std::max<size_t>(search.size(), 1);
  for (size_t at = input.find(search); at != std::string::npos;) {
    found.push_back(at);
    if (!all) break;
    // An empty search text occurs before every character and at the end.
    size_t next = at + advance;
    if (search.empty())
      while (next < input.size() && (static_cast<unsigned char>(input[next]) & 0xC0) == 0x80) ++next;
    at = next > input.size() ? std::string::npos : input.find(search, next);
  }
  if (found.empty()) return Completion::normal(Value::from_string(input));
  if (literal_copies_pass_bound(functional, replacement_text, found.size()))
    return throw_error("RangeError: Invalid string length");
  std::string out;
  out.reserve(input.size());
  size_t done = 0, counted = 0, scalars = 0;
  for (size_t at : found) {
    for (; counted < at; ++counted) scalars += (static_cast<unsigned char>(input[counted]) & 0xC0) != 0x80;
    out.append(input, done, at - done);
    if (functional) {
      if (auto thrown = append_replacement(vm, out, replacement,
                                           {Value::from_string(search), Value::number(static_cast<double>(scalars)),
                                            Value::from_string(input)}))
        return std::move(*thrown);
    } else {
      substitute(out, replacement_text, TextMatchPieces{input, at, search.size()});
    }
    if (out.size() > kMaxReplacedBytes) return throw_error("RangeError: Invalid string length");
    done = at + search.size();
  }
  out.append(input, done);
  return Completion::normal(Value::from_string(std::move(out)));
}

// ECMA-262 §22.1.3.20 step 2.a-b: replaceAll asks a regular expression
// (IsRegExp, §7.2.8: a truthy @@match, else a RegExp value) for its flags,
// and refuses one without "g".
std::optional<Completion> refuse_non_global_pattern(Vm& vm, const Value& search) {
  std::string flags;
  if (search.is_heap_kind(HeapKind::Regex)) {
    flags = search.regex()->flags;
  } else {
    if (!search.is_object()) return std::nullopt;
    Completion matcher = read_member(vm, search, "@@match");
    if (matcher.thrown) return matcher;
    if (!matcher.value.to_boolean()) return std::nullopt;
    Completion got = read_member(vm, search, "flags");
    if (got.thrown) return got;
    if (got.value.is_nullish()) return throw_error("TypeError: replaceAll called with a RegExp whose flags are " +
                                                   std::string(got.value.is_null() ? "null" : "undefined"));
    if (auto thrown = text_of_arg(got.value, flags)) return thrown;
  }
  if (flags.find('g') == std::string::npos)
    return throw_error("TypeError: replaceAll must be called with a global RegExp");
  return std::nullopt;
}

}  // namespace

Completion string_replace(Vm& vm, const Value& self, const Value* args, size_t argc, bool all) {
  const Value& search = arg_at(args, argc, 0);
  const Value& replacement = arg_at(args, argc, 1);
  const char* method = all ? "replaceAll" : "replace";
  if (self.is_nullish())
    return throw_error(std::string("TypeError: String.prototype.") + method + " called on null or undefined");
  const bool search_is_regex = search.is_heap_kind(HeapKind::Regex);
  if (all) {
    if (std::optional<Completion> refused = refuse_non_global_pattern(vm, search)) return std::move(*refused);
  }
  // ECMA-262 §22.1.3.19 step 2: a pattern object's @@replace method (read
  // once, getters run) does the work; one that is not callable is a TypeError.
  if (search.is_object()) {
    Completion replacer = read_member(vm, search, "@@replace");
    if (replacer.thrown) return replacer;
    if (!replacer.value.is_nullish()) {
      if (!is_callable(replacer.value)) return throw_error("TypeError: Symbol.replace is not a function");
      Value call_args[2] = {self, replacement};
      return call_function(vm, replacer.value, search, call_args, 2);
    }
  }
  std::string input;
  if (auto thrown = text_of_arg(self, input)) return std::move(*thrown);
  std::string search_text;
  if (!search_is_regex)
    if (auto thrown = text_of_arg(search, search_text)) return std::move(*thrown);
  const bool functional = is_callable(replacement);
  std::string replacement_text;
  if (!functional)
    if (auto thrown = text_of_arg(replacement, replacement_text)) return std::move(*thrown);
  if (!search_is_regex) return replace_text_pattern(vm, input, search_text, replacement, replacement_text, functional, all);

  const std::u32string subject = base::utf8_to_utf32(input);
  const Regex& re = compiled_of(search);
  std::vector<RegexMatch> matches;
  if (re.global || all) {
    // §22.2.6.11 step 10.b: lastIndex is set to 0 first.
    if (!regexp_last_index_writable(search)) return throw_error(std::string(kReadOnlyLastIndex));
    base::Result<std::vector<RegexMatch>> found = all_matches(re, subject, text_value_of(self, input));
    if (!found) return search_failure(found.error());
    matches = std::move(*found);
    search.regex()->last_index = 0;
  } else {
    base::Result<std::optional<RegexMatch>> m = builtin_exec(search, subject, text_value_of(self, input));
    if (!m) return search_failure(m.error());
    if (*m) matches.push_back(std::move(**m));
  }
  if (literal_copies_pass_bound(functional, replacement_text, matches.size()))
    return throw_error("RangeError: Invalid string length");
  std::string out;
  out.reserve(input.size());
  size_t done = 0;
  for (const RegexMatch& m : matches) {
    out += text_of(subject, done, m.start);
    if (functional) {
      std::vector<Value> call_args{Value::from_string(text_of(subject, m.start, m.end))};
      for (const auto& capture : m.captures)
        call_args.push_back(capture ? Value::from_string(text_of(subject, capture->first, capture->second)) : Value());
      call_args.push_back(Value::number(static_cast<double>(m.start)));
      call_args.push_back(Value::from_string(input));
      if (!re.named_groups.empty()) call_args.push_back(named_groups_of(re, m, subject));
      if (auto thrown = append_replacement(vm, out, replacement, std::move(call_args))) return std::move(*thrown);
    } else {
      substitute(out, replacement_text, RegexMatchPieces{re, m, subject});
    }
    if (out.size() > kMaxReplacedBytes) return throw_error("RangeError: Invalid string length");
    done = m.end;
  }
  out += text_of(subject, done, subject.size());
  return Completion::normal(Value::from_string(std::move(out)));
}

}  // namespace js
