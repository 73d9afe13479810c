// Every image of a GIF file composed onto the logical screen (GIF89a §23
// disposal methods), one full-canvas frame per image.
#include <cstring>
#include <new>
#include <optional>

#include "gif/gif_reader.h"
#include "media/gif.h"

namespace media {
namespace {

using namespace gif_detail;

// Settings from a graphic control extension, held until the next image uses them; the defaults
// apply to an image without one.
struct GraphicControl {
  uint8_t disposal = 0;
  bool transparent = false;
  uint8_t transparent_index = 0;
  uint32_t delay_ms = 0;
};

struct Rect {
  uint32_t left = 0, top = 0, width = 0, height = 0;
};

// Keeps the working canvas between images. For each image the caller runs dispose_previous(), then
// draw(), then copies canvas(); drawing first would let the old image's disposal erase part of the
// new one.
class Composer {
 public:
  // The canvas is made when the first image is drawn, so that a file that
  // fails before any image never allocates it.
  Composer(uint32_t width, uint32_t height) : width_(width), height_(height) {}

  // Disposal of the previous image, before the next one is read.
  void dispose_previous() {
    // Method 2 clears the old rectangle to transparent black and method 3 puts back the saved
    // pixels; other values leave the canvas as it is. Before the first draw the method is 0, so
    // the still empty canvas is not touched.
    if (previous_disposal_ == 2) {
      for_rows(previous_, [&](uint8_t* row, size_t) { std::memset(row, 0, size_t{previous_.width} * 4); });
    } else if (previous_disposal_ == 3 && saved_) {
      for_rows(previous_, [&](uint8_t* row, size_t offset) {
        std::memcpy(row, saved_->data() + offset, size_t{previous_.width} * 4);
      });
    }
  }

  void draw(const GifImage& image, const GraphicControl& control) {
    if (canvas_.empty()) canvas_.assign(size_t{width_} * height_ * 4, 0);  // transparent black
    std::optional<std::vector<uint8_t>> saved;
    if (control.disposal == 3) saved = canvas_;  // before drawing
    const size_t entries = image.table.size() / 3;
    const size_t decoded = image.indices.size();
    for (uint32_t y = 0; y < image.height; ++y) {
      uint8_t* row = &canvas_[((size_t{image.top} + y) * width_ + image.left) * 4];
      for (uint32_t x = 0; x < image.width; ++x) {
        const size_t at = size_t{y} * image.width + x;
        // Pixels past the end of short image data count as index 0, which may itself be the
        // transparent index.
        const uint8_t index = at < decoded ? image.indices[at] : 0;
        // Skipping the pixel lets what earlier images left on the canvas show through.
        if (control.transparent && index == control.transparent_index) continue;
        uint8_t* p = row + size_t{x} * 4;
        // An index beyond the colour table draws opaque black, for example index 7 with a 4-entry
        // table.
        if (index < entries) {
          std::memcpy(p, &image.table[3 * size_t{index}], 3);
        } else {
          p[0] = p[1] = p[2] = 0;
        }
        p[3] = 255;
      }
    }
    // Remembered for the next dispose_previous(), since an image's disposal takes effect only when
    // another image follows.
    previous_ = {image.left, image.top, image.width, image.height};
    previous_disposal_ = control.disposal;
    saved_ = std::move(saved);
  }

  const std::vector<uint8_t>& canvas() const { return canvas_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

 private:
  // Calls f with each row's first byte and its offset in the canvas. The offset also fits saved_,
  // which is a copy of the same size. The rectangle must lie inside the canvas, as nothing is
  // checked here.
  template <class F>
  void for_rows(const Rect& r, F f) {
    for (uint32_t y = 0; y < r.height; ++y) {
      size_t offset = ((size_t{r.top} + y) * width_ + r.left) * 4;
      f(&canvas_[offset], offset);
    }
  }

  uint32_t width_, height_;
  std::vector<uint8_t> canvas_;
  Rect previous_;
  uint8_t previous_disposal_ = 0;
  std::optional<std::vector<uint8_t>> saved_;
};

// Passed to read_gif_image with the Composer as context, so a bad rectangle is refused before its
// pixels are decoded and draw() can index rows without clipping. The fields are 16-bit values, so
// the sums stay below 2^17 and cannot wrap.
base::Result<void> check_inside_canvas(const GifImage& image, const void* context) {
  const auto& composer = *static_cast<const Composer*>(context);
  if (image.left + image.width > composer.width() || image.top + image.height > composer.height())
    return base::fail("GIF frame exceeds the canvas");
  return {};
}

// NETSCAPE2.0 application extension at `pos` (the 0x21 byte): the loop count
// when it is one, and where its sub-blocks start.
size_t read_application_extension(std::span<const uint8_t> data, size_t pos, uint32_t& loop_count) {
  if (data.size() - pos < 3) return pos + 2;  // too short: the skip reports it
  const uint8_t block_size = data[pos + 2];
  if (block_size != 11) return pos + 3 + block_size;
  // 18 bytes reach the end of the loop count: 3 up to the block size, 11 of identifier, then a
  // sub-block size of 3, the id 1 and two count bytes.
  if (data.size() - pos >= 18 && std::memcmp(&data[pos + 3], "NETSCAPE2.0", 11) == 0 && data[pos + 14] == 3 &&
      data[pos + 15] == 1)
    loop_count = read_le16(&data[pos + 16]);
  // Points at the first sub-block's size byte, so the caller skips the loop data like any other
  // sub-blocks.
  return pos + 14;
}

base::Result<GifAnimation> decode_animation(std::span<const uint8_t> data, uint64_t max_bytes) {
  auto header = read_gif_header(data);
  if (!header) return base::fail(header.error());
  if (header->width == 0 || header->height == 0) return base::fail("GIF has a zero-size canvas");
  if (auto ok = check_image_size(header->width, header->height); !ok) return base::fail(ok.error());
  const uint64_t frame_bytes = uint64_t{header->width} * header->height * 4;

  GifAnimation out;
  out.width = header->width;
  out.height = header->height;
  Composer composer(header->width, header->height);
  GraphicControl control;
  size_t pos = header->blocks;
  while (pos < data.size()) {
    const uint8_t byte = data[pos];
    if (byte == 0x3B) {
      if (out.frames.empty()) return base::fail("GIF had no frames");
      return out;
    }
    if (byte == 0x2C) {
      // Everything the animation holds once this image is drawn: the frames,
      // the working canvas and a saved copy for disposal method 3.
      const uint64_t canvases = out.frames.size() + 2 + (control.disposal == 3 ? 1 : 0);
      // Tested before the image is decoded. With two frames stored and disposal 3 the count is 2 +
      // 2 + 1 = 5, so a 100x100 canvas (40,000 bytes) needs a limit of at least 200,000.
      if (canvases * frame_bytes > max_bytes)
        return base::fail("GIF animation too large: more than " + std::to_string(max_bytes) + " bytes of frames");
      composer.dispose_previous();
      auto image = read_gif_image(data, pos, header->global_table, "GIF frame has no color table",
                                  check_inside_canvas, &composer);
      if (!image) return base::fail(image.error());
      composer.draw(*image, control);
      out.frames.push_back({composer.canvas(), control.delay_ms});
      // A control extension covers one image; without the reset its delay and transparency would
      // carry over to the next.
      control = {};
      pos = image->next;
      continue;
    }
    if (byte != 0x21) {
      ++pos;  // stray bytes between blocks are tolerated
      continue;
    }
    if (data.size() - pos < 2) return base::fail("truncated extension");
    size_t sub_blocks = pos + 2;
    if (data[pos + 1] == 0xF9) {
      if (data.size() - pos < 7) return base::fail("truncated graphic control extension");
      const uint8_t packed = data[pos + 3];
      control.disposal = (packed >> 2) & 7;
      control.transparent = packed & 1;
      // The file counts in hundredths of a second, so a stored 5 becomes 50 ms.
      control.delay_ms = read_le16(&data[pos + 4]) * 10;
      control.transparent_index = data[pos + 6];
      // Steps over the block by its declared size; with the usual 4 this is pos + 7, the
      // terminator that skip_sub_blocks expects.
      sub_blocks = pos + 3 + data[pos + 2];
    } else if (data[pos + 1] == 0xFF) {
      sub_blocks = read_application_extension(data, pos, out.loop_count);
    }
    auto next = skip_sub_blocks(data, sub_blocks);
    if (!next) return base::fail(next.error());
    pos = *next;
  }
  // Without the trailer byte the whole call fails, even when frames were already decoded.
  return base::fail("GIF ended before its trailer");
}

}  // namespace

namespace gif_detail {

// Frame and canvas buffers grow with the file's contents, so a failed allocation is turned into an
// ordinary error result here.
base::Result<GifAnimation> decode_gif_frames_within(std::span<const uint8_t> data, uint64_t max_bytes) {
  try {
    return decode_animation(data, max_bytes);
  } catch (const std::bad_alloc&) {
    return base::fail("out of memory");
  }
}

}  // namespace gif_detail

base::Result<GifAnimation> decode_gif_frames(std::span<const uint8_t> data) {
  return gif_detail::decode_gif_frames_within(data, kMaxGifAnimationBytes);
}

}  // namespace media
