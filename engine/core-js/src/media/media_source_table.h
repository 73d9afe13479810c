#pragma once
// The per-thread Media Source table: one entry per MediaSource made on this
// page, its id the entry's index. Shared by the script objects and the URL
// lookups of the media module only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/thread_cell.h"
#include "js/media_source.h"

namespace js {

struct MseTable {
  std::vector<MediaSourceEntry> entries;

  MediaSourceEntry* entry(uint64_t id) { return id < entries.size() ? &entries[id] : nullptr; }
  const MediaSourceEntry* entry(uint64_t id) const { return id < entries.size() ? &entries[id] : nullptr; }
  SourceBufferState* buffer(uint64_t id, uint64_t ix) {
    MediaSourceEntry* e = entry(id);
    return e && ix < e->buffers.size() ? &e->buffers[ix] : nullptr;
  }
  const SourceBufferState* buffer(uint64_t id, uint64_t ix) const {
    const MediaSourceEntry* e = entry(id);
    return e && ix < e->buffers.size() ? &e->buffers[ix] : nullptr;
  }
  // The first entry whose URL is `url`, byte for byte.
  MediaSourceEntry* entry_for_url(std::string_view url) {
    for (MediaSourceEntry& e : entries)
      if (!e.url.empty() && e.url == url) return &e;
    return nullptr;
  }
};

base::ThreadCell<MseTable>& mse_table();
// The largest buffered end over the entry's buffers, from 0, NaN ends ignored.
double mse_entry_buffered_end(const MediaSourceEntry& entry);

}  // namespace js
