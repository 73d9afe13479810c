// The measured sizes of this thread's size containers, installed between the
// two style-and-layout passes.
#include "base/thread_cell.h"
#include "css/container_query.h"

namespace css {

namespace {

thread_local base::ThreadCell<ContainerSizes> container_sizes;

}  // namespace

void set_container_sizes(ContainerSizes sizes) { *container_sizes.borrow_mut() = std::move(sizes); }

std::optional<ContainerSize> container_size(uint64_t node) {
  auto sizes = container_sizes.borrow();
  auto it = sizes->find(node);
  if (it == sizes->end()) return std::nullopt;
  return it->second;
}

}  // namespace css
