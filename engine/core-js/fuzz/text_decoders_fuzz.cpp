// Arbitrary bytes through the text decoders that take hostile input: a JSON
// string literal made of them, percent-decoding (lenient and strict) and
// unescape. None may crash; every text out is well-formed UTF-8, and every
// failure is the decoder's own error with one of its fixed messages.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/thread.h"
#include "base/utf8.h"
#include "js/builtins.h"
#include "js/json.h"

namespace {

void require_text(const js::Value& v) {
  if (!v.is_str() || !base::utf8_valid(v.str())) __builtin_trap();
}

void require_error(const js::Completion& c, std::string_view name, std::initializer_list<std::string_view> messages) {
  if (js::get_member(c.value, "name").to_string() != name) __builtin_trap();
  const std::string message = js::get_member(c.value, "message").to_string();
  for (std::string_view m : messages)
    if (message == m) return;
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The input as the inside of a JSON string literal.
    js::Completion literal = js::json_parse("\"" + std::string(input) + "\"");
    if (literal.thrown) {
      if (js::get_member(literal.value, "name").to_string() != "SyntaxError") __builtin_trap();
    } else {
      require_text(literal.value);
    }
    if (!base::utf8_valid(js::uri_decode(input))) __builtin_trap();
    if (!base::utf8_valid(js::unescape_text(input))) __builtin_trap();
    const js::Value arg = js::Value::from_str(input);
    for (auto decode : {js::decode_uri_component_native, js::decode_uri_native}) {
      js::Completion decoded = decode(js::Value(), &arg, 1);
      if (decoded.thrown) require_error(decoded, "URIError", {"URI malformed"});
      else require_text(decoded.value);
    }
  });
  return 0;
}
