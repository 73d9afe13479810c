#pragma once
// The shared, immutable RGBA8 pixels of an image item: copies of an item share
// one buffer through its reference count, and the buffer lives as long as the
// last item that refers to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace paint {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(std::vector<uint8_t> bytes);
  // Refers to bytes another owner keeps (a box's decoded image) without
  // copying them.
  explicit PixelBuffer(std::shared_ptr<const std::vector<uint8_t>> shared);

  std::span<const uint8_t> bytes() const;
  const uint8_t* data() const { return bytes().data(); }
  size_t size() const { return bytes().size(); }
  bool empty() const { return size() == 0; }
  // True when both refer to one stored buffer.
  bool shares_with(const PixelBuffer& other) const { return store_ == other.store_; }
  // A 128-bit digest of the bytes, computed on first use and kept with the
  // buffer, so hashing a list again never touches its pixels.
  std::pair<uint64_t, uint64_t> digest() const;

 private:
  struct Store;
  std::shared_ptr<const Store> store_;
};

}  // namespace paint
