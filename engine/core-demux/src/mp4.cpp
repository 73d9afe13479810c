// MP4 box reading: headers with 32- and 64-bit sizes, the movie box of an
// initialization segment, and the time span of a movie fragment from its
// tfhd, tfdt and trun boxes. Every read is checked against the data length
// and position arithmetic against overflow.
#include "demux/mp4.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "base/utf8.h"

namespace demux {

namespace {

using Mp4Bytes = std::span<const std::uint8_t>;

// True when `need` bytes from `pos` lie inside the data.
bool mp4_holds(Mp4Bytes data, std::uint64_t pos, std::uint64_t need) {
  // The first test keeps the subtraction from wrapping, and comparing against the bytes left
  // avoids `pos + need`, which could overflow.
  return pos <= data.size() && data.size() - pos >= need;
}

// Reads big-endian without a bounds check of its own, so callers run mp4_holds over the bytes
// first.
std::uint32_t mp4_u32(Mp4Bytes data, std::uint64_t pos) {
  // Widening before the shift matters: a byte promoted to int and shifted by 24 could reach the
  // sign bit. Bytes 00 00 01 02 give 258.
  return (std::uint32_t{data[pos]} << 24) | (std::uint32_t{data[pos + 1]} << 16) | (std::uint32_t{data[pos + 2]} << 8) |
         data[pos + 3];
}

std::uint64_t mp4_u64(Mp4Bytes data, std::uint64_t pos) {
  return (std::uint64_t{mp4_u32(data, pos)} << 32) | mp4_u32(data, pos + 4);
}

// Calls on_box for every box of [start, limit) (limit clamped to the data)
// until one is unreadable, ends past the limit or does not move forward.
template <class OnBox>
void walk_mp4_boxes(Mp4Bytes data, std::uint64_t start, std::uint64_t limit, OnBox&& on_box) {
  if (limit > data.size()) limit = data.size();
  std::uint64_t pos = start;
  // Eight bytes is the smallest header; a shorter tail ends the walk quietly.
  while (pos < limit && limit - pos >= 8) {
    auto h = read_mp4_box_header(data, pos);
    // A box cut off by the limit is not reported at all, and an end at or before `pos` would loop
    // forever.
    if (!h || h->end > limit || h->end <= pos) return;
    on_box(*h);
    pos = h->end;
  }
}

// Returns the first match among direct siblings. The walk cannot be stopped from the callback, so
// `!found` keeps later duplicates from replacing it.
std::optional<Mp4BoxHeader> find_mp4_box(Mp4Bytes data, std::uint64_t start, std::uint64_t end,
                                         const char (&type)[5]) {
  std::optional<Mp4BoxHeader> found;
  walk_mp4_boxes(data, start, end, [&](const Mp4BoxHeader& h) {
    if (!found && h.is(type)) found = h;
  });
  return found;
}

// Taking an optional parent lets lookups be nested: a missing box at one level passes through as
// none.
std::optional<Mp4BoxHeader> find_mp4_child(Mp4Bytes data, const std::optional<Mp4BoxHeader>& parent,
                                           const char (&type)[5]) {
  if (!parent) return std::nullopt;
  return find_mp4_box(data, parent->content_start, parent->end, type);
}

// The version is the first content byte. An empty box counts as version 0, so callers still have
// to check the length of the layout they pick.
std::uint8_t mp4_version(Mp4Bytes data, const Mp4BoxHeader& h) {
  return h.content_start < data.size() ? data[h.content_start] : 0;
}

std::string fourcc_text(Mp4Bytes data, std::uint64_t pos) {
  std::string text = base::utf8_lossy({reinterpret_cast<const char*>(data.data()) + pos, 4});
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

TrackKind read_hdlr_type(Mp4Bytes data, const std::optional<Mp4BoxHeader>& hdlr) {
  // The handler type sits after eight bytes of content, hence 12 in total.
  if (!hdlr || !mp4_holds(data, hdlr->content_start, 12)) return TrackKind::Other;
  const std::string_view type(reinterpret_cast<const char*>(data.data()) + hdlr->content_start + 8, 4);
  return type == "vide" ? TrackKind::Video : type == "soun" ? TrackKind::Audio : TrackKind::Other;
}

// Width and height are the last two fields of tkhd, so counting back from its end works for both
// versions despite their different lengths.
std::optional<std::uint32_t> read_tkhd_dimension(Mp4Bytes data, const Mp4BoxHeader& tkhd, std::uint64_t from_end) {
  if (tkhd.end < from_end || !mp4_holds(data, tkhd.end - from_end, 4)) return std::nullopt;
  // The value is 16.16 fixed point and the shift drops the fraction: 0x02800000 gives 640.
  const std::uint32_t v = mp4_u32(data, tkhd.end - from_end) >> 16;
  if (v == 0) return std::nullopt;
  return v;
}

std::optional<Mp4Track> read_mp4_trak(Mp4Bytes data, const Mp4BoxHeader& trak) {
  const std::optional<Mp4BoxHeader> trak_box = trak;
  auto tkhd = find_mp4_child(data, trak_box, "tkhd");
  if (!tkhd) return std::nullopt;
  const bool tkhd_v1 = mp4_version(data, *tkhd) == 1;
  // Version 1 stores two 8-byte times after the 4 bytes of version and flags, putting the id at 4
  // + 16 = 20; version 0 stores 4-byte times, putting it at 12. The mdhd timescale below follows
  // the same pattern.
  if (!mp4_holds(data, tkhd->content_start, tkhd_v1 ? 24 : 16)) return std::nullopt;
  Mp4Track track;
  track.track_id = mp4_u32(data, tkhd->content_start + (tkhd_v1 ? 20 : 12));
  track.width = read_tkhd_dimension(data, *tkhd, 8);
  track.height = read_tkhd_dimension(data, *tkhd, 4);

  auto mdia = find_mp4_child(data, trak_box, "mdia");
  auto mdhd = find_mp4_child(data, mdia, "mdhd");
  // tkhd and mdhd are required for a track; a missing hdlr gives kind Other, and a missing stsd
  // leaves the codec unset.
  if (!mdhd) return std::nullopt;
  const bool mdhd_v1 = mp4_version(data, *mdhd) == 1;
  if (!mp4_holds(data, mdhd->content_start, mdhd_v1 ? 24 : 16)) return std::nullopt;
  track.timescale = mp4_u32(data, mdhd->content_start + (mdhd_v1 ? 20 : 12));
  track.kind = read_hdlr_type(data, find_mp4_child(data, mdia, "hdlr"));

  // The codec is the type of the first stsd entry: 4 bytes of version and flags, 4 of entry count
  // and 4 of entry size come before it, so it starts at 12.
  auto stsd = find_mp4_child(data, find_mp4_child(data, find_mp4_child(data, mdia, "minf"), "stbl"), "stsd");
  if (stsd && mp4_holds(data, stsd->content_start, 16)) track.codec = fourcc_text(data, stsd->content_start + 12);
  return track;
}

// The duration of one traf in its track's ticks, or none when it has no
// usable trun or default duration.
struct Mp4TrafSpan {
  std::uint64_t base = 0, total = 0;
  std::uint32_t timescale = 1;
};

// Prefers the matching id, then the first video track, then the first track. The pointer refers
// into `init` and is null when that has no tracks.
const Mp4Track* choose_fragment_track(const Mp4Init& init, std::uint32_t track_id) {
  for (const Mp4Track& t : init.tracks)
    if (t.track_id == track_id) return &t;
  for (const Mp4Track& t : init.tracks)
    if (t.kind == TrackKind::Video) return &t;
  return init.tracks.empty() ? nullptr : &init.tracks.front();
}

std::optional<Mp4TrafSpan> read_traf_span(Mp4Bytes data, const Mp4BoxHeader& traf, const Mp4Init& init) {
  const std::optional<Mp4BoxHeader> traf_box = traf;
  auto tfhd = find_mp4_child(data, traf_box, "tfhd");
  if (!tfhd || !mp4_holds(data, tfhd->content_start, 8)) return std::nullopt;
  const std::uint64_t tc = tfhd->content_start;
  const std::uint32_t tfhd_flags = mp4_u32(data, tc) & 0xFFFFFF;
  std::optional<std::uint32_t> default_duration;
  if (tfhd_flags & 0x000008) {
    // Optional tfhd fields are packed in flag order, so the position depends on which earlier ones
    // are present. Flags 0x00000B put the duration at tc + 8 + 8 + 4 = tc + 20.
    const std::uint64_t at = tc + 8 + ((tfhd_flags & 0x000001) ? 8 : 0) + ((tfhd_flags & 0x000002) ? 4 : 0);
    if (!mp4_holds(data, at, 4)) return std::nullopt;
    default_duration = mp4_u32(data, at);
  }
  const Mp4Track* track = choose_fragment_track(init, mp4_u32(data, tc + 4));
  if (!track) return std::nullopt;
  Mp4TrafSpan span;
  // The caller divides by this, so a stored 0 becomes 1.
  span.timescale = track->timescale == 0 ? 1 : track->timescale;

  // Without a readable tfdt the base stays 0 and the span starts at time zero.
  if (auto tfdt = find_mp4_child(data, traf_box, "tfdt")) {
    const bool v1 = mp4_version(data, *tfdt) == 1;
    if (mp4_holds(data, tfdt->content_start, v1 ? 12 : 8))
      span.base = v1 ? mp4_u64(data, tfdt->content_start + 4) : mp4_u32(data, tfdt->content_start + 4);
  }

  auto trun = find_mp4_child(data, traf_box, "trun");
  if (!trun || !mp4_holds(data, trun->content_start, 8)) return std::nullopt;
  const std::uint64_t rc = trun->content_start;
  const std::uint32_t trun_flags = mp4_u32(data, rc) & 0xFFFFFF;
  const std::uint32_t samples = mp4_u32(data, rc + 4);
  if (trun_flags & 0x000100) {
    // Each flag adds one 4-byte field to every sample record, with the duration first. Flags
    // 0x000301 give 8-byte records starting at rc + 12, so sample 2 has its duration at rc + 28.
    const std::uint64_t record_size = ((trun_flags & 0x000100) ? 4 : 0) + ((trun_flags & 0x000200) ? 4 : 0) +
                                      ((trun_flags & 0x000400) ? 4 : 0) + ((trun_flags & 0x000800) ? 4 : 0);
    const std::uint64_t first = rc + 8 + ((trun_flags & 0x000001) ? 4 : 0) + ((trun_flags & 0x000004) ? 4 : 0);
    for (std::uint64_t i = 0; i < samples; ++i) {
      const std::uint64_t at = first + i * record_size;
      // A sample count larger than the data holds ends here at the first missing duration,
      // dropping the whole traf instead of returning a partial total.
      if (!mp4_holds(data, at, 4)) return std::nullopt;
      span.total += mp4_u32(data, at);
    }
  } else if (default_duration) {
    // Widened before multiplying: 100,000 samples of 90,000 ticks is 9,000,000,000, too large for
    // 32 bits.
    span.total = std::uint64_t{samples} * *default_duration;
  } else {
    return std::nullopt;
  }
  return span;
}

}  // namespace

// `end` may lie past the data, since the declared size is not compared with it here;
// walk_mp4_boxes makes that check against its own limit.
std::optional<Mp4BoxHeader> read_mp4_box_header(Mp4Bytes data, std::uint64_t pos) {
  if (!mp4_holds(data, pos, 8)) return std::nullopt;
  const std::uint32_t size = mp4_u32(data, pos);
  Mp4BoxHeader h;
  for (int i = 0; i < 4; ++i) h.box_type[i] = static_cast<char>(data[pos + 4 + i]);
  if (size == 1) {
    if (!mp4_holds(data, pos, 16)) return std::nullopt;
    const std::uint64_t large = mp4_u64(data, pos + 8);
    // The size counts the 16-byte header itself, and the second test keeps `pos + large` from
    // wrapping.
    if (large < 16 || large > std::numeric_limits<std::uint64_t>::max() - pos) return std::nullopt;
    h.content_start = pos + 16;
    h.end = pos + large;
  } else if (size == 0) {
    h.content_start = pos + 8;
    // Size 0 means the box runs to the end of the data. Inside a parent that ends sooner, this end
    // exceeds the walk's limit and stops the walk.
    h.end = data.size();
  } else {
    // Sizes 2 to 7 cannot cover the header.
    if (size < 8) return std::nullopt;
    h.content_start = pos + 8;
    h.end = pos + size;
  }
  return h;
}

std::optional<Mp4Init> read_mp4_init(Mp4Bytes data) {
  if (data.size() < 8) return std::nullopt;
  auto moov = find_mp4_box(data, 0, data.size(), "moov");
  if (!moov) return std::nullopt;
  const std::uint64_t moov_end = moov->end < data.size() ? moov->end : data.size();
  if (moov_end < moov->content_start || moov_end - moov->content_start < 8) return std::nullopt;

  Mp4Init init;
  std::optional<std::uint64_t> duration;
  if (auto mvhd = find_mp4_box(data, moov->content_start, moov_end, "mvhd")) {
    const std::uint64_t c = mvhd->content_start;
    if (mp4_version(data, *mvhd) == 1) {
      if (mp4_holds(data, c, 32)) {
        init.timescale = mp4_u32(data, c + 20);
        const std::uint64_t d = mp4_u64(data, c + 24);
        // All ones marks an unknown duration, in 64 bits here and in 32 bits for version 0.
        if (d != ~std::uint64_t{0}) duration = d;
      }
    } else if (mp4_holds(data, c, 20)) {
      init.timescale = mp4_u32(data, c + 12);
      const std::uint32_t d = mp4_u32(data, c + 16);
      if (d != 0xFFFFFFFFu) duration = d;
    }
  }
  walk_mp4_boxes(data, moov->content_start, moov_end, [&](const Mp4BoxHeader& h) {
    if (!h.is("trak")) return;
    // An unreadable trak is skipped without losing the others; the result is none when no track
    // remains.
    if (auto track = read_mp4_trak(data, h)) init.tracks.push_back(std::move(*track));
  });
  if (init.tracks.empty()) return std::nullopt;
  if (duration && init.timescale != 0)
    init.duration_ms = static_cast<double>(*duration) * 1000.0 / static_cast<double>(init.timescale);
  return init;
}

// Looks for traf boxes directly in [start, end), so the range should be the content of a moof. The
// result runs from the earliest start to the latest end.
std::optional<Mp4TimeRange> mp4_fragment_time_range(Mp4Bytes data, std::uint64_t start, std::uint64_t end,
                                                    const Mp4Init& init) {
  // The infinities let the first usable traf set both bounds; if there is none they stay infinite
  // and the final check returns none.
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  walk_mp4_boxes(data, start, end, [&](const Mp4BoxHeader& h) {
    if (!h.is("traf") || h.end - h.content_start < 8) return;
    auto span = read_traf_span(data, h, init);
    if (!span) return;
    const double scale = static_cast<double>(span->timescale);
    // Converted to milliseconds before comparing, because trafs may use different timescales. Base
    // 90,000 and total 45,000 at 90,000 ticks per second give 1000 to 1500.
    const double s = static_cast<double>(span->base) * 1000.0 / scale;
    const double e = static_cast<double>(span->base + span->total) * 1000.0 / scale;
    if (s < lo) lo = s;
    if (e > hi) hi = e;
  });
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return std::nullopt;
  return Mp4TimeRange{lo, hi};
}

}  // namespace demux
