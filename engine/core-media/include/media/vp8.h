#pragma once
// VP8 video decoding (RFC 6386): a decoder object per stream that turns each
// compressed frame into a YUV 4:2:0 picture, and the conversion to RGBA.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

// The error of every VP8 operation; `text()` gives its fixed display text.
struct Vp8Error {
  enum class Kind : std::uint8_t {
    Io,
    CorruptBitstream,
    InvalidMagic,
    NotEnoughInitData,
    InvalidColorSpace,
    InvalidLumaMode,
    InvalidIntraMode,
    InvalidChromaMode,
    UnsupportedFeature,
  };
  Kind kind = Kind::CorruptBitstream;
  std::string detail;                  // Io: the reader's text; UnsupportedFeature: the feature
  std::array<std::uint8_t, 3> magic{};  // InvalidMagic: the bytes found
  int value = 0;                       // InvalidColorSpace and the mode errors

  static Vp8Error io_unexpected_end();
  static Vp8Error corrupt();
  static Vp8Error unsupported(std::string feature);
  std::string text() const;
};

template <class T>
using Vp8Result = std::expected<T, Vp8Error>;

// One decoded picture in YUV 4:2:0 over whole macroblocks. The picture is the
// top-left width x height corner; Y has stride mb_cols * 16, U and V mb_cols * 8.
struct Vp8Frame {
  std::vector<std::uint8_t> y, u, v;
  std::uint32_t split_mv_count = 0;
  std::uint16_t width = 0, height = 0;
  bool keyframe = false, show_frame = false;
  bool filter_type = false;  // true: simple loop filter
  std::uint8_t version = 0, clamping_type = 0;
  std::uint8_t filter_level = 0, sharpness = 0;

  int mb_cols() const { return (width + 15) / 16; }
  int mb_rows() const { return (height + 15) / 16; }
  int y_stride() const { return mb_cols() * 16; }
  int uv_stride() const { return mb_cols() * 8; }
};

// Per-segment quantiser and loop-filter settings (RFC 6386 §9.3, §9.6).
struct Vp8Segment {
  std::int16_t y_dc = 0, y_ac = 0, y2_dc = 0, y2_ac = 0, uv_dc = 0, uv_ac = 0;
  std::int8_t quantiser_level = 0, filter_level = 0;
  bool delta_mode = true;  // a key frame resets the records to zero deltas
};

// The state one frame hands to the next: probabilities (kept or restored by
// refresh_entropy_probs), segment records, loop-filter deltas and the
// per-macroblock segment map, which persists while a frame does not update it.
struct Vp8EntropyState {
  std::array<Vp8Segment, 4> segments{};
  std::array<std::uint8_t, 4 * 8 * 3 * 11> coeff_probs{};
  std::array<std::int32_t, 4> ref_lf_deltas{}, mode_lf_deltas{};
  std::array<std::uint8_t, 4> ymode_probs{};
  std::array<std::uint8_t, 2 * 19> mv_probs{};
  std::array<std::uint8_t, 3> uvmode_probs{};
  std::vector<std::uint8_t> segment_map;  // one entry per macroblock, raster order
};

// The result of one frame: the picture and what becomes of the references.
struct Vp8FrameResult {
  Vp8Frame frame;
  bool refresh_last = true, refresh_golden = true, refresh_altref = true;
  std::uint8_t copy_to_golden = 0;  // 0 none, 1 last, 3 altref
  std::uint8_t copy_to_altref = 0;  // 0 none, 1 last, 2 golden
  Vp8EntropyState entropy;
};

struct Vp8References {
  const Vp8Frame* last = nullptr;
  const Vp8Frame* golden = nullptr;
  const Vp8Frame* altref = nullptr;
};

// Buffers a decoder reuses from frame to frame (per-macroblock records and
// the planes of frames no longer referenced), so that frames do not start on
// fresh memory.
struct Vp8Scratch;

// Decodes one frame against the given references (null for a key frame) and
// carried state; changes none of its inputs. `scratch` is optional.
Vp8Result<Vp8FrameResult> vp8_decode_frame_with(std::span<const std::uint8_t> data,
                                                const Vp8References* references,
                                                const Vp8EntropyState* carried,
                                                Vp8Scratch* scratch = nullptr);

// One decoder per video stream: frames go in stream order. A failed frame
// leaves the references and carried state as they were.
//
// A decoded picture is shared with the references it becomes, never copied,
// and never written again. Its planes return to the decoder for a later
// frame once neither the caller nor a reference holds it.
class Vp8Decoder {
 public:
  Vp8Decoder();
  ~Vp8Decoder();
  Vp8Decoder(Vp8Decoder&&) noexcept;
  Vp8Decoder& operator=(Vp8Decoder&&) noexcept;

  Vp8Result<std::shared_ptr<const Vp8Frame>> decode_frame(std::span<const std::uint8_t> data);

  const Vp8Frame* last() const { return last_.get(); }
  const Vp8Frame* golden() const { return golden_.get(); }
  const Vp8Frame* altref() const { return altref_.get(); }

 private:
  // References are shared, never written after they are stored, so one
  // decoded frame can serve as several of them without a copy.
  std::shared_ptr<const Vp8Frame> last_, golden_, altref_;
  std::optional<Vp8EntropyState> entropy_;
  std::unique_ptr<Vp8Scratch> scratch_;
};

struct RgbaFrame {
  std::vector<std::uint8_t> rgba;  // width * height * 4, alpha 255
  std::uint16_t width = 0, height = 0;
};

// Converts a decoded frame to RGBA8 (BT.601 studio range, smooth chroma
// upsampling). A frame of zero width or height gives an empty RgbaFrame.
RgbaFrame vp8_frame_to_rgba(const Vp8Frame& frame);
// The same pixels into `rgba`, resized to width * height * 4; a buffer of
// that size already (a recycled picture) is overwritten without clearing.
void vp8_frame_to_rgba_into(const Vp8Frame& frame, std::vector<std::uint8_t>& rgba);

}  // namespace media
