// A flex container with styled items and measured lists built from the fuzz
// bytes, laid out by layout_flex. Lines "name: value" style the container
// until the first "--" line; each "--" starts a new item (at most 64).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "layout/flex.h"
#include "layout/layout_box.h"
#include "layout/layout_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float seeds[5] = {0, 0, 0, 0, 0};
  const size_t seed_bytes = sizeof seeds;
  if (size >= seed_bytes) {
    std::memcpy(seeds, data, seed_bytes);
    data += seed_bytes;
    size -= seed_bytes;
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  css::StyleTable styles;
  layout::LayoutBox container;
  container.node = 1;
  container.width = seeds[4];
  container.height = seeds[3];
  css::PropertyMap* current = &styles[1].props;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line == "--") {
      if (container.children.size() >= 64) break;
      layout::LayoutBox child;
      // Every third item is anonymous; every fifth has an intrinsic size.
      std::size_t i = container.children.size();
      if (i % 3 != 2) {
        child.node = 2 + i;
        current = &styles[2 + i].props;
      }
      if (i % 5 == 4) child.intrinsic_size = std::pair{seeds[0], seeds[1]};
      container.children.push_back(std::move(child));
      continue;
    }
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) (*current)[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
  }
  std::vector<float> preferred, min_content, extra, cross;
  for (std::size_t i = 0; i < container.children.size(); ++i) {
    float k = static_cast<float>(i + 1);
    preferred.push_back(seeds[0] * k);
    if (i % 2 == 0) min_content.push_back(seeds[1] * k);
    extra.push_back(seeds[2]);
    if (i % 4 != 3) cross.push_back(seeds[3] * k);
  }
  if (seeds[2] > 0) layout::set_forced_height(seeds[2]);
  layout::layout_flex(container, styles, preferred, min_content, extra, cross, seeds[4]);
  if (layout::forced_height()) __builtin_trap();
  return 0;
}
