// Arbitrary sheets through the @import inliner over an in-memory fetcher:
// the input is split at "\n--\n" into sheets served as https://f.test/N.css
// (N from 0), the first one also being the linked sheet, so imports may be
// deep, wide and cyclic. The import bound holds and nothing reads outside
// its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shot/style_sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sheets;
  for (size_t at = 0; at <= input.size();) {
    const size_t cut = input.find("\n--\n", at);
    const size_t end = cut == std::string_view::npos ? input.size() : cut;
    sheets.push_back(input.substr(at, end - at));
    at = end + 4;
  }
  size_t fetches = 0;
  const shot::ImportFetcher fetch = [&](const url::Url& u) -> std::optional<std::vector<uint8_t>> {
    ++fetches;
    const std::string text = u.serialize();
    for (size_t i = 0; i < sheets.size(); ++i)
      if (text == "https://f.test/" + std::to_string(i) + ".css")
        return std::vector<uint8_t>(sheets[i].begin(), sheets[i].end());
    return std::nullopt;
  };
  const url::Url root = *url::parse("https://f.test/0.css");
  std::vector<std::string> seen;
  const std::string out = shot::inline_imports(shot::rewrite_css_urls(sheets[0], root), root, fetch,
                                               shot::kImportDepth, seen);
  if (fetches > shot::kMaxImportsPerSheet || seen.size() > shot::kMaxImportsPerSheet) std::abort();
  (void)out;
  return 0;
}
