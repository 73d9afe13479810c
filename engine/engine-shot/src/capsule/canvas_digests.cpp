#include "shot/canvas_digests.h"

#include <sys/random.h>
#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "capsule/helper_cpu.h"
#include "shot/capsule.h"

namespace shot {

namespace {

// Rows hashed between two saved states: a late change costs at most this
// many rows more than the rows after it.
constexpr uint32_t kRowsPerChunk = 16;

// How long the caller, its own share done, waits for a helper that goes on
// hashing the last rows before it takes over: far longer than a chunk takes
// on a running helper, far shorter than a time slice a busy machine leaves a
// helper waiting for its CPU.
constexpr auto kHelperStall = std::chrono::microseconds(300);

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
// entry past the last chunk done is the state so far), the XXH3 sum of the
// bytes each chunk it hashed held when it read them, and whether it read
// them from the finished canvas (then the sum is not needed).
template <class State>
struct Track {
  std::vector<State> at;
  std::vector<XXH128_hash_t> sums;
  std::vector<uint8_t> read_final;
  uint32_t done = 0;     // rows hashed
  uint32_t claimed = 0;  // rows hashed or being hashed
};

}  // namespace

// Two helpers, started with the object: one feeds the announced rows to the
// raster digest, the other to the fingerprint, a chunk at a time. Each
// copies its chunk from the canvas into a small buffer of its own, sums the
// copy with XXH3 and hashes the copy, so the sum is of the very bytes that
// were hashed; it keeps its work only while the caller has not taken over.
// Once the canvas is whole the caller says so and the helpers go on: what
// they copy from then on is final. Meanwhile the caller sums the final rows
// of the chunks copied before, from the top, and a helper with no rows left
// does the same from the bottom; then the caller takes over and goes on
// alone from the first of those chunks whose sum differs. Before that it
// waits for a helper only while the helper keeps finishing chunks; one that
// a busy machine does not schedule is waited for no longer than
// kHelperStall, or while it reads from the canvas. The helpers own
// this state with the caller and end on their own. They run on any CPU but
// the caller's, so the raster they are woken by keeps its own.
struct CanvasDigests::Shared {
  // The CPU of the thread that made the object, which renders.
  int raster_cpu = -1;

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
  uint32_t reading = 0;  // helpers reading from the canvas
  uint32_t waiting = 0;  // helpers waiting for rows
  bool caller_waits = false;  // for a helper to end a read or a chunk
  bool done = false;     // the canvas will not change again
  bool taken = false;    // the caller has taken over: helpers end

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

  static void feed(RasterDigester& state, std::span<const uint8_t> rows) { state.update(rows); }
  static void feed(uint64_t& state, std::span<const uint8_t> rows) { state = capsule_fingerprint_continue(state, rows); }

  template <class State>
  void hash_rows(Track<State>& track) {
    std::vector<uint8_t> chunk;
    for (;;) {
      uint32_t row = 0, last = 0;
      bool final = false;
      std::optional<State> next;
      {
        std::unique_lock hold(lock);
        const auto ready = [&] { return taken || (started && usable_canvas && usable(told) > track.done); };
        while (!ready()) {
          if (done && track.done == height && sum_early_chunk(hold)) continue;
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
      feed(*next, chunk);
      {
        std::lock_guard hold(lock);
        if (taken) return;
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

  template <class State>
  void run_helper(Track<State>& track) {
    keep_off_cpu(raster_cpu);
    hash_rows(track);
  }

  static void start_helpers(const std::shared_ptr<Shared>& shared) {
    shared->raster_cpu = current_cpu();
    try {
      std::thread([shared] { shared->run_helper(shared->raster); }).detach();
      std::thread([shared] { shared->run_helper(shared->fingerprint); }).detach();
    } catch (const std::system_error&) {
      // The caller does the work alone.
    }
  }

  // Wakes the helpers that wait for rows; they cannot land on the raster's CPU.
  void announce(const paint::Canvas& canvas, uint32_t rows) {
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
          raster.at.assign(chunks() + 1, RasterDigester(width, height));
          raster.sums.resize(chunks());
          raster.read_final.resize(chunks());
          fingerprint.at.assign(chunks() + 1, kCapsuleFingerprintStart);
          fingerprint.sums.resize(chunks());
          fingerprint.read_final.resize(chunks());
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

  // From here on the helpers copy final rows, all of them.
  void canvas_done(const paint::Canvas& canvas) {
    {
      std::lock_guard hold(lock);
      if (done || taken || !is_announced(canvas)) return;
      done = true;
      told = height;
      copied_early = std::max(raster.claimed, fingerprint.claimed);
      sum_state.assign(chunk_at(copied_early), SumState::Free);
      final_sums.resize(sum_state.size());
      early_back = sum_state.size();
    }
    moved.notify_all();
  }

  // Waits while a helper still moves on with the last rows of a digest;
  // returns once both are whole or no chunk was done for kHelperStall.
  void wait_for_moving_helpers() {
    std::unique_lock hold(lock);
    const auto whole = [&] { return raster.done == height && fingerprint.done == height; };
    caller_waits = true;
    while (!whole()) {
      const uint32_t seen = raster.done + fingerprint.done;
      if (!moved.wait_for(hold, kHelperStall, [&] { return whole() || raster.done + fingerprint.done != seen; }))
        break;
    }
    caller_waits = false;
  }

  // Ends the helpers' part; once this returns no helper reads the canvas.
  void take_over() {
    std::unique_lock hold(lock);
    taken = true;
    caller_waits = true;
    moved.notify_all();
    moved.wait(hold, [&] { return reading == 0; });
    caller_waits = false;
  }

  // The rows from which `track` must be hashed again: the first chunk read
  // before the canvas was done whose final bytes are not those it hashed.
  // After the take-over, so every early chunk is summed.
  template <class State>
  uint32_t first_changed_row(const Track<State>& track) const {
    for (uint32_t row = 0; row < track.done; row += kRowsPerChunk) {
      const size_t i = row / kRowsPerChunk;
      if (track.read_final[i]) continue;
      const XXH128_hash_t final = i < final_sums.size() ? final_sums[i] : sum_of_final_chunk(i);
      if (!same_sum(final, track.sums[i])) return row;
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

void CanvasDigests::canvas_done(const paint::Canvas& canvas) { shared_->canvas_done(canvas); }

CanvasDigests::Values CanvasDigests::finish(const paint::Canvas& canvas) {
  Shared& s = *shared_;
  s.canvas_done(canvas);
  // The rows copied before the canvas was done are summed while the helpers
  // go on with the rest.
  if (s.is_announced(canvas)) {
    s.sum_early_chunks();
    s.wait_for_moving_helpers();
  }
  s.take_over();
  // Fixed from here on: the helpers change nothing once they are taken over.
  if (!s.is_announced(canvas))
    return {capsule_fingerprint(canvas.pixels), receipt_raster_digest(canvas.width, canvas.height, canvas.pixels)};
  const uint8_t* now = canvas.pixels.data();
  uint32_t from = s.first_changed_row(s.fingerprint);
  const uint64_t fingerprint =
      capsule_fingerprint_continue(s.fingerprint.at[Shared::chunk_at(from)], s.rows_of(now, from, s.height));
  from = s.first_changed_row(s.raster);
  RasterDigester raster = s.raster.at[Shared::chunk_at(from)];
  raster.update(s.rows_of(now, from, s.height));
  return {fingerprint, raster.finish()};
}

}  // namespace shot
