// libFuzzer target: a byte run read as a WebM file (header and every
// cluster), then each cluster's element read again on its own range.
#include <cstddef>
#include <cstdint>
#include <span>

#include "demux/ebml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto header = demux::read_webm_header(bytes)) (void)header->tracks.size();
  std::uint64_t frames = 0;
  for (const auto& cluster : demux::read_webm_clusters(bytes))
    for (const auto& block : cluster.blocks) {
      if (block.start > block.end || block.end > size) __builtin_trap();
      frames += block.end - block.start;
    }
  for (std::uint64_t pos = 0; pos < size && pos < 256; ++pos)
    if (auto h = demux::read_ebml_element_header(bytes, pos); h && h->size != demux::kEbmlUnknownSize)
      (void)demux::read_webm_cluster(bytes, h->data_start, h->data_start + h->size);
  return frames == ~0ull;
}
