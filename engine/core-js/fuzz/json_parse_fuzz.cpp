// Parses arbitrary bytes as JSON text: parsing never crashes, and whatever
// parses writes back to a text that parses to the same text again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/thread.h"
#include "js/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Completion first = js::json_parse(input);
    if (first.thrown) return;
    std::optional<std::string> text = js::json_stringify_value(first.value);
    if (!text) __builtin_trap();
    js::Completion second = js::json_parse(*text);
    if (second.thrown) __builtin_trap();
    if (js::json_stringify_value(second.value) != text) __builtin_trap();
  });
  return 0;
}
