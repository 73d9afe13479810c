// webm-dump, mp4-dump, video-frame and mse-append: the container readers,
// the video track decoder and the Media Source byte store, as JSON lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "base/float_text.h"
#include "base/json.h"
#include "base/md5.h"
#include "command.h"
#include "commands/pixel_output.h"
#include "demux/ebml.h"
#include "demux/mp4.h"
#include "js/mse.h"
#include "paint/png.h"
#include "base/file.h"
#include "video/video_decoder.h"

namespace {

using ByteSpan = std::span<const std::uint8_t>;

ByteSpan container_bytes(const std::string& input) {
  return {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()};
}

// A JSON number; null for NaN and the infinities, which JSON cannot spell.
std::string json_number(double v) { return std::isfinite(v) ? base::format_f64(v) : "null"; }
template <class T>
std::string json_optional(const std::optional<T>& v) {
  if (!v) return "null";
  if constexpr (std::is_floating_point_v<T>) return json_number(*v);
  else return std::to_string(*v);
}

base::Result<std::string> read_container_input(const cli::ParsedArgs& parsed, const char* usage) {
  if (parsed.positional.size() > 1) return std::unexpected(std::string("usage: ") + usage);
  return cli::read_input(parsed.positional.empty() ? nullptr : &parsed.positional[0]);
}

std::string webm_header_json(const std::optional<demux::WebmHeader>& header) {
  const demux::WebmHeader empty;
  const demux::WebmHeader& h = header ? *header : empty;
  std::string out = "{\"timecode_scale\":" + std::to_string(h.timecode_scale) + ",\"duration\":" +
                    json_optional(h.duration) + ",\"tracks\":[";
  for (std::size_t i = 0; i < h.tracks.size(); ++i) {
    const auto& t = h.tracks[i];
    out += i ? "," : "";
    out += "{\"number\":" + std::to_string(t.number) + ",\"kind\":\"" + demux::track_kind_name(t.kind) +
           "\",\"codec_id\":" + base::json_string(t.codec_id) + ",\"width\":" + json_optional(t.pixel_width) +
           ",\"height\":" + json_optional(t.pixel_height) + ",\"channels\":" + json_optional(t.channels) +
           ",\"sampling_frequency\":" + json_optional(t.sampling_frequency) + "}";
  }
  return out + "]}";
}

int run_webm_dump(cli::Args args) {
  constexpr const char* usage = "webm-dump [FILE]";
  auto parsed = cli::parse_args(args, {});
  if (!parsed) return cli::fail(parsed.error());
  auto input = read_container_input(*parsed, usage);
  if (!input) return cli::fail(input.error());
  const ByteSpan data = container_bytes(*input);
  const auto header = demux::read_webm_header(data);
  const auto clusters = demux::read_webm_clusters(data);
  if (!header && clusters.empty()) return cli::fail("webm-dump: no WebM header or cluster");
  std::string out = webm_header_json(header) + "\n";
  const double scale = static_cast<double>(header ? header->timecode_scale : 1'000'000);
  for (const auto& c : clusters)
    for (const auto& b : c.blocks) {
      out += "{\"track\":" + std::to_string(b.track) + ",\"time_ms\":" +
             json_number(static_cast<double>(b.timecode) * scale / 1e6) + ",\"keyframe\":" +
             (b.keyframe ? "true" : "false") + ",\"offset\":" + std::to_string(b.start) +
             ",\"size\":" + std::to_string(b.end - b.start) + ",\"lacing\":\"" + demux::webm_lacing_name(b.lacing) +
             "\"}\n";
    }
  cli::write_stdout(out);
  return 0;
}

int run_mp4_dump(cli::Args args) {
  constexpr const char* usage = "mp4-dump [FILE]";
  auto parsed = cli::parse_args(args, {});
  if (!parsed) return cli::fail(parsed.error());
  auto input = read_container_input(*parsed, usage);
  if (!input) return cli::fail(input.error());
  const ByteSpan data = container_bytes(*input);
  const auto init = demux::read_mp4_init(data);
  if (!init) return cli::fail("mp4-dump: no MP4 initialization segment");
  std::string out = "{\"timescale\":" + std::to_string(init->timescale) + ",\"duration_ms\":" +
                    json_optional(init->duration_ms) + ",\"tracks\":[";
  for (std::size_t i = 0; i < init->tracks.size(); ++i) {
    const auto& t = init->tracks[i];
    out += i ? "," : "";
    out += "{\"track_id\":" + std::to_string(t.track_id) + ",\"kind\":\"" + demux::track_kind_name(t.kind) +
           "\",\"codec\":" + base::json_string(t.codec) + ",\"timescale\":" + std::to_string(t.timescale) +
           ",\"width\":" + json_optional(t.width) + ",\"height\":" + json_optional(t.height) + "}";
  }
  out += "]}\n";
  // One line per top-level moof, in file order.
  std::uint64_t pos = 0;
  while (auto box = demux::read_mp4_box_header(data, pos)) {
    if (box->end <= pos || box->end > data.size()) break;
    if (box->is("moof")) {
      const auto range = demux::mp4_fragment_time_range(data, box->content_start, box->end, *init);
      out += "{\"moof\":" + std::to_string(pos) + ",\"size\":" + std::to_string(box->end - pos) + ",\"start_ms\":" +
             (range ? json_number(range->start_ms) : "null") + ",\"end_ms\":" +
             (range ? json_number(range->end_ms) : "null") + "}\n";
    }
    pos = box->end;
  }
  cli::write_stdout(out);
  return 0;
}

std::optional<double> parse_number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::pair<double, double>> parse_pair(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto a = parse_number(text.substr(0, comma)), b = parse_number(text.substr(comma + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

int run_video_frame(cli::Args args) {
  constexpr const char* usage = "video-frame [FILE.webm] --at MS [-o OUT.png] [--md5]";
  const auto spelled = cli::spell_output_option(args);
  auto parsed = cli::parse_args(spelled, {"at", "o"}, {"md5"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* at_text = parsed->option("at");
  const auto at = at_text ? parse_number(*at_text) : std::nullopt;
  if (!at) return cli::fail(std::string("usage: ") + usage);
  auto input = read_container_input(*parsed, usage);
  if (!input) return cli::fail(input.error());
  const auto decoder = video::VideoDecoder::open(container_bytes(*input), 30000.0, 536'870'912);
  if (decoder.frame_count() == 0) return cli::fail("video-frame: no VP8 video frames");
  const std::uint64_t index = decoder.frame_index_at_time(*at);
  auto frame = decoder.frame_at(index);
  if (!frame) return cli::fail("video-frame: frame " + std::to_string(index) + " does not decode");
  if (const std::string* path = parsed->option("o")) {
    auto png = paint::encode_png(frame->width, frame->height, *frame->rgba);
    if (!png) return cli::fail(png.error());
    if (auto ok = base::write_file(*path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
        !ok)
      return cli::fail(ok.error());
  }
  std::string out = "{\"frame\":" + std::to_string(index) + ",\"timestamp_ms\":" +
                    json_number(frame->timestamp_ms) + ",\"keyframe\":" +
                    (decoder.frames()[index].keyframe ? "true" : "false") + ",\"width\":" +
                    std::to_string(frame->width) + ",\"height\":" + std::to_string(frame->height) +
                    ",\"rgba_md5\":\"" + base::md5_hex(std::string_view(reinterpret_cast<const char*>(frame->rgba->data()),
                                                                       frame->rgba->size())) + "\"";
  if (parsed->has_flag("md5")) {
    auto planes = decoder.i420_at(index);
    if (!planes) return cli::fail("video-frame: frame " + std::to_string(index) + " does not decode");
    out += ",\"i420_md5\":\"" + base::md5_hex(*planes) + "\"";
  }
  cli::write_stdout(out + "}\n");
  return 0;
}

const char* container_name(js::ContainerKind kind) {
  switch (kind) {
    case js::ContainerKind::WebM: return "webm";
    case js::ContainerKind::Mp4: return "mp4";
    default: return "unknown";
  }
}

std::string mse_state_json(js::SourceBufferState& s) {
  std::string out = "\"stored\":" + std::to_string(s.bytes.size()) + ",\"container\":\"" +
                    container_name(s.container) + "\",\"parse_ok\":" + (s.parse_ok ? "true" : "false") +
                    ",\"reordered\":" + (s.reordered ? "true" : "false") + ",\"segments\":[";
  for (std::size_t i = 0; i < s.segments.size(); ++i) {
    const auto& e = s.segments[i];
    out += i ? "," : "";
    out += "{\"byte_start\":" + std::to_string(e.byte_start) + ",\"byte_end\":" + std::to_string(e.byte_end) +
           ",\"start_ms\":" + json_number(e.start_ms) + ",\"end_ms\":" + json_number(e.end_ms) + "}";
  }
  out += "],\"buffered\":[";
  const auto ranges = js::mse_buffered_ranges(s);
  for (std::size_t i = 0; i < ranges.size(); ++i)
    out += (i ? ",[" : "[") + json_number(ranges[i].first) + "," + json_number(ranges[i].second) + "]";
  return out + "],\"playable\":" + std::to_string(js::mse_playable_bytes(s).size());
}

int run_mse_append(cli::Args args) {
  constexpr const char* usage = "mse-append [FILE] [--chunk N] [--offset S] [--window A,B] [--remove A,B]";
  auto parsed = cli::parse_args(args, {"chunk", "offset", "window", "remove"});
  if (!parsed) return cli::fail(parsed.error());
  auto input = read_container_input(*parsed, usage);
  if (!input) return cli::fail(input.error());
  std::size_t chunk = input->size() ? input->size() : 1;
  if (const std::string* c = parsed->option("chunk")) {
    auto n = parse_number(*c);
    if (!n || !(*n >= 1) || *n > 1e15) return cli::fail("mse-append: --chunk takes a positive byte count");
    chunk = static_cast<std::size_t>(*n);
  }
  js::SourceBufferState state;
  state.mime_type = "video/webm";
  if (const std::string* o = parsed->option("offset")) {
    auto s = parse_number(*o);
    if (!s) return cli::fail(std::string("usage: ") + usage);
    state.timestamp_offset_ms = *s * 1000;
  }
  if (const std::string* w = parsed->option("window")) {
    auto pair = parse_pair(*w);
    if (!pair) return cli::fail(std::string("usage: ") + usage);
    state.append_window_start = pair->first;
    state.append_window_end = pair->second;
  }
  std::optional<std::pair<double, double>> removal;
  if (const std::string* r = parsed->option("remove")) {
    removal = parse_pair(*r);
    if (!removal) return cli::fail(std::string("usage: ") + usage);
  }
  const ByteSpan data = container_bytes(*input);
  std::string out;
  std::size_t appends = 0;
  for (std::size_t at = 0; at < data.size(); at += chunk) {
    const ByteSpan piece = data.subspan(at, std::min(chunk, data.size() - at));
    if (!js::mse_append_bytes(state, piece)) return cli::fail("mse-append: the store is full");
    out += "{\"append\":" + std::to_string(++appends) + ",\"bytes\":" + std::to_string(piece.size()) + "," +
           mse_state_json(state) + "}\n";
    if (out.size() > (1u << 20)) {
      cli::write_stdout(out);
      out.clear();
    }
  }
  if (removal) {
    js::mse_remove_range(state, removal->first, removal->second);
    out += "{\"remove\":[" + json_number(removal->first) + "," + json_number(removal->second) + "]," +
           mse_state_json(state) + "}\n";
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("webm-dump", "webm-dump [FILE]",
                   "print a WebM file's header and one JSON line per block", run_webm_dump);
OMBRIX_CLI_COMMAND("mp4-dump", "mp4-dump [FILE]",
                   "print an MP4 initialization segment and one JSON line per moof with its time range", run_mp4_dump);
OMBRIX_CLI_COMMAND("video-frame", "video-frame [FILE.webm] --at MS [-o OUT.png] [--md5]",
                   "decode the VP8 frame shown at a time; write it as PNG; print its size and digests", run_video_frame);
OMBRIX_CLI_COMMAND("mse-append", "mse-append [FILE] [--chunk N] [--offset S] [--window A,B] [--remove A,B]",
                   "append a media stream to a SourceBuffer store in pieces; print its index after each append",
                   run_mse_append);
