#include "shot/canvas_digests.h"

#include <sys/random.h>
#include <xxhash.h>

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

bool same_sum(const XXH128_hash_t& a, const XXH128_hash_t& b) { return XXH128_isEqual(a, b) != 0; }

// The sums are seeded with a random value of this process: XXH3 is no
// cryptographic hash, and a page must not be able to work out, ahead of the
// capture, a redraw of announced rows that keeps their sum.
XXH64_hash_t process_sum_seed() {
  static const XXH64_hash_t seed = [] {
    XXH64_hash_t s = 0;
    // Without the kernel's bytes, the stack's randomised address still varies it.
    if (getrandom(&s, sizeof s, 0) != static_cast<ssize_t>(sizeof s))
      s = 0x9E3779B97F4A7C15ull ^ static_cast<XXH64_hash_t>(reinterpret_cast<uintptr_t>(&s));
    return s;
  }();
  return seed;
}

XXH128_hash_t sum_of(std::span<const uint8_t> bytes) {
  return XXH3_128bits_withSeed(bytes.data(), bytes.size(), process_sum_seed());
}

// What one helper did: the digest state before each chunk (`at[i]`; the
// entry past the last chunk done is the state so far) and the XXH3 sum of
// the bytes each chunk it hashed held when it read them.
template <class State>
struct Track {
  std::vector<State> at;
  std::vector<XXH128_hash_t> sums;
  uint32_t done = 0;  // rows hashed
};

}  // namespace

// Two helpers, started with the object: one feeds the announced rows to the
// raster digest, the other to the fingerprint, a chunk at a time. Each
// copies its chunk from the canvas into a small buffer of its own, sums the
// copy with XXH3 and hashes the copy, so the sum is of the very bytes that
// were hashed; it keeps its work only while the caller has not taken over.
// Once the canvas is whole the caller takes over, sums the final rows, and
// goes on alone from the first chunk whose sum differs: a helper that a busy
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

  // Under the lock.
  Track<RasterDigester> raster;
  Track<uint64_t> fingerprint;
  uint32_t told = 0;     // rows the raster announced
  uint32_t reading = 0;  // helpers copying from the canvas
  bool taken = false;    // the caller has taken over: helpers end

  std::mutex lock;
  std::condition_variable moved;

  size_t chunks() const { return chunk_at(height); }
  // The index of the state before `row`, which starts a chunk or is the last row's end.
  static size_t chunk_at(uint32_t row) { return (row + kRowsPerChunk - 1) / kRowsPerChunk; }
  // Rows that may be taken when `rows` are announced: whole chunks, or all.
  uint32_t usable(uint32_t rows) const { return rows >= height ? height : rows / kRowsPerChunk * kRowsPerChunk; }
  std::span<const uint8_t> rows_of(const uint8_t* base, uint32_t from, uint32_t to) const {
    return {base + size_t{from} * row_bytes, size_t{to - from} * row_bytes};
  }

  static void feed(RasterDigester& state, std::span<const uint8_t> rows) { state.update(rows); }
  static void feed(uint64_t& state, std::span<const uint8_t> rows) { state = capsule_fingerprint_continue(state, rows); }

  template <class State>
  void hash_rows(Track<State>& track) {
    std::vector<uint8_t> chunk;
    for (;;) {
      uint32_t row = 0, last = 0;
      std::optional<State> next;
      {
        std::unique_lock hold(lock);
        moved.wait(hold, [&] { return taken || (started && usable_canvas && usable(told) > track.done); });
        if (taken) return;
        row = track.done;
        last = std::min(row + kRowsPerChunk, usable(told));
        next = track.at[row / kRowsPerChunk];
        ++reading;
      }
      const std::span<const uint8_t> from = rows_of(pixels, row, last);
      chunk.assign(from.begin(), from.end());
      {
        std::lock_guard hold(lock);
        --reading;
      }
      moved.notify_all();
      const XXH128_hash_t sum = sum_of(chunk);
      feed(*next, chunk);
      {
        std::lock_guard hold(lock);
        if (taken) return;
        track.sums[row / kRowsPerChunk] = sum;
        track.at[row / kRowsPerChunk + 1] = std::move(*next);
        track.done = last;
      }
    }
  }

  static void start_helpers(const std::shared_ptr<Shared>& shared) {
    try {
      std::thread([shared] { shared->hash_rows(shared->raster); }).detach();
      std::thread([shared] { shared->hash_rows(shared->fingerprint); }).detach();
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
          raster.at.assign(chunks() + 1, RasterDigester(width, height));
          raster.sums.resize(chunks());
          fingerprint.at.assign(chunks() + 1, kCapsuleFingerprintStart);
          fingerprint.sums.resize(chunks());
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
    moved.wait(hold, [&] { return reading == 0; });
  }

  // The rows from which `track` must be hashed again: the first chunk whose
  // final bytes are not those it hashed. `final_sums` grows as needed.
  template <class State>
  uint32_t first_changed_row(const Track<State>& track, const uint8_t* now,
                             std::vector<XXH128_hash_t>& final_sums) const {
    for (uint32_t row = 0; row < track.done; row += kRowsPerChunk) {
      const size_t i = row / kRowsPerChunk;
      if (i == final_sums.size()) final_sums.push_back(sum_of(rows_of(now, row, std::min(row + kRowsPerChunk, height))));
      if (!same_sum(final_sums[i], track.sums[i])) return row;
    }
    return track.done;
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
                         s.height == canvas.height && canvas.pixels.size() == size_t{s.row_bytes} * s.height;
  if (!announced)
    return {capsule_fingerprint(canvas.pixels), receipt_raster_digest(canvas.width, canvas.height, canvas.pixels)};
  const uint8_t* now = canvas.pixels.data();
  std::vector<XXH128_hash_t> final_sums;
  uint32_t from = s.first_changed_row(s.fingerprint, now, final_sums);
  const uint64_t fingerprint =
      capsule_fingerprint_continue(s.fingerprint.at[Shared::chunk_at(from)], s.rows_of(now, from, s.height));
  from = s.first_changed_row(s.raster, now, final_sums);
  RasterDigester raster = s.raster.at[Shared::chunk_at(from)];
  raster.update(s.rows_of(now, from, s.height));
  return {fingerprint, raster.finish()};
}

}  // namespace shot
