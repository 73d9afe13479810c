// Parsing a buffer of back-to-back frames, as the connection reader does.
#include <benchmark/benchmark.h>

#include "net/h2_frame.h"

namespace {

void BM_H2ParseFrames(benchmark::State& state) {
  std::vector<uint8_t> buffer;
  // Payloads grow from 16 to 1015 bytes over the 1000 frames, while stream ids cycle through the
  // odd numbers 1 to 99, odd being what HTTP/2 gives to streams a client opens.
  for (int i = 0; i < 1000; ++i) {
    const net::h2::H2Frame frame{std::vector<uint8_t>(static_cast<size_t>(16 + i % 1024), 0x61),
                                 static_cast<uint32_t>(1 + 2 * (i % 50)), net::h2::kData, 0};
    const auto wire = *net::h2::encode_frame(frame);
    buffer.insert(buffer.end(), wire.begin(), wire.end());
  }
  for (auto _ : state) {
    std::span<const uint8_t> rest(buffer);
    // The result has two layers: a failed parse ends the loop here, and a result holding no frame
    // ends it at the inner test.
    while (auto parsed = net::h2::parse_frame(rest, net::h2::kClientMaxFrameSize)) {
      if (!*parsed) break;
      benchmark::DoNotOptimize(net::h2::strip_padding((*parsed)->frame));
      rest = rest.subspan((*parsed)->consumed);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_H2ParseFrames);

}  // namespace
