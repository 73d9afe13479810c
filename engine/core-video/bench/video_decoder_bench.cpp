// The video track decoder on a 60 s 640x360 VP8 clip that Debian's ffmpeg
// encodes at benchmark time: sequential decoding through the frame cache
// (frames/s, against `ffmpeg -benchmark -threads 1 -c:v libvpx` decoding the
// same file to the null muxer) and random seeks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/file.h"
#include "media/vp8.h"
#include "video/video_decoder.h"

namespace {

constexpr int kClipSeconds = 60, kClipRate = 30;

// A temporary folder for the clip, removed when the benchmark ends.
struct VideoBenchDir {
  std::string path;
  VideoBenchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombrix-video-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~VideoBenchDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

const std::string& clip_dir() {
  static const VideoBenchDir dir;
  return dir.path;
}

const std::string& clip_path() {
  static const std::string path = [] {
    const std::string p = clip_dir() + "/clip-640x360-60s.webm";
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=" +
                            std::to_string(kClipRate) + " -t " + std::to_string(kClipSeconds) +
                            " -c:v libvpx -deadline realtime -cpu-used 8 -b:v 1M -g 60 -threads 4 " + p;
    return std::system(cmd.c_str()) == 0 ? p : std::string();
  }();
  return path;
}

const std::vector<std::uint8_t>& clip_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto text = base::read_file(clip_path());
    return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>();
  }();
  return bytes;
}

// ffmpeg's decoding rate of the clip with libvpx on one thread: frames over
// the best of three processor times (user plus system) that `-benchmark`
// reports. Processor time, on both sides, keeps the ratio meaningful on a
// machine shared with other work. `output` goes
// before the null muxer (empty: decoded pictures are not converted).
double ffmpeg_frames_per_second(std::size_t frames, const std::string& output) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const std::string cmd = "ffmpeg -nostdin -hide_banner -benchmark -threads 1 -c:v libvpx -i " + clip_path() +
                            " " + output + " -f null - 2>&1 | sed -n 's/.*utime=\\([0-9.]*\\)s stime=\\([0-9.]*\\)s.*/\\1 \\2/p'";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return 0;
    double utime = 0, stime = 0;
    const double cpu = std::fscanf(pipe, "%lf %lf", &utime, &stime) == 2 ? utime + stime : 0;
    pclose(pipe);
    if (cpu > 0 && (best == 0 || cpu < best)) best = cpu;
  }
  return best > 0 ? static_cast<double>(frames) / best : 0;
}

double process_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_VideoSequentialDecode(benchmark::State& state) {
  const auto& bytes = clip_bytes();
  if (bytes.empty()) return state.SkipWithError("ffmpeg (scripts/install-deps.sh) could not make the clip");
  std::size_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double start = process_seconds();
    auto d = video::VideoDecoder::open(bytes, 30000, 536'870'912);
    frames = d.frame_count();
    for (std::uint64_t i = 0; i < frames; ++i) {
      auto f = d.frame_at(i);
      if (!f) return state.SkipWithError("a frame did not decode");
      benchmark::DoNotOptimize(f->rgba->data());
    }
    seconds += process_seconds() - start;
  }
  const double ours = static_cast<double>(frames) * static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(ours, benchmark::Counter::kIsRate);
  if (seconds > 0) state.counters["cpu_fps"] = ours / seconds;
  state.counters["frames"] = static_cast<double>(frames);
  // The aim is a ratio of at least 0.5 against ffmpeg decoding alone; the
  // second peer also converts every picture to RGBA, as the decoder does.
  static const double peer = ffmpeg_frames_per_second(frames, "");
  static const double peer_rgba = ffmpeg_frames_per_second(frames, "-pix_fmt rgba");
  state.counters["ffmpeg_cpu_fps"] = peer;
  state.counters["ffmpeg_rgba_cpu_fps"] = peer_rgba;
  if (peer > 0 && seconds > 0) state.counters["x_ffmpeg_cpu_fps"] = ours / seconds / peer;
  if (peer_rgba > 0 && seconds > 0) state.counters["x_ffmpeg_rgba_cpu_fps"] = ours / seconds / peer_rgba;
}
BENCHMARK(BM_VideoSequentialDecode)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The parts of a sequential decode on their own: VP8 decoding alone, and
// the conversion of one picture to RGBA.
void BM_VideoClipVp8DecodeOnly(benchmark::State& state) {
  const auto& bytes = clip_bytes();
  if (bytes.empty()) return state.SkipWithError("ffmpeg (scripts/install-deps.sh) could not make the clip");
  const auto index = video::build_frame_index(bytes, 30000);
  for (auto _ : state) {
    media::Vp8Decoder vp8;
    for (const auto& e : index) {
      auto f = vp8.decode_frame(std::span(bytes).subspan(e.start, e.end - e.start));
      if (!f) return state.SkipWithError("a frame did not decode");
      benchmark::DoNotOptimize((*f)->y.data());
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(index.size() * state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoClipVp8DecodeOnly)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_VideoClipFrameToRgba(benchmark::State& state) {
  const auto& bytes = clip_bytes();
  if (bytes.empty()) return state.SkipWithError("ffmpeg (scripts/install-deps.sh) could not make the clip");
  const auto index = video::build_frame_index(bytes, 30000);
  media::Vp8Decoder vp8;
  auto f = vp8.decode_frame(std::span(bytes).subspan(index[0].start, index[0].end - index[0].start));
  if (!f) return state.SkipWithError("the first frame did not decode");
  for (auto _ : state) benchmark::DoNotOptimize(media::vp8_frame_to_rgba(**f).rgba.data());
}
BENCHMARK(BM_VideoClipFrameToRgba)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames chosen at random over the clip with the smallest cache budget, so
// most requests restart at a keyframe (one every 60 frames).
void BM_VideoRandomSeek(benchmark::State& state) {
  const auto& bytes = clip_bytes();
  if (bytes.empty()) return state.SkipWithError("ffmpeg (scripts/install-deps.sh) could not make the clip");
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::uint64_t> pick(0, d.frame_count() - 1);
  for (auto _ : state) {
    auto f = d.frame_at(pick(rng));
    if (!f) return state.SkipWithError("a frame did not decode");
    benchmark::DoNotOptimize(f->rgba->data());
  }
  state.counters["seeks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["decoded_per_seek"] =
      static_cast<double>(d.decoded_frames()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VideoRandomSeek)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
