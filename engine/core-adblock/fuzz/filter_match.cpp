// Any filter-list text and any request give an outcome without a crash; an
// exception or blocking outcome names a rule that the list holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adblock/cosmetic.h"
#include "adblock/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The text before the first NUL is the list; after it, the request URL.
  const size_t cut = input.find('\0');
  const std::string list(input.substr(0, cut));
  const std::string_view url = cut == std::string_view::npos ? std::string_view("https://a.test/x") : input.substr(cut + 1);
  const std::string texts[] = {list};
  const adblock::FilterEngine engine = adblock::FilterEngine::parse(texts);
  const adblock::MatchOutcome outcome = engine.match_request(url, "page.test", adblock::RequestType::Script);
  if (outcome.tag != adblock::MatchOutcome::Tag::NoMatch &&
      (!outcome.rule_text || list.find(*outcome.rule_text) == std::string::npos))
    std::abort();
  const adblock::CosmeticFilters filters = adblock::CosmeticFilters::parse(texts);
  const std::string names[] = {"ad", "banner"};
  (void)adblock::CosmeticFilters::hiding_css(filters.hiding_selectors("a.page.test", names, names, names));
  return 0;
}
