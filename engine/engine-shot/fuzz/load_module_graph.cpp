// Arbitrary module texts through the graph loader over an in-memory
// fetcher: the input is split at "\n--\n" into modules served as
// https://m.test/N.js (N from 0), the first one being the root, so imports
// may be deep, wide, cyclic or bare. The graph bounds hold, every module is
// wrapped, and nothing reads outside its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shot/module_graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> modules;
  for (size_t at = 0; at <= input.size();) {
    const size_t cut = input.find("\n--\n", at);
    const size_t end = cut == std::string_view::npos ? input.size() : cut;
    modules.push_back(input.substr(at, end - at));
    at = end + 4;
  }
  size_t fetches = 0;
  const shot::ModuleSource source = [&](const url::Url& u) -> std::optional<std::string> {
    ++fetches;
    const std::string text = u.serialize();
    for (size_t i = 0; i < modules.size(); ++i)
      if (text == "https://m.test/" + std::to_string(i) + ".js") return std::string(modules[i]);
    // Any other module exists too, empty, so wide and deep graphs are reachable.
    return text.size() < 200 ? std::optional<std::string>("") : std::nullopt;
  };
  const std::vector<url::Url> roots{*url::parse("https://m.test/0.js")};
  const shot::ModuleGraph graph = shot::load_module_graph(roots, source);
  if (graph.modules.size() > shot::kMaxGraphModules || fetches > shot::kMaxGraphModules) std::abort();
  return 0;
}
