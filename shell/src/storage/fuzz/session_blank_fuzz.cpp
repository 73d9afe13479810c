// Any snapshot text from the chrome gives an answer without a crash; one that
// is not JSON is blank.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "storage/sessions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool blank = storage::session_is_blank(text);
  if (!blank && !base::parse_json(text)) std::abort();
  return 0;
}
