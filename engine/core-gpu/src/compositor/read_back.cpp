// Texture readback: one copy into a buffer whose rows are padded to 256
// bytes, one wait, and the rows un-padded into a canvas.
#include "compositor/compositor_state.h"

namespace gpu {

// Turns a GPU texture into a tightly packed canvas on the host. read_back_texture records and
// submits the copy, blocks in map_read, and passes the mapped rows to unpad_rows while the staging
// buffer is still alive. padded_row_bytes gives the stride for both the copy and the unpacking,
// which must agree: a width of 100 needs 400 bytes and gets 512, while a width of 64 stays at 256.
uint64_t padded_row_bytes(uint32_t width) { return (uint64_t{width} * 4 + 255) & ~uint64_t{255}; }

// The span must cover height rows of padded_row bytes, as its length is not checked here.
paint::Canvas unpad_rows(std::span<const uint8_t> mapped, uint64_t padded_row, uint32_t width, uint32_t height) {
  paint::Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  const size_t row = size_t{width} * 4;
  canvas.pixels.reserve(row * height);
  for (uint32_t i = 0; i < height; ++i) {
    const uint8_t* start = mapped.data() + i * padded_row;
    canvas.pixels.insert(canvas.pixels.end(), start, start + row);
  }
  return canvas;
}

std::optional<paint::Canvas> read_back_texture(Device& device, const std::shared_ptr<Texture>& texture,
                                               uint32_t width, uint32_t height) {
  if (!texture || width == 0 || height == 0 || texel_bytes(texture->format()) != 4) return std::nullopt;
  const uint64_t padded_row = padded_row_bytes(width);
  std::shared_ptr<Buffer> staging =
      device.create_buffer("tex-readback", padded_row * height, buffer_usage::MapRead | buffer_usage::CopyDst);
  std::optional<Encoder> encoder = device.create_encoder("tex-copy");
  if (!staging || !encoder ||
      !encoder->copy_texture_to_buffer(texture, staging, static_cast<uint32_t>(padded_row), width, height) ||
      !device.submit(std::move(*encoder)))
    return std::nullopt;
  const std::optional<std::span<const uint8_t>> mapped = device.map_read(staging);
  if (!mapped) return std::nullopt;
  return unpad_rows(*mapped, padded_row, width, height);
}

}  // namespace gpu
