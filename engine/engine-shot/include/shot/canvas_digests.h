#pragma once
// The two digests a capture seals over its pixels, the FNV-1a fingerprint
// and the receipt's raster digest, worked out beside the raster: a helper
// thread takes the rows the raster announces as drawn, copies them and feeds
// the copy to both digests in one pass, and once the canvas is whole what was
// copied before is compared with it. Rows that changed after they were announced are hashed again from the
// last saved state before them, so the values are always those of the final
// pixels.
#include <cstdint>
#include <memory>

#include "paint/canvas.h"
#include "paint/rasterize.h"
#include "shot/receipt.h"

namespace shot {

class CanvasDigests {
 public:
  CanvasDigests();
  // Stops the helper; the canvas it reads must outlive this object.
  ~CanvasDigests();
  CanvasDigests(const CanvasDigests&) = delete;
  CanvasDigests& operator=(const CanvasDigests&) = delete;

  // The callback to hand to the raster; it refers to this object.
  paint::RowsDrawn rows_drawn();

  // The announced canvas is whole and will not change again: the helper
  // takes all its rows, and needs no check of what it copies from now on.
  // The caller may do other work before `finish` while it goes on.
  void canvas_done(const paint::Canvas& canvas);

  struct Values {
    uint64_t fingerprint = 0;
    Digest raster{};
  };
  // The values of the whole canvas (the one announced, or any other: then
  // worked out here from the start).
  Values finish(const paint::Canvas& canvas);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace shot
