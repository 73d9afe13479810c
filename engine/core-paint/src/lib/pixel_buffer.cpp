/*
 * Presents image bytes in one way whether the buffer owns them or shares a vector, and computes a
 * 128-bit XXH3 digest of them on first request. Without a store, a buffer reads as empty and its
 * digest is two zeros.
 */
#include "paint/pixel_buffer.h"

#include <xxhash.h>

#include <mutex>

namespace paint {

struct PixelBuffer::Store {
  std::vector<uint8_t> bytes;
  std::shared_ptr<const std::vector<uint8_t>> shared;  // used instead of `bytes` when set
  mutable std::once_flag digest_once;
  mutable std::pair<uint64_t, uint64_t> digest{0, 0};
};

PixelBuffer::PixelBuffer(std::vector<uint8_t> bytes) {
  auto store = std::make_shared<Store>();
  store->bytes = std::move(bytes);
  store_ = std::move(store);
}

PixelBuffer::PixelBuffer(std::shared_ptr<const std::vector<uint8_t>> shared) {
  if (!shared) return;
  auto store = std::make_shared<Store>();
  store->shared = std::move(shared);
  store_ = std::move(store);
}

std::span<const uint8_t> PixelBuffer::bytes() const {
  if (!store_) return {};
  if (store_->shared) return *store_->shared;
  return store_->bytes;
}

std::pair<uint64_t, uint64_t> PixelBuffer::digest() const {
  if (!store_) return {0, 0};
  // Concurrent first callers share one computation: the others wait here until the digest is
  // written, so the read below needs no lock.
  std::call_once(store_->digest_once, [s = store_.get()] {
    const std::vector<uint8_t>& bytes = s->shared ? *s->shared : s->bytes;
    XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    s->digest = {h.low64, h.high64};
  });
  return store_->digest;
}

}  // namespace paint
