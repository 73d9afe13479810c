// Reading a response with a 4 MiB body in 4 KiB chunks, and the same body
// framed by Content-Length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "net/response_reader.h"

namespace {

// The size is checked before each line is added, so the body ends at or just past 4,194,304 bytes,
// by less than one line.
std::string response_body() {
  std::string body;
  for (int i = 0; body.size() < (4u << 20); ++i) body += "<p>paragraph " + std::to_string(i) + " of the page</p>\n";
  return body;
}

std::string chunked_response(const std::string& body) {
  std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size_line[32];
  for (size_t at = 0; at < body.size(); at += 4096) {
    // The last chunk takes whatever remains, which may be less than 4096 bytes.
    const size_t n = std::min<size_t>(4096, body.size() - at);
    // Chunk sizes are written in hex without a prefix, so a full chunk of 4096 bytes starts with
    // "1000".
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", n);
    raw += size_line;
    raw.append(body, at, n);
    raw += "\r\n";
  }
  // A chunk of size zero and an empty line mark the end of the body.
  return raw + "0\r\n\r\n";
}

// The span only views raw, so raw must stay alive throughout. The byte rate covers the head and
// chunk framing as well as the body.
void read_bench(benchmark::State& state, const std::string& raw) {
  static const url::Url kUrl = *url::parse("https://h.test/");
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  for (auto _ : state) benchmark::DoNotOptimize(net::read_response(bytes, kUrl));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(raw.size()));
}

void BM_ReadChunkedResponse(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count, and the text need only be built once.
  static const std::string raw = chunked_response(response_body());
  read_bench(state, raw);
}
BENCHMARK(BM_ReadChunkedResponse);

void BM_ReadContentLengthResponse(benchmark::State& state) {
  static const std::string raw = [] {
    const std::string body = response_body();
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  read_bench(state, raw);
}
BENCHMARK(BM_ReadContentLengthResponse);

}  // namespace
