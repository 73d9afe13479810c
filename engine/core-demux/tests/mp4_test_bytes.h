#pragma once
// Builds small MP4 box runs for tests: boxes, full boxes, a movie box with
// one track per given track description, and movie fragments with tfhd, tfdt and trun.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mp4_test {

using BoxRun = std::vector<std::uint8_t>;

inline void put32(BoxRun& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void put64(BoxRun& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v >> 32));
  put32(out, static_cast<std::uint32_t>(v));
}

inline BoxRun join(std::initializer_list<BoxRun> parts) {
  BoxRun out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline BoxRun box(const char* type, const BoxRun& content) {
  BoxRun out;
  put32(out, static_cast<std::uint32_t>(content.size() + 8));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// Version byte, 24 flag bits, then the fields.
inline BoxRun full(std::uint8_t version, std::uint32_t flags, const BoxRun& fields) {
  BoxRun out{version, static_cast<std::uint8_t>(flags >> 16), static_cast<std::uint8_t>(flags >> 8),
             static_cast<std::uint8_t>(flags)};
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

inline BoxRun words(std::initializer_list<std::uint32_t> ws) {
  BoxRun out;
  for (auto w : ws) put32(out, w);
  return out;
}

inline BoxRun mvhd_v0(std::uint32_t timescale, std::uint32_t duration) {
  return box("mvhd", full(0, 0, words({0, 0, timescale, duration, 0x00010000})));
}

struct TrakSpec {
  std::uint32_t track_id = 1;
  std::uint32_t timescale = 90000;
  const char* handler = "vide";
  const char* codec = "avc1";
  std::uint32_t width = 0x01400000, height = 0x00F00000;
  bool with_mdhd = true, with_stsd = true;
};

inline BoxRun trak(const TrakSpec& t) {
  // tkhd v0: times, track_ID at 12, then reserved, duration, matrix...; the
  // picture size is the last eight bytes.
  BoxRun tkhd_fields = words({0, 0, t.track_id, 0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 9; ++i) put32(tkhd_fields, 0);
  put32(tkhd_fields, t.width);
  put32(tkhd_fields, t.height);
  BoxRun mdia_content;
  if (t.with_mdhd) mdia_content = box("mdhd", full(0, 0, words({0, 0, t.timescale, 0, 0})));
  BoxRun hdlr = full(0, 0, words({0}));
  hdlr.insert(hdlr.end(), t.handler, t.handler + 4);
  put32(hdlr, 0);
  mdia_content = join({mdia_content, box("hdlr", hdlr)});
  if (t.with_stsd) {
    BoxRun stsd = full(0, 0, words({1, 16}));
    stsd.insert(stsd.end(), t.codec, t.codec + 4);
    put64(stsd, 0);
    mdia_content = join({mdia_content, box("minf", box("stbl", box("stsd", stsd)))});
  }
  return box("trak", join({box("tkhd", full(0, 3, tkhd_fields)), box("mdia", mdia_content)}));
}

inline BoxRun ftyp() { return box("ftyp", BoxRun{'i', 's', 'o', 'm', 0, 0, 2, 0, 'i', 's', 'o', 'm'}); }

inline BoxRun moov(std::uint32_t timescale, std::uint32_t duration, std::initializer_list<TrakSpec> traks) {
  BoxRun content = mvhd_v0(timescale, duration);
  for (const auto& t : traks) content = join({content, trak(t)});
  return box("moov", content);
}

// A traf with the given track id, base decode time (version 1 tfdt when it
// needs 64 bits) and sample durations in the trun.
inline BoxRun traf(std::uint32_t track_id, std::uint64_t base, std::initializer_list<std::uint32_t> durations) {
  BoxRun tfdt = base > 0xFFFFFFFFu ? full(1, 0, {}) : full(0, 0, {});
  if (base > 0xFFFFFFFFu) put64(tfdt, base);
  else put32(tfdt, static_cast<std::uint32_t>(base));
  BoxRun trun = full(0, 0x000301, words({static_cast<std::uint32_t>(durations.size()), 0}));
  for (auto d : durations) {
    put32(trun, d);
    put32(trun, 100);  // sample size
  }
  return box("traf", join({box("tfhd", full(0, 0x020000, words({track_id}))), box("tfdt", tfdt), box("trun", trun)}));
}

inline BoxRun moof(std::initializer_list<BoxRun> trafs) {
  BoxRun content = box("mfhd", full(0, 0, words({1})));
  for (const auto& t : trafs) content = join({content, t});
  return box("moof", content);
}

inline BoxRun mdat(std::size_t n) { return box("mdat", BoxRun(n, 0xAB)); }

}  // namespace mp4_test
