// Feeds arbitrary bytes to URLSearchParams as query text: parsing never
// crashes, and the serialised list parses back to the same entries and the
// same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/thread.h"
#include "js/page_location.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    const js::Value text = js::Value::from_str(input);
    const js::Value params = js::make_url_search_params(&text);
    auto first = js::search_params_pairs(params);
    if (!first || *first != js::parse_query_pairs(input)) __builtin_trap();
    const std::string serialised = js::serialize_query_pairs(*first);
    const js::Value again_text = js::Value::from_string(serialised);
    auto second = js::search_params_pairs(js::make_url_search_params(&again_text));
    if (!second || *second != *first) __builtin_trap();
    if (js::serialize_query_pairs(*second) != serialised) __builtin_trap();
  });
  return 0;
}
