// WebP through libwebp (stills) and libwebpdemux (first frame of an
// animation), brought to RGBA8.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "media/image_decode.h"

namespace media {
namespace {

// Gives the status a readable name for error messages; a code not listed appears as its number.
std::string status_name(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "OutOfMemory";
    case VP8_STATUS_INVALID_PARAM: return "InvalidParam";
    case VP8_STATUS_BITSTREAM_ERROR: return "BitstreamError";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "UnsupportedFeature";
    case VP8_STATUS_SUSPENDED: return "Suspended";
    case VP8_STATUS_USER_ABORT: return "UserAbort";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "NotEnoughData";
    default: return "Status(" + std::to_string(static_cast<int>(status)) + ")";
  }
}

// Uses the animation decoder because a frame may cover just part of the canvas; it returns the
// frame already composed at full canvas size.
base::Result<DecodedImage> first_animation_frame(std::span<const uint8_t> bytes, uint32_t width, uint32_t height) {
  // Done before the decoder is created, since that allocates whole canvases.
  if (auto ok = check_image_size(width, height); !ok) return base::fail("webp: " + ok.error());
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;  // straight alpha
  options.use_threads = 0;
  // The unique_ptr deletes the decoder on every return below and also when copying the frame
  // throws.
  std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                         WebPAnimDecoderDelete);
  if (!decoder) return base::fail("webp: BitstreamError (animation)");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return base::fail("webp: BitstreamError (animation)");
  uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
    return base::fail("webp: BitstreamError (first frame)");
  DecodedImage image;
  image.width = info.canvas_width;
  image.height = info.canvas_height;
  // The frame buffer belongs to the decoder and goes away with it, so the pixels are copied out
  // while it is still alive.
  image.rgba.assign(frame, frame + size_t{image.width} * image.height * 4);
  return image;
}

// Decodes a still image into `out` (RGBA or RGB, rows packed); the status
// names the failure.
VP8StatusCode decode_into(std::span<const uint8_t> bytes, std::vector<uint8_t>& out, uint32_t width,
                          int channels) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return VP8_STATUS_INVALID_PARAM;
  config.output.colorspace = channels == 4 ? MODE_RGBA : MODE_RGB;
  // Makes libwebp write straight into the caller's vector, which must already hold width × height
  // × channels bytes; the size passed below lets the library reject a buffer that is too small.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.data();
  config.output.u.RGBA.stride = static_cast<int>(width) * channels;
  config.output.u.RGBA.size = out.size();
  VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  // Releases only memory that libwebp allocated itself; the external buffer stays with the vector.
  WebPFreeDecBuffer(&config.output);
  return status;
}

}  // namespace

// Reads the header first to learn size, alpha and animation, then takes one of two paths:
// animations go to first_animation_frame, stills are decoded here.
base::Result<DecodedImage> decode_webp(std::span<const uint8_t> bytes) {
  try {
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) return base::fail("webp: " + status_name(status));
    const uint32_t w = static_cast<uint32_t>(features.width), h = static_cast<uint32_t>(features.height);
    if (features.has_animation) return first_animation_frame(bytes, w, h);
    // Must come before the buffer below is allocated, because the dimensions are taken from the
    // file.
    if (auto ok = check_image_size(w, h); !ok) return base::fail("webp: " + ok.error());

    DecodedImage image;
    image.width = w;
    image.height = h;
    const size_t pixels = size_t{w} * h;
    // An image without alpha is decoded to three bytes per pixel and widened afterwards; one with
    // alpha is already RGBA and is moved into the result without a copy.
    const int channels = features.has_alpha ? 4 : 3;
    std::vector<uint8_t> decoded(pixels * channels, 0);
    if (auto status = decode_into(bytes, decoded, w, channels); status != VP8_STATUS_OK)
      return base::fail("webp: " + status_name(status));
    if (channels == 4) {
      image.rgba = std::move(decoded);
      return image;
    }
    image.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      // Pixel 2, for example, moves from bytes 6..8 to bytes 8..10, and byte 11 becomes its opaque
      // alpha.
      std::memcpy(&image.rgba[4 * i], &decoded[3 * i], 3);
      image.rgba[4 * i + 3] = 255;
    }
    return image;
  } catch (const std::bad_alloc&) {
    return base::fail("webp: out of memory");
  }
}

}  // namespace media
