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
#include <vector>

#include "capsule/helper_cpu.h"
#include "capsule/pixel_digests.h"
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

}  // namespace

// One helper, started with the object, feeds the announced rows to both
// digests in one pass, a chunk at a time. It copies its chunk from the
// canvas into a small buffer of its own, sums the copy with XXH3 and hashes
// the copy, so the sum is of the very bytes that were hashed; it keeps its
// work only while the caller has not taken over. Once the canvas is whole
// the caller says so and the helper goes on: what it copies from then on is
// final. A helper with all rows hashed sums the final rows of the chunks
// copied before the canvas was done, from the bottom. At the finish the
// caller hashes the rows the helper has not done itself, at once, and the
// helper turns to those final sums, from the bottom, then ends: a helper that
// a busy machine schedules seldom is waited for by nobody but for the one
// chunk it may be reading, and the last rows are in the caller's cache. The
// caller then sums the early chunks not summed yet, from the top, and the
// digests are fed again from the first of them whose sum differs.
// The helper owns this state with the caller and ends on its own. It runs
// on any CPU but the caller's, so the raster it is woken by keeps its own.
struct CanvasDigests::Shared {
  // What the helper did: the digests' state before each chunk (`at[i]`; the
  // entry past the last chunk done is the state so far), the XXH3 sum of the
  // bytes each chunk it hashed held when it read them, and whether it read
  // them from the finished canvas (then the sum is not needed).
  struct Track {
    std::vector<PixelDigests> at;
    std::vector<XXH128_hash_t> sums;
    std::vector<uint8_t> read_final;
    uint32_t done = 0;     // rows hashed
    uint32_t claimed = 0;  // rows hashed or being hashed
  };

  explicit Shared(int cpu) : seat(cpu) {}

  // Keeps the helper off the CPU of the thread that renders, which made the object.
  OffCpuSeat seat;

  // Set by the first announcement, under the lock, and fixed after it.
  const uint8_t* pixels = nullptr;
  size_t row_bytes = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool started = false;
  bool usable_canvas = false;

  // Under the lock.
  Track track;
  uint32_t told = 0;     // rows the raster announced
  uint32_t reading = 0;  // helpers reading from the canvas
  uint32_t waiting = 0;  // helpers waiting for rows
  bool caller_waits = false;  // for the helper to end a read or a chunk
  bool done = false;     // the canvas will not change again
  bool hashing_taken = false;  // the caller hashes the rest: the helper ends
  bool taken = false;    // the caller has taken over: the helper ends

  // Fixed once the canvas is done: the rows that may have been copied before.
  uint32_t copied_early = 0;
  // The final sums of chunks: each chunk's is worked out by whoever claims
  // it first, the caller from the top, the helpers from `early_back` down.
  enum class SumState : uint8_t { Free, Claimed, Summed };
  std::vector<SumState> sum_state;
  std::vector<XXH128_hash_t> final_sums;
  size_t early_back = 0;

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

  void hash_rows() {
    const OffCpuSeat::Sitting sitting(seat);
    std::vector<uint8_t> chunk;
    for (;;) {
      uint32_t row = 0, last = 0;
      bool final = false;
      std::optional<PixelDigests> next;
      {
        std::unique_lock hold(lock);
        const auto ready = [&] {
          return taken || (!hashing_taken && started && usable_canvas && usable(told) > track.done);
        };
        while (!ready()) {
          // With no rows left to hash, or the hashing taken, the final sums
          // of the early chunks remain, from the bottom.
          if (done && (hashing_taken || track.done == height) && sum_early_chunk(hold)) continue;
          if (hashing_taken) return;
          ++waiting;
          moved.wait(hold);
          --waiting;
        }
        if (taken) return;
        row = track.done;
        last = std::min(row + kRowsPerChunk, usable(told));
        next = track.at[row / kRowsPerChunk];
        final = done;
        track.claimed = last;
        ++reading;
      }
      const std::span<const uint8_t> from = rows_of(pixels, row, last);
      chunk.assign(from.begin(), from.end());
      bool wake = false;
      {
        std::lock_guard hold(lock);
        --reading;
        wake = caller_waits;
      }
      if (wake) moved.notify_all();
      const XXH128_hash_t sum = final ? XXH128_hash_t{} : sum_of(chunk);
      next->update(chunk);
      {
        std::lock_guard hold(lock);
        if (taken) return;
        if (hashing_taken) continue;
        track.sums[row / kRowsPerChunk] = sum;
        track.read_final[row / kRowsPerChunk] = final;
        track.at[row / kRowsPerChunk + 1] = std::move(*next);
        track.done = last;
        wake = caller_waits;
      }
      if (wake) moved.notify_all();
    }
  }

  // A helper with no rows left sums the last early chunk nobody claimed;
  // false when there is none. Called and returns under `hold`.
  bool sum_early_chunk(std::unique_lock<std::mutex>& hold) {
    while (early_back > 0 && sum_state[early_back - 1] != SumState::Free) --early_back;
    if (early_back == 0) return false;
    const size_t i = --early_back;
    sum_state[i] = SumState::Claimed;
    ++reading;
    hold.unlock();
    const XXH128_hash_t sum = sum_of_final_chunk(i);
    hold.lock();
    final_sums[i] = sum;
    sum_state[i] = SumState::Summed;
    --reading;
    if (caller_waits) moved.notify_all();
    return true;
  }

  XXH128_hash_t sum_of_final_chunk(size_t i) const {
    const uint32_t row = static_cast<uint32_t>(i) * kRowsPerChunk;
    return sum_of(rows_of(pixels, row, std::min(row + kRowsPerChunk, height)));
  }

  // The caller's share: every early chunk no helper has claimed, from the top.
  void sum_early_chunks() {
    for (size_t i = 0; i < sum_state.size(); ++i) {
      {
        std::lock_guard hold(lock);
        if (sum_state[i] != SumState::Free) continue;
        sum_state[i] = SumState::Claimed;
      }
      const XXH128_hash_t sum = sum_of_final_chunk(i);
      std::lock_guard hold(lock);
      final_sums[i] = sum;
      sum_state[i] = SumState::Summed;
    }
  }

  // Without a helper the caller does the work alone.
  static std::shared_ptr<Shared> start_helper() {
    const int cpu = current_cpu();
    auto shared = std::make_shared<Shared>(cpu);
    (void)run_beside(cpu, [shared] { shared->hash_rows(); });
    return shared;
  }

  // Wakes the helper when it waits for rows; it cannot land on the raster's
  // CPU, wherever the raster has moved since the object was made.
  void announce(const paint::Canvas& canvas, uint32_t rows) {
    seat.follow();
    bool wake = false;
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
          track.at.assign(chunks() + 1, PixelDigests(width, height));
          track.sums.resize(chunks());
          track.read_final.resize(chunks());
        }
      }
      told = std::max(told, rows);
      wake = waiting > 0;
    }
    if (wake) moved.notify_all();
  }

  bool is_announced(const paint::Canvas& canvas) const {
    return usable_canvas && pixels == canvas.pixels.data() && width == canvas.width && height == canvas.height &&
           canvas.pixels.size() == size_t{row_bytes} * height;
  }

  // From here on the helper copies final rows, all of them.
  void canvas_done(const paint::Canvas& canvas) {
    {
      std::lock_guard hold(lock);
      if (done || taken || !is_announced(canvas)) return;
      done = true;
      told = height;
      copied_early = track.claimed;
      sum_state.assign(chunk_at(copied_early), SumState::Free);
      final_sums.resize(sum_state.size());
      early_back = sum_state.size();
    }
    moved.notify_all();
  }

  // The caller takes the hashing over: the digests as the helper left them
  // and the row they stand at. The helper's chunk under way, if any, is
  // dropped, and it ends.
  PixelDigests take_hashing(uint32_t& from) {
    PixelDigests at(width, height);
    {
      std::lock_guard hold(lock);
      hashing_taken = true;
      from = track.done;
      at = track.at[chunk_at(from)];
    }
    moved.notify_all();
    return at;
  }

  // Ends the helper's part; once this returns it reads the canvas no more.
  void take_over() {
    std::unique_lock hold(lock);
    taken = true;
    caller_waits = true;
    moved.notify_all();
    moved.wait(hold, [&] { return reading == 0; });
    caller_waits = false;
  }

  // The rows from which the digests must be fed again: the first chunk read
  // before the canvas was done whose final bytes are not those it hashed
  // (or the helper's last row). After the take-over, so every early chunk
  // is summed.
  uint32_t first_changed_row() const {
    for (uint32_t row = 0; row < track.done; row += kRowsPerChunk) {
      const size_t i = row / kRowsPerChunk;
      if (track.read_final[i]) continue;
      const XXH128_hash_t final = i < final_sums.size() ? final_sums[i] : sum_of_final_chunk(i);
      if (!same_sum(final, track.sums[i])) return row;
    }
    return track.done;
  }
};

CanvasDigests::CanvasDigests() : shared_(Shared::start_helper()) {}

CanvasDigests::~CanvasDigests() { shared_->take_over(); }

paint::RowsDrawn CanvasDigests::rows_drawn() {
  Shared* shared = shared_.get();
  return [shared](const paint::Canvas& canvas, uint32_t rows) { shared->announce(canvas, rows); };
}

void CanvasDigests::canvas_done(const paint::Canvas& canvas) { shared_->canvas_done(canvas); }

CanvasDigests::Values CanvasDigests::finish(const paint::Canvas& canvas) {
  Shared& s = *shared_;
  s.canvas_done(canvas);
  if (!s.is_announced(canvas)) {
    s.take_over();
    PixelDigests digests(canvas.width, canvas.height);
    digests.update(canvas.pixels);
    return {digests.fingerprint, digests.raster.finish()};
  }
  // The rows the helper has not hashed, while it sums the early chunks.
  uint32_t from = 0;
  PixelDigests digests = s.take_hashing(from);
  digests.update(s.rows_of(canvas.pixels.data(), from, s.height));
  s.sum_early_chunks();
  s.take_over();
  // Fixed from here on: the helper changes nothing once it is taken over.
  const uint32_t changed = s.first_changed_row();
  if (changed < from) {
    digests = s.track.at[Shared::chunk_at(changed)];
    digests.update(s.rows_of(canvas.pixels.data(), changed, s.height));
  }
  return {digests.fingerprint, digests.raster.finish()};
}

}  // namespace shot
