// ImageDecoder: PNG, JPEG, GIF and WebP bytes decoded on the script thread
// into RGBA VideoFrames, animated GIFs frame by frame with their timing. The
// bytes a decoder takes are bounded at 64 MiB; the image decoders keep their
// own pixel limits, and a decoded picture past 2^28 bytes of RGBA is refused.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/unicode.h"
#include "js/webcodecs.h"
#include "media/gif.h"
#include "media/image_decode.h"
#include "media/webcodecs_values.h"

namespace js {

namespace {

// The length is tested first, so memcmp never reads past the end of a shorter input.
bool is_gif(std::span<const uint8_t> b) {
  return b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0);
}

// The completion is a normal one that carries a rejected promise, so a failed decode reaches the
// script through the promise and not as a throw. Only a closed decoder throws from decode.
Completion image_rejected(std::string message) {
  Value m = Value::from_string(std::move(message));
  return Completion::normal(new_promise(2, new_error_object("EncodingError", &m, 1)));
}

// A decoder may answer an image of no pixels (a GIF whose first image is
// 0 × 0); such a frame could only read as closed, so the decode fails, as
// it does for a picture past the frame bound.
Completion image_decoded(uint32_t width, uint32_t height, double timestamp, Value duration, std::vector<uint8_t> rgba) {
  // The first factor is widened before multiplying: in 32 bits, 65536 × 65536 would already come
  // out as 0. The equality also refuses a buffer whose length does not match the stated size.
  if (width == 0 || height == 0 || rgba.size() != uint64_t{width} * height * 4)
    return image_rejected("decode failed: the image has no pixels");
  // A frame holds at most kMaxWebCodecsBytes; a larger picture could not be
  // copied or drawn.
  if (rgba.size() > kMaxWebCodecsBytes) return image_rejected("decode failed: the image passes 2^28 bytes");
  Value frame = make_video_frame("RGBA", width, height, timestamp, std::move(duration), double(width), double(height),
                                 std::move(rgba));
  return Completion::normal(
      new_promise(1, Value::object_from_pairs({{"image", std::move(frame)}, {"complete", Value::boolean(true)}})));
}

}  // namespace

// Parameters after the first semicolon are cut off before trimming, so "image/png ; q=1" is read
// as "image/png".
bool image_type_supported(std::string_view type) {
  if (size_t semi = type.find(';'); semi != std::string_view::npos) type = type.substr(0, semi);
  type = base::trim_white_space(type);
  return type == "image/png" || type == "image/gif" || type == "image/jpeg" || type == "image/webp";
}

Completion image_decoder_construct(const Value&, const Value* args, size_t argc) {
  const Value& init = arg_at(args, argc, 0);
  const std::string type = wc_own(init, "type").to_string();
  if (!image_type_supported(type)) return wc_throw_named("NotSupportedError", "ImageDecoder: unsupported type " + type);
  Value data = wc_own(init, "data");
  // The length is read through the view before anything is copied, so an input over the limit is
  // refused without a second buffer of that size.
  std::optional<std::span<const uint8_t>> view = buffer_source_view(data);
  if (view && view->size() > kMaxImageDecoderBytes)
    return throw_error("RangeError: ImageDecoder: data is larger than 64 MiB");
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(data);
  if (!bytes) return wc_throw(webcodecs_type_error("ImageDecoder: data is not a BufferSource"));
  // The owned copy is measured too, which covers a source that gave bytes but no view.
  if (bytes->size() > kMaxImageDecoderBytes) return throw_error("RangeError: ImageDecoder: data is larger than 64 MiB");
  bool animated = false;
  double frame_count = 1, repetition = 0;
  // A GIF is decoded here only to count its frames and read its loop count; the pixels are dropped
  // and decode starts again from the bytes. A GIF that fails to decode, or has one frame, keeps
  // the still image defaults, and a failure shows up only when decode is called.
  if (is_gif(*bytes))
    if (auto gif = media::decode_gif_frames(*bytes); gif && gif->frames.size() >= 2) {
      animated = true;
      frame_count = double(gif->frames.size());
      // A loop count of 0 is reported as infinity, other counts as they are.
      repetition = gif->loop_count ? double(gif->loop_count) : std::numeric_limits<double>::infinity();
    }
  Value track = Value::object_from_pairs({
      {"animated", Value::boolean(animated)},
      {"frameCount", Value::number(frame_count)},
      {"repetitionCount", Value::number(repetition)},
      {"selected", Value::boolean(true)},
  });
  Value tracks = Value::object_from_pairs({
      {"length", Value::number(1)},
      {"selectedIndex", Value::number(0)},
      {"selectedTrack", std::move(track)},
      {"ready", new_promise(1, Value())},
  });
  // The input bytes move into __wc_data, which is the one member decode reads its image from and
  // the one close clears.
  return Completion::normal(Value::object_from_pairs({
      {"__wc_kind", Value::from_str("ImageDecoder")},
      {"type", Value::from_str(type)},
      {"complete", Value::boolean(true)},
      {"completed", new_promise(1, Value())},
      {"tracks", std::move(tracks)},
      {"__wc_data", wc_array_buffer(std::move(*bytes))},
      {"decode", Value::new_native(image_decoder_decode)},
      {"reset", Value::new_native(noop_native)},
      {"close", Value::new_native(image_decoder_close)},
  }));
}

Completion image_decoder_decode(const Value& self, const Value* args, size_t argc) {
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(wc_own(self, "__wc_data"));
  if (!bytes) return wc_throw(webcodecs_invalid_state_error("decode: ImageDecoder is closed"));
  // A missing frameIndex counts as 0, the first frame.
  const uint64_t index = webcodecs_count(webcodecs_number_field(arg_at(args, argc, 0), "frameIndex", 0));
  bool check_index = true;
  if (is_gif(*bytes)) {
    auto gif = media::decode_gif_frames(*bytes);
    // A one-frame GIF asked for frame 0 skips this branch and goes through decode_image like the
    // other formats. With any other index it enters, so that the range error can name the real
    // frame count.
    if (gif && (gif->frames.size() >= 2 || index != 0)) {
      const uint64_t count = gif->frames.size();
      if (index >= count)
        return image_rejected("decode: frameIndex " + std::to_string(index) + " out of range (" +
                              std::to_string(count) + " frames)");
      double timestamp = 0;
      // A frame starts when the delays before it have run out, in microseconds. With delays of
      // 100, 50 and 70 ms, frame 2 starts at 100000 + 50000 = 150000.
      for (uint64_t i = 0; i < index; ++i) timestamp += double(gif->frames[i].delay_ms) * 1000.0;
      media::GifFrame& frame = gif->frames[index];
      // A delay of 0 gives a null duration, not a duration of zero.
      Value duration = frame.delay_ms ? Value::number(double(frame.delay_ms) * 1000.0) : Value::null();
      return image_decoded(gif->width, gif->height, timestamp, std::move(duration), std::move(frame.rgba));
    }
    // When the frames cannot be read the count is unknown, so the index is not judged;
    // decode_image below runs and its own error is reported if it fails too.
    if (!gif) check_index = false;
  }
  if (check_index && index != 0)
    return image_rejected("decode: frameIndex " + std::to_string(index) + " out of range (1 frame)");
  auto image = media::decode_image(*bytes);
  if (!image) return image_rejected("decode failed: " + image.error());
  return image_decoded(image->width, image->height, 0, Value::null(), std::move(image->rgba));
}

Completion image_decoder_close(const Value& self, const Value*, size_t) {
  // Dropping the bytes is what closes the decoder: decode then finds no buffer source in __wc_data
  // and throws its invalid state error. Closing twice does no harm.
  webcodecs_set_field(self, "__wc_data", Value());
  return Completion::normal(Value());
}

Completion image_decoder_is_type_supported(const Value&, const Value* args, size_t argc) {
  return Completion::normal(new_promise(1, Value::boolean(image_type_supported(arg_at(args, argc, 0).to_string()))));
}

}  // namespace js
