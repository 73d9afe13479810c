// The script engine's environment switches and the JIT gate. Every switch
// but OMBRIX_JIT_DEBUG is read once (base::env_value keeps it for the
// process); the comparisons with "1" and "0" are of the whole text.
#include <string_view>

#include "base/env.h"
#include "base/utf8.h"
#include "js/jit.h"

namespace js {

namespace {

// Turns environment variables into yes-or-no answers, a debug level and a list of script entries.
// Most accessors keep their answer in a function-local static filled at the first call, so a later
// change of the variable goes unnoticed. An unset variable equals no text here, which leaves the
// switches compared with "1" at their default. jit_enabled joins the process-wide answer with a
// flag of the calling thread.
bool text_is(const std::optional<std::string>& v, std::string_view want) { return v && *v == want; }

thread_local bool t_jit_off = false;

// Unicode White_Space: the ASCII blanks, NEL, NBSP and the space separators.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Steps by whole scalar values because some blanks take several bytes. For " a b ", begin stops at
// 1 and end moves to 2, then 4, giving "a b"; an all-blank text gives an empty view.
std::string_view trim_unicode_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t at = begin;
    if (!is_unicode_space(base::utf8_next(s, at))) break;
    begin = at;
  }
  size_t end = begin;  // the end of the last non-blank scalar value
  for (size_t pos = begin; pos < s.size();) {
    char32_t c = base::utf8_next(s, pos);
    if (!is_unicode_space(c)) end = pos;
  }
  return s.substr(begin, end - begin);
}

}  // namespace

bool jit_allowed_for_process() {
  static const bool allowed = !base::env_flag("OMBRIX_NO_JIT");
  return allowed;
}

bool native_jit_allowed() {
  static const bool allowed = !text_is(base::env_value("OMBRIX_NO_NATIVE_JIT"), "1");
  return allowed;
}

bool member_cache_switch_on() {
  static const bool on = !base::env_flag("OMBRIX_NO_IC");
  return on;
}

bool scope_cache_switch_on() {
  static const bool on = !base::env_flag("OMBRIX_NO_SCOPE_IC");
  return on;
}

bool resumable_await_switch_on() {
  static const bool on = !text_is(base::env_value("OMBRIX_NO_RESUMABLE_AWAIT"), "1");
  return on;
}

bool api_trace_on() {
  static const bool on = [] {
    const auto& v = base::env_value("OMBRIX_API_TRACE");
    // Anything but "0" turns tracing on, an empty text included.
    return v && *v != "0";
  }();
  return on;
}

// Blank pieces are dropped: "a, ,b" gives "a" and "b". The last piece has no comma, and substr
// with npos takes all that is left.
std::vector<std::string> split_switch_list(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    size_t comma = text.find(',');
    std::string_view piece = trim_unicode_space(text.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

const std::vector<std::string>& skipped_script_entries() {
  static const std::vector<std::string> entries = [] {
    const auto& v = base::env_value("OMBRIX_SKIP_SCRIPT");
    return v ? split_switch_list(*v) : std::vector<std::string>{};
  }();
  return entries;
}

bool jit_eager() {
  static const bool on = base::env_flag("OMBRIX_JIT_EAGER");
  return on;
}

int jit_debug_level() {
  std::optional<std::string> v = base::env_value_now("OMBRIX_JIT_DEBUG");
  // Only a single character from '1' to '4' counts; "0", "5" and "12" all give 0.
  if (!v || v->size() != 1 || (*v)[0] < '1' || (*v)[0] > '4') return 0;
  return (*v)[0] - '0';
}

// The thread flag can only switch the JIT off; clearing it does not override the process-wide
// refusal.
bool jit_enabled() { return jit_allowed_for_process() && !t_jit_off; }

void set_thread_jit_off(bool off) { t_jit_off = off; }

}  // namespace js
