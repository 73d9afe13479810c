// The regular-expression methods scripts reach: RegExp (the constructor),
// test and exec on regex values, and match, search and replace on strings
// (ECMA-262 §22.2.6 and §22.1.3). Positions count the scalar values of the
// text, as string lengths and indexes do in this engine.
#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/numeric.h"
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
#include "js/runtime_helpers.h"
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
// `last_index` is ToLength(lastIndex), read by the caller (last_index_of).
base::Result<std::optional<RegexMatch>> builtin_exec(const Value& re_value, std::u32string_view subject,
                                                     const Value& text, uint64_t last_index) {
  const Regex& re = compiled_of(re_value);
  const bool uses_last_index = re.global || re.sticky;
  if (uses_last_index && !regexp_last_index_writable(re_value)) return std::unexpected(std::string(kReadOnlyLastIndex));
  const size_t start = uses_last_index ? static_cast<size_t>(std::min<uint64_t>(last_index, subject.size() + 1)) : 0;
  base::Result<std::optional<RegexMatch>> m = search_from(re, subject, start);
  if (!m) return m;
  if (uses_last_index) set_regexp_last_index(re_value, Value::number(*m ? static_cast<double>((*m)->end) : 0.0));
  if (*m) remember_last_match(text, **m);
  return m;
}

// The groups object of a match (ECMA-262 §22.2.7.2 steps 31-33), with a
// null prototype: one member per group name in the order of the pattern,
// holding `value_of` the capture of the group of that name that took part,
// else undefined; undefined without names.
template <class ValueOf>
Value named_groups_with(const Regex& re, const RegexMatch& m, const ValueOf& value_of) {
  if (re.named_groups.empty()) return Value();
  std::vector<std::pair<std::string, Value>> members;
  for (const auto& [name, group] : re.named_groups) {
    Value v;
    if (group >= 1 && group <= m.captures.size())
      if (const auto& capture = m.captures[group - 1]) v = value_of(*capture);
    const std::string key = script_key(name);
    auto same = std::find_if(members.begin(), members.end(), [&](const auto& p) { return p.first == key; });
    if (same == members.end()) members.emplace_back(key, std::move(v));
    else if (!v.is_undefined()) same->second = std::move(v);
  }
  members.emplace_back("__proto_override__", Value::null());
  return Value::object_from_pairs(std::move(members));
}

Value named_groups_of(const Regex& re, const RegexMatch& m, std::u32string_view subject) {
  return named_groups_with(re, m, [&](const std::pair<size_t, size_t>& c) {
    return Value::from_string(text_of(subject, c.first, c.second));
  });
}

// The indices array of a match under the d flag (ECMA-262 §22.2.7.8
// MakeMatchIndicesIndexPairArray): [start, end] for the match and each
// capture that took part, with groups of the same pairs by name.
Value match_indices_of(const Regex& re, const RegexMatch& m) {
  auto pair_of = [](const std::pair<size_t, size_t>& c) {
    return Value::new_array({Value::number(static_cast<double>(c.first)), Value::number(static_cast<double>(c.second))});
  };
  std::vector<Value> items{pair_of({m.start, m.end})};
  for (const auto& capture : m.captures) items.push_back(capture ? pair_of(*capture) : Value());
  Value array = Value::new_array(std::move(items));
  array_extra_prop_set(array, "groups", named_groups_with(re, m, pair_of));
  return array;
}

// The match array of ECMA-262 §22.2.7.2: the match, each capture (undefined
// when it took no part), then index, input, groups and, under the d flag,
// indices.
Value match_array(const Regex& re, const RegexMatch& m, std::u32string_view subject, const Value& input) {
  std::vector<Value> items{Value::from_string(text_of(subject, m.start, m.end))};
  for (const auto& capture : m.captures)
    items.push_back(capture ? Value::from_string(text_of(subject, capture->first, capture->second)) : Value());
  Value array = Value::new_array(std::move(items));
  array_extra_prop_set(array, "index", Value::number(static_cast<double>(m.start)));
  array_extra_prop_set(array, "input", input);
  array_extra_prop_set(array, "groups", named_groups_of(re, m, subject));
  if (re.flags.find('d') != std::string::npos) array_extra_prop_set(array, "indices", match_indices_of(re, m));
  return array;
}

Completion regex_exec(const Value& self, const Value* args, size_t argc);

// The longest a lastIndex can be (2^53 - 1, ECMA-262 §7.1.20 ToLength).
constexpr uint64_t kMaxLength = (uint64_t{1} << 53) - 1;

uint64_t to_length(double n) {
  if (!(n > 0)) return 0;
  return n >= static_cast<double>(kMaxLength) ? kMaxLength : static_cast<uint64_t>(n);
}

// ToLength(? Get(rx, "lastIndex")).
std::optional<Completion> read_last_index(Vm& vm, const Value& rx, uint64_t& out) {
  Completion got = read_member(vm, rx, "lastIndex");
  if (got.thrown) return got;
  double n = 0;
  if (auto thrown = number_of_arg(got.value, n)) return thrown;
  out = to_length(n);
  return std::nullopt;
}

// ? Set(rx, "lastIndex", at, true).
std::optional<Completion> write_last_index(Vm& vm, const Value& rx, uint64_t at) {
  Completion done = write_member(vm, rx, "lastIndex", Value::number(static_cast<double>(at)), {}, true);
  if (done.thrown) return done;
  return std::nullopt;
}

template <size_t kIndex>
Completion regexp_flag_getter(const Value& self, const Value*, size_t);
Completion regexp_flags_getter(const Value& self, const Value*, size_t);
Completion regexp_source_getter(const Value& self, const Value*, size_t);
Completion regexp_symbol_match(const Value& self, const Value* args, size_t argc);
Completion regexp_symbol_match_all(const Value& self, const Value* args, size_t argc);
Completion regexp_symbol_replace(const Value& self, const Value* args, size_t argc);
Completion regexp_symbol_search(const Value& self, const Value* args, size_t argc);
Completion regexp_symbol_split(const Value& self, const Value* args, size_t argc);

// The members of RegExp.prototype that the Symbol methods and the string
// methods read, with the natives it holds there as built ("constructor":
// none, the realm's RegExp).
struct BuiltinMember {
  std::string_view key;
  NativeFn fn;
};
const BuiltinMember kBuiltinMembers[] = {
    {"exec", regex_exec},
    {"__get_flags", regexp_flags_getter},
    {"__get_hasIndices", regexp_flag_getter<0>},
    {"__get_global", regexp_flag_getter<1>},
    {"__get_ignoreCase", regexp_flag_getter<2>},
    {"__get_multiline", regexp_flag_getter<3>},
    {"__get_dotAll", regexp_flag_getter<4>},
    {"__get_unicode", regexp_flag_getter<5>},
    {"__get_unicodeSets", regexp_flag_getter<6>},
    {"__get_sticky", regexp_flag_getter<7>},
    {"@@match", regexp_symbol_match},
    {"@@matchAll", regexp_symbol_match_all},
    {"@@replace", regexp_symbol_replace},
    {"@@search", regexp_symbol_search},
    {"@@split", regexp_symbol_split},
    {"constructor", nullptr},
    {"__get_source", regexp_source_getter},
};
constexpr size_t kBuiltinMemberCount = std::size(kBuiltinMembers);
constexpr uint32_t kExecMember = 1u << 0;
constexpr uint32_t kFlagMembers = 0x3FEu;  // "flags" and the eight flag getters
constexpr uint32_t kConstructorMember = 1u << 15;
constexpr uint32_t kSourceMember = 1u << 16;

uint32_t symbol_member_bit(std::string_view key) {
  for (size_t i = 10; i < 15; ++i)
    if (kBuiltinMembers[i].key == key) return 1u << i;
  return 0;
}

// Where RegExp.prototype's list held each member when last looked, kept
// while its keys are as they were (PropEntries::key_changes).
struct BuiltinMemberPositions {
  const PropList* list = nullptr;
  uint32_t key_changes = 0;
  size_t at[kBuiltinMemberCount] = {};
};

// Whether the expression answers the reads of the members `wanted` names
// as built: it has no own properties (lastIndex lives in its record) and
// the realm's RegExp.prototype holds the built-in natives under them, so
// the reads and the getters' calls may be left out. A few compares.
bool reads_as_built(Vm& vm, const Value& rx, uint32_t wanted) {
  if (!rx.is_heap_kind(HeapKind::Regex) || rx.regex()->props.is_object()) return false;
  const PropList* list = watched_regexp_prototype_list(vm);
  if (!list) return false;
  thread_local BuiltinMemberPositions positions;
  if (positions.list != list || positions.key_changes != list->entries.key_changes()) {
    positions.list = list;
    positions.key_changes = list->entries.key_changes();
    for (size_t i = 0; i < kBuiltinMemberCount; ++i)
      positions.at[i] = find_own_property(*list, kBuiltinMembers[i].key).value_or(SIZE_MAX);
  }
  for (size_t i = 0; i < kBuiltinMemberCount; ++i) {
    if (!(wanted & (1u << i))) continue;
    const size_t at = positions.at[i];
    if (at >= list->entries.size()) return false;
    const auto& [key, value] = list->entries[at];
    if (key != kBuiltinMembers[i].key) return false;
    if (!kBuiltinMembers[i].fn) {
      auto it = vm.globals.find("RegExp");
      if (it == vm.globals.end() || it->second.bits() != value.bits()) return false;
    } else if (!value.is_heap_kind(HeapKind::Native) || value.native_fn() != kBuiltinMembers[i].fn) {
      return false;
    }
  }
  return true;
}

// ToString(? Get(rx, "flags")).
std::optional<Completion> read_flags(Vm& vm, const Value& rx, std::string& out) {
  if (reads_as_built(vm, rx, kFlagMembers)) {
    out = rx.regex()->flags;
    return std::nullopt;
  }
  Completion got = read_member(vm, rx, "flags");
  if (got.thrown) return got;
  return text_of_arg(got.value, out);
}

bool has_flag(std::string_view flags, char c) { return flags.find(c) != std::string_view::npos; }

// ToLength(? Get(R, "lastIndex")) of a RegExp (RegExpBuiltinExec step 4),
// converting a value that is not a whole number, which may run script.
std::optional<Completion> last_index_of(const Value& re_value, uint64_t& out) {
  if (!regexp_last_index_is_odd(re_value)) {
    out = re_value.regex()->last_index;
    return std::nullopt;
  }
  double n = 0;
  if (auto thrown = number_of_arg(regexp_last_index_value(re_value), n)) return thrown;
  out = to_length(n);
  return std::nullopt;
}

bool is_builtin_exec(const Value& f) { return f.is_heap_kind(HeapKind::Native) && f.native_fn() == regex_exec; }

// RegExpBuiltinExec (ECMA-262 §22.2.7.2) of a RegExp over the text of `s`:
// the match array or null.
Completion builtin_exec_value(const Value& re_value, const Value& s) {
  const std::u32string subject = base::utf8_to_utf32(s.str());
  uint64_t last_index = 0;
  if (auto thrown = last_index_of(re_value, last_index)) return std::move(*thrown);
  base::Result<std::optional<RegexMatch>> m = builtin_exec(re_value, subject, s, last_index);
  if (!m) return search_failure(m.error());
  if (!*m) return Completion::normal(Value::null());
  return Completion::normal(match_array(compiled_of(re_value), **m, subject, s));
}

// RegExpExec (ECMA-262 §22.2.7.1): the "exec" the expression has now, which
// must answer an object or null; the built-in one where it has none.
Completion regexp_exec_of(Vm& vm, const Value& rx, const Value& s) {
  if (reads_as_built(vm, rx, kExecMember)) return builtin_exec_value(rx, s);
  Completion exec = read_member(vm, rx, "exec");
  if (exec.thrown) return exec;
  if (is_callable(exec.value)) {
    if (is_builtin_exec(exec.value) && rx.is_heap_kind(HeapKind::Regex)) return builtin_exec_value(rx, s);
    Completion r = call_function(vm, exec.value, rx, &s, 1);
    if (r.thrown) return r;
    if (!r.value.is_object_type() && !r.value.is_null())
      return throw_error("TypeError: The result of a RegExp exec method must be an object or null");
    return r;
  }
  if (!rx.is_heap_kind(HeapKind::Regex)) return throw_error("TypeError: RegExp exec method called on incompatible receiver");
  return builtin_exec_value(rx, s);
}

// Whether reading "exec" from the expression gives the built-in one, so a
// loop of RegExpExec calls may run as one search of the compiled pattern.
std::optional<Completion> exec_is_builtin(Vm& vm, const Value& rx, bool& builtin) {
  builtin = reads_as_built(vm, rx, kExecMember);
  if (builtin || !rx.is_heap_kind(HeapKind::Regex)) return std::nullopt;
  Completion exec = read_member(vm, rx, "exec");
  if (exec.thrown) return exec;
  builtin = is_builtin_exec(exec.value);
  return std::nullopt;
}

// ToString of a subject (ECMA-262 §22.2.6.2 step 3 and its kin): an
// object's toString or valueOf runs, a Symbol throws.
Completion subject_string(Vm& vm, const Value& v) {
  if (v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  return coerce_to_string(vm, v);
}

// The running realm and the text of a method's string argument.
struct SubjectCall {
  Vm* vm = nullptr;
  Value text;
};

std::optional<Completion> subject_of(const Value& self, const char* method, const Value* args, size_t argc,
                                     SubjectCall& out) {
  if (!self.is_object_type())
    return throw_error(std::string("TypeError: RegExp.prototype") + method + " called on incompatible receiver");
  out.vm = current_vm();
  if (!out.vm) return throw_error("no script is running");
  Completion s = subject_string(*out.vm, arg_at(args, argc, 0));
  if (s.thrown) return s;
  out.text = std::move(s.value);
  return std::nullopt;
}

// RegExp.prototype.toString (ECMA-262 §22.2.6.17): "/", the source, "/"
// and the flags, each read from the receiver.
Completion regexp_to_string(const Value& self, const Value*, size_t) {
  if (!self.is_object_type()) return throw_error("TypeError: RegExp.prototype.toString called on incompatible receiver");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  std::string source, flags;
  if (reads_as_built(*vm, self, kSourceMember)) {
    source = regexp_source_text(self.regex()->source);
  } else {
    Completion got = read_member(*vm, self, "source");
    if (got.thrown) return got;
    if (auto thrown = text_of_arg(got.value, source)) return std::move(*thrown);
  }
  if (auto thrown = read_flags(*vm, self, flags)) return std::move(*thrown);
  return Completion::normal(Value::from_string("/" + source + "/" + flags));
}

Completion construct_regexp_from(Vm& vm, const Value& pattern, const Value& flags, bool pattern_is_regexp);

// RegExp.prototype.compile (ECMA-262 §B.2.4.1): the expression takes a new
// pattern and flags (another RegExp's, which leaves no flags to give) and
// lastIndex 0.
Completion regexp_compile(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Regex)) return throw_error("TypeError: RegExp.prototype.compile called on a non-RegExp");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& pattern = arg_at(args, argc, 0);
  const Value& flags = arg_at(args, argc, 1);
  if (pattern.is_heap_kind(HeapKind::Regex) && !flags.is_undefined())
    return throw_error("TypeError: Cannot supply flags when constructing one RegExp from another");
  Completion made = construct_regexp_from(*vm, pattern, flags, false);
  if (made.thrown) return made;
  RegexRecord& into = *self.regex();
  const RegexRecord& from = *made.value.regex();
  into.source = from.source;
  into.flags = from.flags;
  into.compiled = from.compiled;
  if (auto thrown = write_last_index(*vm, self, 0)) return std::move(*thrown);
  return Completion::normal(self);
}

// RegExp.prototype.test (ECMA-262 §22.2.6.16).
Completion regex_test(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, ".test", args, argc, call)) return std::move(*refused);
  if (reads_as_built(*call.vm, self, kExecMember)) {
    // The built-in exec, whose match array nothing would see.
    const std::u32string subject = base::utf8_to_utf32(call.text.str());
    uint64_t last_index = 0;
    if (auto thrown = last_index_of(self, last_index)) return std::move(*thrown);
    base::Result<std::optional<RegexMatch>> m = builtin_exec(self, subject, call.text, last_index);
    if (!m) return search_failure(m.error());
    return Completion::normal(Value::boolean(m->has_value()));
  }
  Completion r = regexp_exec_of(*call.vm, self, call.text);
  if (r.thrown) return r;
  return Completion::normal(Value::boolean(!r.value.is_null()));
}

// RegExp.prototype.exec (ECMA-262 §22.2.6.2).
Completion regex_exec(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Regex)) return throw_error("TypeError: RegExp.prototype.exec called on a non-RegExp");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  Completion s = subject_string(*vm, arg_at(args, argc, 0));
  if (s.thrown) return s;
  return builtin_exec_value(self, s.value);
}

// The expression a non-regex argument names: its text as a pattern
// (ECMA-262 §22.1.3.13: RegExpCreate(string, flags); undefined as "(?:)").
Completion pattern_of(const Value& v, std::string_view flags) {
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
  rec->flags = canonical_regex_flags(flags);
  rec->compiled = std::make_shared<const Regex>(std::move(*compiled));
  return Completion::normal(Value::new_regex(std::move(rec)));
}

// ECMA-262 §22.1.3.13 step 2 (and match's kin): a non-nullish object
// argument with a method under `key` ("@@match", "@@search", "@@split",
// "@@matchAll") is called with the receiver and the rest instead.
std::optional<Completion> delegate_to_method(const Value& arg, std::string_view key, const Value& self,
                                             const Value& extra, size_t nargs) {
  if (!arg.is_object_type()) return std::nullopt;
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  Value call_args[2] = {self, extra};
  if (const uint32_t bit = symbol_member_bit(key); bit && reads_as_built(*vm, arg, bit))
    return kBuiltinMembers[std::countr_zero(bit)].fn(arg, call_args, nargs);
  // GetMethod (ECMA-262 §7.3.11): getters run, undefined and null are none.
  Completion method = read_member(*vm, arg, key);
  if (method.thrown) return method;
  if (method.value.is_nullish()) return std::nullopt;
  if (!is_callable(method.value)) return throw_error("TypeError: Symbol." + std::string(key.substr(2)) + " is not a function");
  return call_function(*vm, method.value, arg, call_args, nargs);
}

Completion regexp_exec(Vm& vm, const Value& rx, const Value& text) { return regexp_exec_of(vm, rx, text); }

std::optional<Completion> is_regexp(Vm& vm, const Value& v, bool& out) {
  out = false;
  if (!v.is_object_type()) return std::nullopt;
  Completion matcher = read_member(vm, v, "@@match");
  if (matcher.thrown) return matcher;
  out = matcher.value.is_undefined() ? v.is_heap_kind(HeapKind::Regex) : matcher.value.to_boolean();
  return std::nullopt;
}

std::optional<Completion> regexp_advance_last_index(Vm& vm, const Value& rx) {
  uint64_t at = 0;
  if (auto thrown = read_last_index(vm, rx, at)) return thrown;
  return write_last_index(vm, rx, at + 1);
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

// Invoke(rx, key, « text ») on the expression a string method made.
Completion invoke_pattern_method(Vm& vm, const Value& rx, std::string_view key, const Value& text) {
  if (const uint32_t bit = symbol_member_bit(key); bit && reads_as_built(vm, rx, bit))
    return kBuiltinMembers[std::countr_zero(bit)].fn(rx, &text, 1);
  Completion method = read_member(vm, rx, key);
  if (method.thrown) return method;
  if (!is_callable(method.value)) return throw_error("TypeError: Symbol." + std::string(key.substr(2)) + " is not a function");
  return call_function(vm, method.value, rx, &text, 1);
}

// String.prototype.match, search and matchAll (ECMA-262 §22.1.3.13, .21,
// .14): the argument's own method under `key`, else the method of a new
// expression made from it with `flags`, called with the receiver's text.
Completion string_pattern_method(const Value& self, const Value& arg, const char* name, std::string_view key,
                                 std::string_view flags) {
  if (self.is_nullish())
    return throw_error(std::string("TypeError: String.prototype.") + name + " called on null or undefined");
  if (auto done = delegate_to_method(arg, key, self, Value(), 1)) return std::move(*done);
  std::string input;
  if (auto thrown = receiver_text(self, name, input)) return std::move(*thrown);
  Completion pattern = pattern_of(arg, flags);
  if (pattern.thrown) return pattern;
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return invoke_pattern_method(*vm, pattern.value, key, text_value_of(self, input));
}

Completion str_match(const Value& self, const Value* args, size_t argc) {
  return string_pattern_method(self, arg_at(args, argc, 0), "match", "@@match", "");
}

Completion str_search(const Value& self, const Value* args, size_t argc) {
  return string_pattern_method(self, arg_at(args, argc, 0), "search", "@@search", "");
}

// String.prototype.matchAll and replaceAll (ECMA-262 §22.1.3.14 step 2.b,
// §22.1.3.20 step 2.b): a regular expression's flags must hold "g".
std::optional<Completion> refuse_non_global_pattern(Vm& vm, const Value& search, const char* method) {
  bool regexp = false;
  if (auto thrown = is_regexp(vm, search, regexp)) return thrown;
  if (!regexp) return std::nullopt;
  Completion got = read_member(vm, search, "flags");
  if (got.thrown) return got;
  if (got.value.is_nullish())
    return throw_error(std::string("TypeError: String.prototype.") + method + " called with a RegExp whose flags are " +
                       (got.value.is_null() ? "null" : "undefined"));
  std::string flags;
  if (auto thrown = text_of_arg(got.value, flags)) return thrown;
  if (!has_flag(flags, 'g'))
    return throw_error(std::string("TypeError: String.prototype.") + method + " called with a non-global RegExp argument");
  return std::nullopt;
}

Completion str_match_all(const Value& self, const Value* args, size_t argc) {
  const Value& arg = arg_at(args, argc, 0);
  if (self.is_nullish()) return throw_error("TypeError: String.prototype.matchAll called on null or undefined");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  if (auto refused = refuse_non_global_pattern(*vm, arg, "matchAll")) return std::move(*refused);
  return string_pattern_method(self, arg, "matchAll", "@@matchAll", "g");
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

namespace {

// ECMA-262 §22.2.4.1 steps 4-7 and RegExpInitialize: the pattern and flags
// text of a RegExp value, of a regular-expression-like object (its source
// and flags read), or of any other value, each through ToString.
Completion construct_regexp_from(Vm& vm, const Value& pattern, const Value& flags, bool pattern_is_regexp) {
  Value p = pattern, f = flags;
  if (pattern.is_heap_kind(HeapKind::Regex)) {
    p = Value::from_string(pattern.regex()->source);
    if (flags.is_undefined()) f = Value::from_string(pattern.regex()->flags);
  } else if (pattern_is_regexp) {
    Completion source = read_member(vm, pattern, "source");
    if (source.thrown) return source;
    p = source.value;
    if (flags.is_undefined()) {
      Completion got = read_member(vm, pattern, "flags");
      if (got.thrown) return got;
      f = got.value;
    }
  }
  std::string pattern_text, flags_text;
  if (!p.is_undefined())
    if (auto thrown = text_of_arg(p, pattern_text)) return std::move(*thrown);
  if (!f.is_undefined())
    if (auto thrown = text_of_arg(f, flags_text)) return std::move(*thrown);
  return new_regex_value(pattern_text.empty() ? std::string("(?:)") : std::move(pattern_text), std::move(flags_text));
}

// RegExp(pattern, flags) called: a regular expression whose constructor is
// RegExp itself comes back as it is when no flags are given (step 2).
Completion regexp_call(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& pattern = arg_at(args, argc, 0);
  const Value& flags = arg_at(args, argc, 1);
  bool pattern_is_regexp = false;
  if (auto thrown = is_regexp(*vm, pattern, pattern_is_regexp)) return std::move(*thrown);
  if (pattern_is_regexp && flags.is_undefined()) {
    Completion ctor = read_member(*vm, pattern, "constructor");
    if (ctor.thrown) return ctor;
    auto it = vm->globals.find("RegExp");
    if (it != vm->globals.end() && strict_equals(ctor.value, it->second)) return Completion::normal(pattern);
  }
  return construct_regexp_from(*vm, pattern, flags, pattern_is_regexp);
}

}  // namespace

Completion regexp_construct(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& pattern = arg_at(args, argc, 0);
  bool pattern_is_regexp = false;
  if (auto thrown = is_regexp(*vm, pattern, pattern_is_regexp)) return std::move(*thrown);
  return construct_regexp_from(*vm, pattern, arg_at(args, argc, 1), pattern_is_regexp);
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

}  // namespace

Completion string_replace(Vm& vm, const Value& self, const Value* args, size_t argc, bool all) {
  const Value& search = arg_at(args, argc, 0);
  const Value& replacement = arg_at(args, argc, 1);
  const char* method = all ? "replaceAll" : "replace";
  if (self.is_nullish())
    return throw_error(std::string("TypeError: String.prototype.") + method + " called on null or undefined");
  if (all)
    if (std::optional<Completion> refused = refuse_non_global_pattern(vm, search, method)) return std::move(*refused);
  // ECMA-262 §22.1.3.19 step 2: a pattern object's @@replace method (read
  // once, getters run) does the work; one that is not callable is a TypeError.
  if (auto done = delegate_to_method(search, "@@replace", self, replacement, 2)) return std::move(*done);
  std::string input;
  if (auto thrown = text_of_arg(self, input)) return std::move(*thrown);
  std::string search_text;
  if (auto thrown = text_of_arg(search, search_text)) return std::move(*thrown);
  const bool functional = is_callable(replacement);
  std::string replacement_text;
  if (!functional)
    if (auto thrown = text_of_arg(replacement, replacement_text)) return std::move(*thrown);
  return replace_text_pattern(vm, input, search_text, replacement, replacement_text, functional, all);
}

namespace {

// SameValue (ECMA-262 §7.2.10) of two lastIndex values.
bool same_last_index(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    if (std::isnan(x) && std::isnan(y)) return true;
    return x == y && std::signbit(x) == std::signbit(y);
  }
  return strict_equals(a, b);
}

// The most results a loop of script exec calls gathers, and the most
// captures a script result may claim: past them a RangeError.
constexpr size_t kMaxScriptResults = size_t{1} << 24;
constexpr uint64_t kMaxScriptCaptures = uint64_t{1} << 16;

// ToString(? Get(result, "0")) of an exec result.
std::optional<Completion> matched_text_of(Vm& vm, const Value& result, std::string& out) {
  Completion got = read_index(vm, result, Value::number(0));
  if (got.thrown) return got;
  return text_of_arg(got.value, out);
}

// The results of RegExpExec calls (ECMA-262 §22.2.6.8 step 6, §22.2.6.11
// steps 10-11): one unless global, else from lastIndex 0 until null, an
// empty match moving lastIndex on; `matched` receives each ToString of "0"
// when given (a global search reads it either way).
std::optional<Completion> collect_exec_results(Vm& vm, const Value& rx, const Value& text, bool global,
                                               std::vector<Value>& results, std::vector<Value>* matched) {
  if (global)
    if (auto thrown = write_last_index(vm, rx, 0)) return thrown;
  for (;;) {
    Completion r = regexp_exec_of(vm, rx, text);
    if (r.thrown) return r;
    if (r.value.is_null()) return std::nullopt;
    results.push_back(r.value);
    if (!global) return std::nullopt;
    std::string first;
    if (auto thrown = matched_text_of(vm, r.value, first)) return thrown;
    if (first.empty())
      if (auto thrown = regexp_advance_last_index(vm, rx)) return thrown;
    if (matched) matched->push_back(Value::from_string(std::move(first)));
    if (results.size() > kMaxScriptResults) return throw_error("RangeError: too many matches");
  }
}

// ECMA-262 §22.2.6.8 steps 6-7 with the built-in exec: every match from 0.
Completion global_match_builtin(const Value& rx, const Value& text) {
  const Regex& re = compiled_of(rx);
  if (!regexp_last_index_writable(rx)) return throw_error(std::string(kReadOnlyLastIndex));
  const std::u32string subject = base::utf8_to_utf32(text.str());
  base::Result<std::vector<RegexMatch>> all = all_matches(re, subject, text);
  if (!all) return search_failure(all.error());
  set_regexp_last_index(rx, Value::number(0));
  if (all->empty()) return Completion::normal(Value::null());
  std::vector<Value> items;
  for (const RegexMatch& m : *all) items.push_back(Value::from_string(text_of(subject, m.start, m.end)));
  return Completion::normal(Value::new_array(std::move(items)));
}

// RegExp.prototype[@@match] (ECMA-262 §22.2.6.8).
Completion regexp_symbol_match(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, "[Symbol.match]", args, argc, call)) return std::move(*refused);
  Vm& vm = *call.vm;
  std::string flags;
  if (auto thrown = read_flags(vm, self, flags)) return std::move(*thrown);
  if (!has_flag(flags, 'g')) return regexp_exec_of(vm, self, call.text);
  bool builtin = false;
  if (auto thrown = exec_is_builtin(vm, self, builtin)) return std::move(*thrown);
  if (builtin && compiled_of(self).global) return global_match_builtin(self, call.text);
  std::vector<Value> results, found;
  if (auto thrown = collect_exec_results(vm, self, call.text, true, results, &found)) return std::move(*thrown);
  if (found.empty()) return Completion::normal(Value::null());
  return Completion::normal(Value::new_array(std::move(found)));
}

// RegExp.prototype[@@search] (ECMA-262 §22.2.6.12): lastIndex is 0 for
// the search and put back after.
Completion regexp_symbol_search(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, "[Symbol.search]", args, argc, call)) return std::move(*refused);
  Vm& vm = *call.vm;
  Completion previous = read_member(vm, self, "lastIndex");
  if (previous.thrown) return previous;
  const Value zero = Value::number(0);
  if (!same_last_index(previous.value, zero)) {
    Completion set = write_member(vm, self, "lastIndex", zero, {}, true);
    if (set.thrown) return set;
  }
  Completion r = regexp_exec_of(vm, self, call.text);
  if (r.thrown) return r;
  Completion current = read_member(vm, self, "lastIndex");
  if (current.thrown) return current;
  if (!same_last_index(current.value, previous.value)) {
    Completion set = write_member(vm, self, "lastIndex", previous.value, {}, true);
    if (set.thrown) return set;
  }
  if (r.value.is_null()) return Completion::normal(Value::number(-1));
  return read_member(vm, r.value, "index");
}

// The replacement of one match found by the built-in exec, appended to `out`.
std::optional<Completion> append_builtin_replacement(Vm& vm, std::string& out, const Regex& re, const RegexMatch& m,
                                                     std::u32string_view subject, const Value& text,
                                                     const Value& replacement, std::string_view replacement_text,
                                                     bool functional) {
  if (!functional) {
    substitute(out, replacement_text, RegexMatchPieces{re, m, subject});
    return std::nullopt;
  }
  std::vector<Value> call_args{Value::from_string(text_of(subject, m.start, m.end))};
  for (const auto& capture : m.captures)
    call_args.push_back(capture ? Value::from_string(text_of(subject, capture->first, capture->second)) : Value());
  call_args.push_back(Value::number(static_cast<double>(m.start)));
  call_args.push_back(text);
  if (!re.named_groups.empty()) call_args.push_back(named_groups_of(re, m, subject));
  return append_replacement(vm, out, replacement, std::move(call_args));
}

// ECMA-262 §22.2.6.11 with the built-in exec: the matches are found by the
// compiled pattern at once (a global one from 0), then replaced in order.
Completion replace_builtin(Vm& vm, const Value& rx, const Value& text, bool global, const Value& replacement,
                           const std::string& replacement_text, bool functional) {
  const std::u32string subject = base::utf8_to_utf32(text.str());
  const Regex& re = compiled_of(rx);
  std::vector<RegexMatch> matches;
  if (global) {
    if (!regexp_last_index_writable(rx)) return throw_error(std::string(kReadOnlyLastIndex));
    base::Result<std::vector<RegexMatch>> found = all_matches(re, subject, text);
    if (!found) return search_failure(found.error());
    matches = std::move(*found);
    set_regexp_last_index(rx, Value::number(0));
  } else {
    uint64_t last_index = 0;
    if (auto thrown = last_index_of(rx, last_index)) return std::move(*thrown);
    base::Result<std::optional<RegexMatch>> m = builtin_exec(rx, subject, text, last_index);
    if (!m) return search_failure(m.error());
    if (*m) matches.push_back(std::move(**m));
  }
  if (literal_copies_pass_bound(functional, replacement_text, matches.size()))
    return throw_error("RangeError: Invalid string length");
  std::string out;
  out.reserve(text.str().size());
  size_t done = 0;
  for (const RegexMatch& m : matches) {
    out += text_of(subject, done, m.start);
    if (auto thrown = append_builtin_replacement(vm, out, re, m, subject, text, replacement, replacement_text, functional))
      return std::move(*thrown);
    if (out.size() > kMaxReplacedBytes) return throw_error("RangeError: Invalid string length");
    done = m.end;
  }
  out += text_of(subject, done, subject.size());
  return Completion::normal(Value::from_string(std::move(out)));
}

// The pieces of a match a script exec gave, for substitute: its captures
// as read from it, and the named captures object, whose reads may throw
// (the first error is kept and the substitution is then discarded).
struct ResultPieces {
  Vm& vm;
  std::u32string_view subject;
  std::string_view matched_text;
  size_t position, match_length;
  const std::vector<Value>& captures;  // undefined or a string each
  const Value& named_captures;
  mutable std::optional<Completion> error;

  size_t groups() const { return captures.size(); }
  bool has_names() const { return !named_captures.is_undefined(); }
  void matched(std::string& out) const { out += matched_text; }
  void before(std::string& out) const { out += text_of(subject, 0, position); }
  void after(std::string& out) const {
    const size_t tail = std::min(position + match_length, subject.size());
    out += text_of(subject, tail, subject.size());
  }
  void capture(size_t i, std::string& out) const {
    if (captures[i - 1].is_str()) out += captures[i - 1].str();
  }
  void named(std::string_view name, std::string& out) const {
    if (error) return;
    Completion got = read_member(vm, named_captures, script_key(name));
    if (got.thrown) {
      error = std::move(got);
      return;
    }
    if (got.value.is_undefined()) return;
    std::string text;
    if (auto thrown = text_of_arg(got.value, text)) error = std::move(*thrown);
    out += text;
  }
};

// ECMA-262 §22.2.6.11 steps 14-15 for one result of a script exec: its
// replacement appended to `out` where it does not overlap the one before.
std::optional<Completion> append_result_replacement(Vm& vm, std::string& out, size_t& next_source,
                                                    const Value& result, std::u32string_view subject,
                                                    const Value& text, const Value& replacement,
                                                    std::string_view replacement_text, bool functional) {
  Completion length = read_member(vm, result, "length");
  if (length.thrown) return length;
  double n = 0;
  if (auto thrown = number_of_arg(length.value, n)) return thrown;
  const uint64_t result_length = to_length(n);
  if (result_length > kMaxScriptCaptures) return throw_error("RangeError: too many captures");
  const size_t capture_count = result_length == 0 ? 0 : static_cast<size_t>(result_length - 1);
  std::string matched;
  if (auto thrown = matched_text_of(vm, result, matched)) return thrown;
  const size_t match_length = base::utf8_to_utf32(matched).size();
  Completion index = read_member(vm, result, "index");
  if (index.thrown) return index;
  double at = 0;
  if (auto thrown = number_of_arg(index.value, at)) return thrown;
  const size_t position = std::isnan(at) || at <= 0 ? 0 : at >= static_cast<double>(subject.size()) ? subject.size() : static_cast<size_t>(at);
  std::vector<Value> captures;
  for (size_t i = 1; i <= capture_count; ++i) {
    Completion c = read_index(vm, result, Value::number(static_cast<double>(i)));
    if (c.thrown) return c;
    if (!c.value.is_undefined()) {
      std::string capture_text;
      if (auto thrown = text_of_arg(c.value, capture_text)) return thrown;
      c.value = Value::from_string(std::move(capture_text));
    }
    captures.push_back(std::move(c.value));
  }
  Completion named = read_member(vm, result, "groups");
  if (named.thrown) return named;
  std::string replaced;
  if (functional) {
    std::vector<Value> call_args{Value::from_string(matched)};
    for (const Value& c : captures) call_args.push_back(c);
    call_args.push_back(Value::number(static_cast<double>(position)));
    call_args.push_back(text);
    if (!named.value.is_undefined()) call_args.push_back(named.value);
    if (auto thrown = append_replacement(vm, replaced, replacement, std::move(call_args))) return thrown;
  } else {
    if (!named.value.is_undefined() && named.value.is_nullish())
      return throw_error("TypeError: Cannot convert undefined or null to object");
    ResultPieces pieces{vm, subject, matched, position, match_length, captures, named.value, std::nullopt};
    substitute(replaced, replacement_text, pieces);
    if (pieces.error) return std::move(pieces.error);
  }
  if (position >= next_source) {
    out += text_of(subject, next_source, position);
    out += replaced;
    next_source = position + match_length;
  }
  if (out.size() > kMaxReplacedBytes) return throw_error("RangeError: Invalid string length");
  return std::nullopt;
}

// RegExp.prototype[@@replace] (ECMA-262 §22.2.6.11).
Completion regexp_symbol_replace(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, "[Symbol.replace]", args, argc, call)) return std::move(*refused);
  Vm& vm = *call.vm;
  const Value& replacement = arg_at(args, argc, 1);
  const bool functional = is_callable(replacement);
  std::string replacement_text;
  if (!functional)
    if (auto thrown = text_of_arg(replacement, replacement_text)) return std::move(*thrown);
  std::string flags;
  if (auto thrown = read_flags(vm, self, flags)) return std::move(*thrown);
  const bool global = has_flag(flags, 'g');
  bool builtin = false;
  if (auto thrown = exec_is_builtin(vm, self, builtin)) return std::move(*thrown);
  if (builtin && global == compiled_of(self).global)
    return replace_builtin(vm, self, call.text, global, replacement, replacement_text, functional);
  std::vector<Value> results;
  if (auto thrown = collect_exec_results(vm, self, call.text, global, results, nullptr)) return std::move(*thrown);
  const std::u32string subject = base::utf8_to_utf32(call.text.str());
  std::string out;
  size_t next_source = 0;
  for (const Value& result : results)
    if (auto thrown = append_result_replacement(vm, out, next_source, result, subject, call.text, replacement,
                                                replacement_text, functional))
      return std::move(*thrown);
  if (next_source < subject.size()) out += text_of(subject, next_source, subject.size());
  return Completion::normal(Value::from_string(std::move(out)));
}

// get RegExp[@@species] (ECMA-262 §22.2.5.2): the receiver.
Completion regexp_species_getter(const Value& self, const Value*, size_t) { return Completion::normal(self); }

// The realm's RegExp constructor, or undefined.
Value realm_regexp(Vm& vm) {
  auto it = vm.globals.find("RegExp");
  return it == vm.globals.end() ? Value() : it->second;
}

// SpeciesConstructor(rx, %RegExp%) (ECMA-262 §7.3.22).
Completion regexp_species_constructor(Vm& vm, const Value& rx) {
  Completion c = read_member(vm, rx, "constructor");
  if (c.thrown) return c;
  if (c.value.is_undefined()) return Completion::normal(realm_regexp(vm));
  if (!c.value.is_object_type()) return throw_error("TypeError: The .constructor property is not an object");
  Completion species = read_member(vm, c.value, "@@species");
  if (species.thrown) return species;
  if (species.value.is_nullish()) return Completion::normal(realm_regexp(vm));
  if (!is_constructor(species.value))
    return throw_error("TypeError: object.constructor[Symbol.species] is not a constructor");
  return species;
}

// Whether SpeciesConstructor(rx, %RegExp%) is sure to answer the realm's
// RegExp without running script: rx reads "constructor" as built, and
// RegExp's @@species getter is the built-in one.
bool species_is_builtin(Vm& vm, const Value& rx) {
  if (!reads_as_built(vm, rx, kConstructorMember)) return false;
  std::optional<Value> getter = get_own(realm_regexp(vm), "__get_@@species");
  return getter && getter->is_heap_kind(HeapKind::Native) && getter->native_fn() == regexp_species_getter;
}

// Construct(C, « rx, flags »): the expression a split or matchAll runs.
Completion construct_from(Vm& vm, const Value& ctor, const Value& rx, std::string flags) {
  Value ctor_args[2] = {rx, Value::from_string(std::move(flags))};
  return construct_with_new_target(vm, ctor, ctor_args, 2, ctor, "RegExp species");
}

// Whether `flags` and a RegExp's own flags hold the same letters.
bool same_flag_letters(std::string_view flags, std::string_view own) {
  for (char c : std::string_view("dgimsuvy"))
    if (has_flag(flags, c) != has_flag(own, c)) return false;
  return true;
}

// Whether a split may search with the expression's own compiled pattern:
// the species is the realm's RegExp, whose prototype's exec is the built-in
// one, and the flags read are the expression's own, without "y".
bool split_runs_builtin(Vm& vm, const Value& rx, const Value& ctor, std::string_view flags) {
  if (!rx.is_heap_kind(HeapKind::Regex) || has_flag(flags, 'y') || !same_flag_letters(flags, rx.regex()->flags))
    return false;
  const Value regexp = realm_regexp(vm);
  if (!ctor.is_heap() || !strict_equals(ctor, regexp)) return false;
  if (reads_as_built(vm, rx, kExecMember)) return true;
  std::optional<Value> proto = get_own(regexp, "prototype");
  if (!proto) return false;
  Completion exec = read_member(vm, *proto, "exec");
  return !exec.thrown && is_builtin_exec(exec.value);
}

// ECMA-262 §22.2.6.14 RegExp.prototype[@@split] with the built-in exec:
// the pieces between matches, each match's captures spliced in after its
// piece; an empty match at the end of the text or where the last one ended
// splits nothing.
Completion split_builtin(const Value& text, const Value& separator, uint32_t lim) {
  const std::u32string subject = base::utf8_to_utf32(text.str());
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
    if (found.end == piece_start || (found.end == found.start && found.start == piece_start)) {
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

// ECMA-262 §22.2.6.14 steps 19-25 over a splitter of the species: sticky
// searches at each position, a match's end read from its lastIndex.
Completion split_with_splitter(Vm& vm, const Value& splitter, const Value& text, uint32_t lim) {
  std::vector<Value> out;
  if (lim == 0) return Completion::normal(Value::new_array({}));
  const std::u32string subject = base::utf8_to_utf32(text.str());
  const size_t size = subject.size();
  if (size == 0) {
    Completion z = regexp_exec_of(vm, splitter, text);
    if (z.thrown) return z;
    if (z.value.is_null()) out.push_back(text);
    return Completion::normal(Value::new_array(std::move(out)));
  }
  size_t p = 0, q = 0;
  // Each step moves q on or ends a piece; a script exec that moves lastIndex
  // back could loop, so the steps are bounded.
  uint64_t steps_left = 16 * static_cast<uint64_t>(size) + 1'000'000;
  while (q < size) {
    if (steps_left-- == 0) return throw_error("RangeError: split did not finish");
    if (auto thrown = write_last_index(vm, splitter, q)) return std::move(*thrown);
    Completion z = regexp_exec_of(vm, splitter, text);
    if (z.thrown) return z;
    if (z.value.is_null()) {
      ++q;
      continue;
    }
    uint64_t e = 0;
    if (auto thrown = read_last_index(vm, splitter, e)) return std::move(*thrown);
    e = std::min<uint64_t>(e, size);
    if (e == p) {
      ++q;
      continue;
    }
    out.push_back(Value::from_string(text_of(subject, p, q)));
    if (out.size() == lim) return Completion::normal(Value::new_array(std::move(out)));
    p = static_cast<size_t>(e);
    Completion length = read_member(vm, z.value, "length");
    if (length.thrown) return length;
    double n = 0;
    if (auto thrown = number_of_arg(length.value, n)) return std::move(*thrown);
    const uint64_t captures = to_length(n) == 0 ? 0 : to_length(n) - 1;
    if (captures > kMaxScriptCaptures) return throw_error("RangeError: too many captures");
    for (uint64_t i = 1; i <= captures; ++i) {
      Completion c = read_index(vm, z.value, Value::number(static_cast<double>(i)));
      if (c.thrown) return c;
      out.push_back(std::move(c.value));
      if (out.size() == lim) return Completion::normal(Value::new_array(std::move(out)));
    }
    q = p;
  }
  out.push_back(Value::from_string(text_of(subject, std::min(p, size), size)));
  return Completion::normal(Value::new_array(std::move(out)));
}

// The limit of a split: 2^32 - 1 for undefined, else ToUint32(limit).
std::optional<Completion> split_limit(const Value& limit, uint32_t& lim) {
  lim = 0xffffffffu;
  if (limit.is_undefined()) return std::nullopt;
  double n = 0;
  if (auto thrown = number_of_arg(limit, n)) return thrown;
  lim = base::to_uint32(n);
  return std::nullopt;
}

// RegExp.prototype[@@split] (ECMA-262 §22.2.6.14).
Completion regexp_symbol_split(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, "[Symbol.split]", args, argc, call)) return std::move(*refused);
  Vm& vm = *call.vm;
  Completion ctor = species_is_builtin(vm, self) ? Completion::normal(realm_regexp(vm)) : regexp_species_constructor(vm, self);
  if (ctor.thrown) return ctor;
  std::string flags;
  if (auto thrown = read_flags(vm, self, flags)) return std::move(*thrown);
  const Value& limit = arg_at(args, argc, 1);
  uint32_t lim = 0xffffffffu;
  if (split_runs_builtin(vm, self, ctor.value, flags)) {
    if (auto thrown = split_limit(limit, lim)) return std::move(*thrown);
    return split_builtin(call.text, self, lim);
  }
  std::string sticky_flags = flags;
  if (!has_flag(flags, 'y')) sticky_flags += 'y';
  Completion splitter = construct_from(vm, ctor.value, self, std::move(sticky_flags));
  if (splitter.thrown) return splitter;
  if (auto thrown = split_limit(limit, lim)) return std::move(*thrown);
  return split_with_splitter(vm, splitter.value, call.text, lim);
}

// RegExp.prototype[@@matchAll] (ECMA-262 §22.2.6.9): an iterator over a
// new expression of the species, from this one's lastIndex.
Completion regexp_symbol_match_all(const Value& self, const Value* args, size_t argc) {
  SubjectCall call;
  if (auto refused = subject_of(self, "[Symbol.matchAll]", args, argc, call)) return std::move(*refused);
  Vm& vm = *call.vm;
  Completion ctor = regexp_species_constructor(vm, self);
  if (ctor.thrown) return ctor;
  std::string flags;
  if (auto thrown = read_flags(vm, self, flags)) return std::move(*thrown);
  Completion matcher = construct_from(vm, ctor.value, self, flags);
  if (matcher.thrown) return matcher;
  uint64_t last_index = 0;
  if (auto thrown = read_last_index(vm, self, last_index)) return std::move(*thrown);
  if (auto thrown = write_last_index(vm, matcher.value, last_index)) return std::move(*thrown);
  return Completion::normal(make_regexp_string_iterator(matcher.value, call.text, has_flag(flags, 'g')));
}


}  // namespace

namespace {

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
  method("@@match", regexp_symbol_match, "[Symbol.match]", 1);
  method("@@matchAll", regexp_symbol_match_all, "[Symbol.matchAll]", 1);
  method("@@search", regexp_symbol_search, "[Symbol.search]", 1);
  method("@@split", regexp_symbol_split, "[Symbol.split]", 2);
  method("@@replace", regexp_symbol_replace, "[Symbol.replace]", 2);
}

}  // namespace

Value make_regexp_constructor(const GlobalBindings&) {
  // RegExp.prototype's methods, not enumerable (ECMA-262 §22.2.6).
  std::vector<std::pair<std::string, Value>> pairs{{"exec", regex_method_native("exec")},
                                                   {"test", regex_method_native("test")},
                                                   {"toString", regex_method_native("toString")},
                                                   {"compile", regex_method_native("compile")},
                                                   {"__nonenum_compile", Value::boolean(true)},
                                                   {"__nonenum_exec", Value::boolean(true)},
                                                   {"__nonenum_test", Value::boolean(true)},
                                                   {"__nonenum_toString", Value::boolean(true)}};
  add_regexp_prototype_members(pairs);
  Value prototype = Value::object_from_pairs(std::move(pairs));
  std::vector<std::pair<std::string, Value>> members{{"escape", named_native(regexp_escape, "escape", 1)},
                                                     {"__nonenum_escape", Value::boolean(true)},
                                                     {"__get_@@species", named_native(regexp_species_getter, "get [Symbol.species]", 0)},
                                                     {"__nonenum_@@species", Value::boolean(true)},
                                                     {"__construct__", Value::new_native(regexp_construct)},
                                                     {"__call__", Value::new_native(regexp_call)},
                                                     {"prototype", std::move(prototype)},
                                                     {"__nonenum_prototype", Value::boolean(true)}};
  for (auto& accessor : regex_legacy_static_accessors()) members.push_back(std::move(accessor));
  return Value::object_from_pairs(std::move(members));
}

Value regex_method_native(std::string_view name) {
  if (name == "toString") return shared_named_native(regexp_to_string, "toString", 0);
  if (name == "compile") return shared_named_native(regexp_compile, "compile", 2);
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

// %RegExpStringIteratorPrototype% and its iterators (ECMA-262 §22.2.9): the
// matches of String.prototype.matchAll, found one step at a time through
// the expression's exec as it is at that step.
namespace {

// The iterator's slots, hidden keys no script can name.
constexpr const char* kMatcherSlot = "__rsi_matcher";
constexpr const char* kTextSlot = "__rsi_text";
constexpr const char* kGlobalSlot = "__rsi_global";
constexpr const char* kDoneSlot = "__rsi_done";

// %RegExpStringIteratorPrototype%.next (ECMA-262 §22.2.9.2.1).
Completion regexp_string_iterator_next(const Value& self, const Value*, size_t) {
  std::optional<Value> matcher = self.is_object() ? get_own(self, kMatcherSlot) : std::nullopt;
  if (!matcher) return throw_error("TypeError: %RegExpStringIterator%.next called on incompatible receiver");
  if (get_own(self, kDoneSlot).value_or(Value()).to_boolean()) return Completion::normal(iter_result_done());
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value text = get_own(self, kTextSlot).value_or(Value::from_str(""));
  Completion match = regexp_exec(*vm, *matcher, text);
  if (match.thrown) return match;
  if (match.value.is_null()) {
    set_property(self, kDoneSlot, Value::boolean(true));
    return Completion::normal(iter_result_done());
  }
  if (!get_own(self, kGlobalSlot).value_or(Value()).to_boolean()) {
    set_property(self, kDoneSlot, Value::boolean(true));
    return Completion::normal(iter_result_of(match.value, false));
  }
  Completion first = read_index(*vm, match.value, Value::number(0));
  if (first.thrown) return first;
  std::string matched;
  if (auto thrown = text_of_arg(first.value, matched)) return std::move(*thrown);
  if (matched.empty())
    if (auto thrown = regexp_advance_last_index(*vm, *matcher)) return std::move(*thrown);
  return Completion::normal(iter_result_of(match.value, false));
}

// One per Iterator prototype, as the list iterators' prototypes are.
Value regexp_string_iterator_prototype() {
  Value base = iterator_prototype();
  constexpr const char* kSlot = "__regexpstringiterproto__";
  if (std::optional<Value> made = get_own(base, kSlot); made && made->is_object()) return *made;
  Value proto = Value::object_from_pairs({{"next", named_native(regexp_string_iterator_next, "next", 0)},
                                          {"__nonenum_next", Value::boolean(true)},
                                          {"@@toStringTag", Value::from_str("RegExp String Iterator")},
                                          {"__nonenum_@@toStringTag", Value::boolean(true)},
                                          {"__nonwritable_@@toStringTag", Value::boolean(true)},
                                          {"__proto_override__", base}});
  set_property(base, kSlot, proto);
  return proto;
}

}  // namespace

Value make_regexp_string_iterator(const Value& matcher, const Value& text, bool global) {
  return Value::object_from_pairs({{kMatcherSlot, matcher},
                                   {kTextSlot, text},
                                   {kGlobalSlot, Value::boolean(global)},
                                   {kDoneSlot, Value::boolean(false)},
                                   {"__proto_override__", regexp_string_iterator_prototype()}});
}

}  // namespace js
