// Capsules: the capture of a page with 100 sub-resources from a loopback
// nginx against the same render without capture, and the decode of a 50 MB
// capsule against `sha256sum` reading the same file (a floor: the decoder
// copies every byte once, the digest only reads it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "capsule/pixel_digests.h"
#include "layout/driver.h"
#include "net/capsule.h"
#include "loopback.h"
#include "paint/png.h"
#include "shot/capsule.h"
#include "shot/capsule_capture.h"
#include "shot/render_shot.h"

namespace {

constexpr int kCaptureSheets = 30;
constexpr int kCaptureImages = 70;

struct CaptureSite {
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t port = 0;
  bool ready = false;
  CaptureSite() {
    const std::filesystem::path www = dir.path() / "www";
    std::filesystem::create_directories(www);
    std::string page = "<style>body{margin:0} img{width:24px;height:24px}</style>";
    for (int i = 0; i < kCaptureSheets; ++i) {
      page += "<link rel=stylesheet href=s" + std::to_string(i) + ".css>";
      std::ofstream(www / ("s" + std::to_string(i) + ".css"))
          << ".c" << i << "{color:#" << std::hex << (0x100 + i * 37) % 0xfff << ";margin:" << std::dec << i % 5
          << "px}\n";
    }
    for (int i = 0; i < kCaptureSheets; ++i)
      page += "<p class=c" + std::to_string(i) + ">Paragraph " + std::to_string(i) + " of the captured page.</p>";
    for (int i = 0; i < kCaptureImages; ++i) {
      page += "<img src=i" + std::to_string(i) + ".png>";
      std::vector<uint8_t> pixels(32 * 32 * 4);
      for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<uint8_t>((p * 7 + i * 13) & 0xff);
      auto png = paint::encode_png(32, 32, pixels);
      std::ofstream(www / ("i" + std::to_string(i) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    std::ofstream(www / "page.html") << page;
    port = loopback::free_port();
    ready = loopback::start_nginx(peer, dir,
                                  "  server { listen 127.0.0.1:" + std::to_string(port) + "; root " + www.string() +
                                      "; types { text/html html; text/css css; image/png png; } }\n",
                                  port);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/page.html"; }
};

CaptureSite& capture_site() {
  static CaptureSite site;
  return site;
}

shot::FontSet capture_bench_fonts() { return {shot::builtin_text_font(), shot::builtin_mono_font()}; }

void BM_RenderWithoutCapture(benchmark::State& state) {
  CaptureSite& site = capture_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  for (auto _ : state) {
    bool ok = false;
    layout::run_on_layout_thread([&] { ok = shot::render_shot(site.url(), 800, capture_bench_fonts()).has_value(); });
    if (!ok) return state.SkipWithError("render failed");
  }
}
BENCHMARK(BM_RenderWithoutCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Capture(benchmark::State& state) {
  CaptureSite& site = capture_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  std::vector<uint8_t> last;
  for (auto _ : state) {
    base::Result<shot::CaptureResult> captured = base::fail("not run");
    layout::run_on_layout_thread([&] { captured = shot::capture_capsule(site.url(), 800, capture_bench_fonts(), {}); });
    if (!captured) return state.SkipWithError(captured.error().c_str());
    last = std::move(captured->capsule_bytes);
  }
  // Counted outside the timed loop: reading a capsule back is no part of capturing it.
  auto decoded = shot::decode_capsule(last);
  state.counters["resources"] = decoded ? static_cast<double>(decoded->resources.size()) : 0;
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU time of the whole process so far, every thread's, in milliseconds.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The two above in one loop, a render and a capture each iteration (in
// turns, first one then the other), so a machine whose load drifts slows
// both alike: the counters are the mean of each and the median of the
// iterations' capture-to-render ratios, and the mean CPU time of each in
// all the process's threads (the server's excluded), which a loaded machine
// changes far less than the elapsed times.
void BM_CaptureAgainstRender(benchmark::State& state) {
  CaptureSite& site = capture_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  double render_sum = 0, capture_sum = 0, render_cpu = 0, capture_cpu = 0;
  bool capture_first = false;
  for (auto _ : state) {
    double render_ms = 0, capture_ms = 0;
    bool ok = true;
    const auto timed = [](auto&& run, double& cpu) {
      const double cpu_start = process_cpu_ms();
      const auto start = Clock::now();
      layout::run_on_layout_thread(run);
      const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      cpu += process_cpu_ms() - cpu_start;
      return elapsed;
    };
    const auto render = [&] {
      render_ms = timed([&] { ok = ok && shot::render_shot(site.url(), 800, capture_bench_fonts()).has_value(); },
                        render_cpu);
    };
    const auto capture = [&] {
      capture_ms = timed(
          [&] { ok = ok && shot::capture_capsule(site.url(), 800, capture_bench_fonts(), {}).has_value(); },
          capture_cpu);
    };
    if (capture_first) {
      capture();
      render();
    } else {
      render();
      capture();
    }
    capture_first = !capture_first;
    if (!ok) return state.SkipWithError("render or capture failed");
    render_sum += render_ms;
    capture_sum += capture_ms;
    ratios.push_back(capture_ms / render_ms);
  }
  std::sort(ratios.begin(), ratios.end());
  const auto n = static_cast<double>(ratios.size());
  state.counters["render_ms"] = render_sum / n;
  state.counters["capture_ms"] = capture_sum / n;
  state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["render_cpu_ms"] = render_cpu / n;
  state.counters["capture_cpu_ms"] = capture_cpu / n;
}
BENCHMARK(BM_CaptureAgainstRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recording alone: the render inside a recording scope, without the
// fingerprint, the receipt and the encoding.
void BM_RenderWhileRecording(benchmark::State& state) {
  CaptureSite& site = capture_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  for (auto _ : state) {
    bool ok = false;
    layout::run_on_layout_thread([&] {
      const net::CapsuleToken token = net::capsule_scope_record_start();
      {
        net::CapsuleTokenInstall installed(token);
        ok = shot::render_shot(site.url(), 800, capture_bench_fonts()).has_value();
      }
      benchmark::DoNotOptimize(net::capsule_scope_record_take(token));
    });
    if (!ok) return state.SkipWithError("render failed");
  }
}
BENCHMARK(BM_RenderWhileRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the capture's own time goes, over the canvas of the captured page:
// the FNV-1a fingerprint (one byte at a time by definition) and the raster
// digest.
const paint::Canvas& captured_canvas() {
  static const paint::Canvas canvas = [] {
    paint::Canvas out;
    layout::run_on_layout_thread([&] {
      auto frame = shot::render_shot(capture_site().url(), 800, capture_bench_fonts());
      if (frame) out = std::move(frame->canvas);
    });
    return out;
  }();
  return canvas;
}

void BM_CanvasFingerprint(benchmark::State& state) {
  const paint::Canvas& canvas = captured_canvas();
  if (canvas.empty()) return state.SkipWithError("render failed");
  for (auto _ : state) benchmark::DoNotOptimize(shot::capsule_fingerprint(canvas.pixels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * canvas.pixels.size()));
  state.counters["rows"] = canvas.height;
}
BENCHMARK(BM_CanvasFingerprint)->Unit(benchmark::kMillisecond);

void BM_CanvasRasterDigest(benchmark::State& state) {
  const paint::Canvas& canvas = captured_canvas();
  if (canvas.empty()) return state.SkipWithError("render failed");
  for (auto _ : state)
    benchmark::DoNotOptimize(shot::receipt_raster_digest(canvas.width, canvas.height, canvas.pixels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * canvas.pixels.size()));
}
BENCHMARK(BM_CanvasRasterDigest)->Unit(benchmark::kMillisecond);

// Both in the one pass a capture makes.
void BM_CanvasPixelDigests(benchmark::State& state) {
  const paint::Canvas& canvas = captured_canvas();
  if (canvas.empty()) return state.SkipWithError("render failed");
  for (auto _ : state) {
    shot::PixelDigests digests(canvas.width, canvas.height);
    digests.update(canvas.pixels);
    benchmark::DoNotOptimize(digests.fingerprint);
    benchmark::DoNotOptimize(digests.raster.finish());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * canvas.pixels.size()));
}
BENCHMARK(BM_CanvasPixelDigests)->Unit(benchmark::kMillisecond);

// A capsule of about 50 MB: 200 responses of 250 KB random bytes with a few
// headers each, and a receipt; written once to a file for sha256sum.
struct LargeCapsule {
  loopback::TempDir dir;
  std::vector<uint8_t> bytes;
  std::string path;
  LargeCapsule() {
    shot::Capsule c;
    c.entry_url = "https://bench.test/";
    c.width = 1280;
    std::mt19937_64 random(50);
    for (int i = 0; i < 200; ++i) {
      net::CapsuleResponse r;
      r.status = 200;
      r.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"}, {"ETag", std::to_string(i)}};
      r.body.resize(250 * 1000);
      for (size_t p = 0; p + 8 <= r.body.size(); p += 8) {
        const uint64_t v = random();
        std::memcpy(r.body.data() + p, &v, 8);
      }
      c.resources.emplace("GET https://bench.test/r" + std::to_string(i) + ".png", std::move(r));
    }
    const std::vector<uint8_t> pixels(1280 * 4, 0xff);
    c.receipt = shot::seal_receipt(c.entry_url, 1280, 1, shot::receipt_content_digest(c.resources), pixels, 0, 0, {});
    bytes = shot::encode_capsule(c).value();
    path = dir.file("large.bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

LargeCapsule& large_capsule() {
  static LargeCapsule capsule;
  return capsule;
}

void BM_DecodeCapsule50MB(benchmark::State& state) {
  const LargeCapsule& large = large_capsule();
  for (auto _ : state) {
    auto decoded = shot::decode_capsule(large.bytes);
    if (!decoded) return state.SkipWithError(decoded.error().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_DecodeCapsule50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode from the file, as `replay` and `capsule-dump` do it.
void BM_ReadAndDecodeCapsuleFile50MB(benchmark::State& state) {
  const LargeCapsule& large = large_capsule();
  for (auto _ : state) {
    auto bytes = shot::read_capsule_file(large.path);
    auto decoded = shot::decode_capsule(bytes.value());
    if (!decoded) return state.SkipWithError(decoded.error().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_ReadAndDecodeCapsuleFile50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor reference: coreutils' sha256sum over the same file (the process
// start included, a millisecond or so).
void BM_Sha256sumOfTheFile50MB(benchmark::State& state) {
  const LargeCapsule& large = large_capsule();
  const std::string command = "sha256sum '" + large.path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.bytes.size()));
}
BENCHMARK(BM_Sha256sumOfTheFile50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
