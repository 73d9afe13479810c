#include "shot/canvas_digests.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "shot/capsule.h"

namespace shot {

namespace {

// Rows hashed between two saved states: a late change costs at most this
// many rows more than the rows after it.
constexpr uint32_t kRowsPerChunk = 16;

}  // namespace

// Two helpers, started with the object: one copies the announced rows and
// digests the copy, the other fingerprints the copied rows, a chunk at a
// time, each keeping what it has done only while the caller has not taken
// over. Once the canvas is whole the caller takes over and goes on alone
// from what they kept, reading the final canvas: a helper that a busy
// machine does not schedule, or stops in the middle of a chunk, is never
// waited for, except while it copies from the canvas. The helpers own this
// state with the caller and end on their own.
struct CanvasDigests::Shared {
  // Set by the first announcement, under the lock, and fixed after it.
  const uint8_t* pixels = nullptr;
  size_t row_bytes = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool started = false;
  bool usable_canvas = false;
  // Left uninitialised: only rows copied from the canvas are ever read, and
  // its pages are first touched by the helper, not by the raster's thread.
  std::unique_ptr<uint8_t[]> copy;
  size_t copy_size = 0;
  std::vector<uint64_t> fingerprint_at;   // the hash before each chunk
  std::vector<RasterDigester> raster_at;  // the digester before each chunk

  // What the helpers kept, under the lock.
  std::optional<RasterDigester> raster_digester;
  uint64_t fingerprint = kCapsuleFingerprintStart;
  uint32_t told = 0;           // rows the raster announced
  uint32_t copied = 0;         // rows in the copy
  uint32_t digested = 0;       // rows in the raster digest
  uint32_t fingerprinted = 0;  // rows in the fingerprint
  bool copying = false;        // the copy helper is reading the canvas
  bool taken = false;          // the caller has taken over: helpers end

  std::mutex lock;
  std::condition_variable moved;

  size_t chunks() const { return (height + kRowsPerChunk - 1) / kRowsPerChunk; }
  // Rows that may be taken when `rows` are announced: whole chunks, or all.
  uint32_t usable(uint32_t rows) const { return rows >= height ? height : rows / kRowsPerChunk * kRowsPerChunk; }
  std::span<const uint8_t> rows_of(const uint8_t* base, uint32_t from, uint32_t to) const {
    return {base + size_t{from} * row_bytes, size_t{to - from} * row_bytes};
  }

  // Waits until `ready` holds or the caller takes over; false for the latter.
  template <class Ready>
  bool wait_for_work(std::unique_lock<std::mutex>& hold, Ready ready) {
    moved.wait(hold, [&] { return taken || (started && ready()); });
    return !taken;
  }

  void copy_and_digest_rows() {
    for (;;) {
      uint32_t row = 0, last = 0;
      std::optional<RasterDigester> next;
      {
        std::unique_lock hold(lock);
        if (!wait_for_work(hold, [&] { return usable_canvas && usable(told) > copied; })) return;
        row = copied;
        last = std::min(row + kRowsPerChunk, usable(told));
        copying = true;
        next = raster_digester;
      }
      std::memcpy(copy.get() + size_t{row} * row_bytes, pixels + size_t{row} * row_bytes,
                  size_t{last - row} * row_bytes);
      {
        std::lock_guard hold(lock);
        copying = false;
        if (!taken) copied = last;
      }
      moved.notify_all();
      next->update(rows_of(copy.get(), row, last));
      {
        std::lock_guard hold(lock);
        if (taken) return;
        raster_at[row / kRowsPerChunk] = *raster_digester;
        raster_digester = std::move(next);
        digested = last;
      }
    }
  }

  void fingerprint_rows() {
    for (;;) {
      uint32_t row = 0, last = 0;
      uint64_t h = 0;
      {
        std::unique_lock hold(lock);
        if (!wait_for_work(hold, [&] { return copied > fingerprinted; })) return;
        row = fingerprinted;
        last = std::min(row + kRowsPerChunk, copied);
        h = fingerprint;
      }
      h = capsule_fingerprint_continue(h, rows_of(copy.get(), row, last));
      {
        std::lock_guard hold(lock);
        if (taken) return;
        fingerprint_at[row / kRowsPerChunk] = fingerprint;
        fingerprint = h;
        fingerprinted = last;
      }
    }
  }

  static void start_helpers(const std::shared_ptr<Shared>& shared) {
    try {
      std::thread([shared] { shared->copy_and_digest_rows(); }).detach();
      std::thread([shared] { shared->fingerprint_rows(); }).detach();
    } catch (const std::system_error&) {
      // The caller does the work alone.
    }
  }

  void announce(const paint::Canvas& canvas, uint32_t rows) {
    {
      std::lock_guard hold(lock);
      if (!started) {
        started = true;
        if (!canvas.empty()) {
          usable_canvas = true;
          pixels = canvas.pixels.data();
          width = canvas.width;
          height = canvas.height;
          row_bytes = size_t{width} * 4;
          copy_size = canvas.pixels.size();
          copy.reset(new uint8_t[copy_size]);
          fingerprint_at.resize(chunks());
          raster_digester.emplace(width, height);
          raster_at.resize(chunks(), *raster_digester);
        }
      }
      told = std::max(told, rows);
    }
    moved.notify_all();
  }

  // Ends the helpers' part; once this returns no helper reads the canvas.
  void take_over() {
    std::unique_lock hold(lock);
    taken = true;
    moved.notify_all();
    moved.wait(hold, [&] { return !copying; });
  }
};

CanvasDigests::CanvasDigests() : shared_(std::make_shared<Shared>()) { Shared::start_helpers(shared_); }

CanvasDigests::~CanvasDigests() { shared_->take_over(); }

paint::RowsDrawn CanvasDigests::rows_drawn() {
  Shared* shared = shared_.get();
  return [shared](const paint::Canvas& canvas, uint32_t rows) { shared->announce(canvas, rows); };
}

CanvasDigests::Values CanvasDigests::finish(const paint::Canvas& canvas) {
  Shared& s = *shared_;
  s.take_over();
  // Fixed from here on: the helpers change nothing once they are taken over.
  const bool announced = s.usable_canvas && s.pixels == canvas.pixels.data() && s.width == canvas.width &&
                         s.height == canvas.height && canvas.pixels.size() == s.copy_size;
  if (!announced)
    return {capsule_fingerprint(canvas.pixels), receipt_raster_digest(canvas.width, canvas.height, canvas.pixels)};
  // The first chunk whose copied rows were drawn over afterwards.
  uint32_t valid = s.copied;
  for (uint32_t row = 0; row < s.copied; row += kRowsPerChunk) {
    const std::span<const uint8_t> now = s.rows_of(canvas.pixels.data(), row, std::min(row + kRowsPerChunk, s.copied));
    if (std::memcmp(now.data(), s.copy.get() + size_t{row} * s.row_bytes, now.size()) != 0) {
      valid = row;
      break;
    }
  }
  uint32_t from = std::min(s.fingerprinted, valid);
  uint64_t fingerprint = from == s.fingerprinted ? s.fingerprint : s.fingerprint_at[from / kRowsPerChunk];
  fingerprint = capsule_fingerprint_continue(fingerprint, s.rows_of(canvas.pixels.data(), from, s.height));
  from = std::min(s.digested, valid);
  RasterDigester raster = from == s.digested ? *s.raster_digester : s.raster_at[from / kRowsPerChunk];
  raster.update(s.rows_of(canvas.pixels.data(), from, s.height));
  return {fingerprint, raster.finish()};
}

}  // namespace shot
