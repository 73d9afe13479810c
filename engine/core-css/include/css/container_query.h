#pragma once
// Container queries: @container preludes, condition evaluation against a
// container's measured size, and the per-thread map of measured sizes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/hash.h"
#include "css/stylesheet.h"

namespace css {

struct ContainerSize {
  float inline_size = 0;
  float block_size = 0;
};

using ContainerSizes = std::unordered_map<uint64_t, ContainerSize, base::RandomHash>;

ContainerCondition parse_container_prelude(std::string_view prelude);

// `block_size` is NaN for an inline-size container.
bool eval_container_condition(std::string_view condition, float inline_size, float block_size,
                              float font_size);

// Installs the measured sizes of this thread's size containers (keyed by node id).
void set_container_sizes(ContainerSizes sizes);
std::optional<ContainerSize> container_size(uint64_t node);

}  // namespace css
