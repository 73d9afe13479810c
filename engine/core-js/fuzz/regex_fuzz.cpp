// Compiles and runs arbitrary patterns: the input is PATTERN \0 FLAGS \0 SUBJECT
// (missing parts are empty). Compilation and matching must never crash,
// whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "js/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t a = input.find('\0');
  std::string_view pattern = input.substr(0, a);
  std::string_view rest = a == std::string_view::npos ? std::string_view() : input.substr(a + 1);
  size_t b = rest.find('\0');
  std::string_view flags = rest.substr(0, b);
  std::string_view subject = b == std::string_view::npos ? std::string_view() : rest.substr(b + 1);
  auto re = js::Regex::compile(pattern, flags.substr(0, 8));
  if (!re) return 0;
  std::u32string text = base::utf8_to_utf32(subject);
  for (size_t start : {size_t{0}, text.size() / 2, text.size()}) {
    auto m = re->exec_at(text, start);
    if (m && *m) {
      const js::RegexMatch& found = **m;
      if (found.start < start || found.end > text.size() || found.captures.size() != re->group_count)
        __builtin_trap();
    }
  }
  return 0;
}
