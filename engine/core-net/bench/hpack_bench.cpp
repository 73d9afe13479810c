// HPACK decoding of the public stories of several encoders, against
// libnghttp2's inflater on the same blocks (one decoder per story, table
// size changes applied where a story makes them).
#include <benchmark/benchmark.h>
#include <nghttp2/nghttp2.h>

#include <filesystem>
#include <optional>

#include "base/file.h"
#include "base/json.h"
#include "net/hpack.h"

namespace {

namespace fs = std::filesystem;

struct BenchCase {
  // Empty when the case leaves the table size as it was.
  std::optional<uint64_t> table_size;
  std::vector<uint8_t> wire;
};
using BenchStory = std::vector<BenchCase>;

// Turns each pair of hex digits into one byte: "8286" gives 0x82, 0x86. An odd last digit is
// dropped, and a pair that does not start with a hex digit makes stoi throw.
std::vector<uint8_t> bench_hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

// The files are read on the first call only; later calls return the same list, so both decoders
// work on identical blocks.
const std::vector<BenchStory>& stories() {
  static const std::vector<BenchStory> all = [] {
    std::vector<BenchStory> out;
    const fs::path root = fs::path(OMBRIX_TESTDATA_DIR) / "hpack";
    for (const char* encoder : {"nghttp2", "nghttp2-change-table-size", "python-hpack", "go-hpack",
                                "haskell-http2-linear-huffman"}) {
      // An absent encoder directory is passed over, as is a file that cannot be read or parsed, so
      // the amount of work depends on the test data present.
      if (!fs::exists(root / encoder)) continue;
      for (const auto& file : fs::directory_iterator(root / encoder)) {
        auto text = base::read_file(file.path().string());
        // A failed read is turned into a failed parse result, so that one check covers both.
        auto json = text ? base::parse_json(*text) : base::Result<base::JsonValue>(base::fail("unreadable"));
        if (!json) continue;
        BenchStory story;
        // The cases keep their order in the file, because a block can refer to table entries that
        // earlier blocks added.
        for (const base::JsonValue& c : json->find("cases")->array) {
          BenchCase bc;
          if (const auto* size = c.find("header_table_size")) bc.table_size = static_cast<uint64_t>(size->number);
          bc.wire = bench_hex(c.find("wire")->string);
          story.push_back(std::move(bc));
        }
        out.push_back(std::move(story));
      }
    }
    return out;
  }();
  return all;
}

// Counts the compressed bytes of one pass over the stories, which is what each iteration of either
// decoder handles.
int64_t wire_bytes() {
  int64_t n = 0;
  for (const auto& s : stories())
    for (const auto& c : s) n += static_cast<int64_t>(c.wire.size());
  return n;
}

void BM_HpackDecodeStories(benchmark::State& state) {
  size_t fields = 0;
  for (auto _ : state) {
    for (const BenchStory& story : stories()) {
      // The dynamic table must last through a story and start empty for the next one, so the
      // decoder lives exactly as long as one story.
      net::hpack::HpackDecoder decoder;
      for (const BenchCase& c : story) {
        // The new size has to be in force before the block that was encoded under it is decoded.
        if (c.table_size) decoder.set_table_size(*c.table_size);
        auto headers = net::hpack::decode_block(decoder, c.wire);
        if (!headers) state.SkipWithError(headers.error().c_str());
        fields += headers->size();
        benchmark::DoNotOptimize(headers->data());
      }
    }
  }
  benchmark::DoNotOptimize(fields);
  state.SetBytesProcessed(state.iterations() * wire_bytes());
}
BENCHMARK(BM_HpackDecodeStories)->Unit(benchmark::kMillisecond);

void BM_Nghttp2InflateStories(benchmark::State& state) {
  size_t total = 0;
  for (auto _ : state) {
    for (const BenchStory& story : stories()) {
      nghttp2_hd_inflater* inflater = nullptr;
      nghttp2_hd_inflate_new(&inflater);
      for (const BenchCase& c : story) {
        if (c.table_size) nghttp2_hd_inflate_change_table_size(inflater, *c.table_size);
        const uint8_t* in = c.wire.data();
        size_t left = c.wire.size();
        // One call yields at most one header field, so the block is worked through step by step,
        // moving past the bytes used each time. The last argument, 1, says that the input holds
        // the whole block.
        for (;;) {
          nghttp2_nv nv;
          int flags = 0;
          const ssize_t used = nghttp2_hd_inflate_hd2(inflater, &nv, &flags, in, left, 1);
          if (used < 0) {
            state.SkipWithError("nghttp2 failed");
            break;
          }
          in += used;
          left -= static_cast<size_t>(used);
          // The lengths are summed so that the decoded fields are used: ":method" with "GET" adds
          // 7 + 3 = 10.
          if (flags & NGHTTP2_HD_INFLATE_EMIT) total += nv.namelen + nv.valuelen;
          if (flags & NGHTTP2_HD_INFLATE_FINAL) {
            // Ends this block and readies the inflater for the next one; its dynamic table stays.
            nghttp2_hd_inflate_end_headers(inflater);
            break;
          }
          // A call that neither consumes nor emits anything would repeat forever, so the block is
          // given up here.
          if (used == 0 && !(flags & NGHTTP2_HD_INFLATE_EMIT)) break;
        }
      }
      nghttp2_hd_inflate_del(inflater);
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(state.iterations() * wire_bytes());
}
BENCHMARK(BM_Nghttp2InflateStories)->Unit(benchmark::kMillisecond);

// The encoder on the stories' request header lists.
void BM_HpackEncodeRequests(benchmark::State& state) {
  // The lists are loaded before the timed loop, which then measures encoding alone.
  std::vector<net::HeaderList> lists;
  for (const auto& file : fs::directory_iterator(fs::path(OMBRIX_TESTDATA_DIR) / "hpack" / "raw-data")) {
    auto text = base::read_file(file.path().string());
    auto json = text ? base::parse_json(*text) : base::Result<base::JsonValue>(base::fail("unreadable"));
    if (!json) continue;
    for (const base::JsonValue& c : json->find("cases")->array) {
      net::HeaderList list;
      // Each header is a JSON object whose first member holds the name and the value: {":method":
      // "GET"} becomes the pair ":method", "GET".
      for (const base::JsonValue& h : c.find("headers")->array) list.emplace_back(h.object[0].first, h.object[0].second.string);
      lists.push_back(std::move(list));
    }
  }
  for (auto _ : state) {
    for (const auto& list : lists) benchmark::DoNotOptimize(net::hpack::encode_block(list));
  }
}
BENCHMARK(BM_HpackEncodeRequests)->Unit(benchmark::kMillisecond);

}  // namespace
