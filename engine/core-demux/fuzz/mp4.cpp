// libFuzzer target: a byte run read as an MP4 initialization segment, then
// every top-level moof's time span against it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "demux/mp4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  demux::Mp4Init init;
  if (auto read = demux::read_mp4_init(bytes)) init = *read;
  else init.tracks.push_back({});
  std::uint64_t pos = 0;
  while (auto box = demux::read_mp4_box_header(bytes, pos)) {
    if (box->end <= pos) break;
    if (box->is("moof"))
      if (auto r = demux::mp4_fragment_time_range(bytes, box->content_start, box->end, init); r && !(r->start_ms <= r->end_ms))
        __builtin_trap();
    if (box->end > size) break;
    pos = box->end;
  }
  return 0;
}
