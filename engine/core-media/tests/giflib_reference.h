#pragma once
// giflib as the independent GIF decoder of the tests and benchmarks.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace media_test {

struct GifMemorySource {
  const std::vector<uint8_t>* data;
  size_t pos = 0;
};

// Opens `source` for giflib and reads the whole file (DGifSlurp); nullptr
// when giflib refuses it. Close with DGifCloseFile.
inline GifFileType* giflib_slurp(GifMemorySource& source) {
  int error = 0;
  GifFileType* gif = DGifOpen(&source, [](GifFileType* g, GifByteType* out, int n) {
    auto* s = static_cast<GifMemorySource*>(g->UserData);
    int k = static_cast<int>(std::min<size_t>(n, s->data->size() - s->pos));
    std::memcpy(out, s->data->data() + s->pos, k);
    s->pos += k;
    return k;
  }, &error);
  if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  return gif;
}

}  // namespace media_test
