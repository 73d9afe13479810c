// decodeAudioData: sniff the container, decode it synchronously (WAV here,
// FLAC in flac_decoder.cpp, Ogg FLAC unwrapped in ogg_packets.cpp), resample
// to the context's rate and deliver the buffer through an already-settled
// promise and a queued callback. Every failure is one EncodingError with one
// message.
#include <cmath>
#include <cstring>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/web_audio.h"

namespace js {

namespace {

constexpr std::string_view kDecodeFailure = "decodeAudioData: unsupported or malformed audio data";

// Each byte is widened to an unsigned 32-bit value before shifting, so the result depends on
// neither host byte order nor alignment.
inline uint32_t wav_le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
inline uint32_t wav_le32(const uint8_t* p) { return wav_le16(p) | (wav_le16(p + 2) << 16); }

// Integer samples are scaled by their full range into [-1, 1). 8-bit samples are unsigned around
// 128, so byte 0 gives -1.0 and byte 255 gives 127/128.
float wav_sample(const uint8_t* p, unsigned format, unsigned bits) {
  if (format == 1 && bits == 8) return static_cast<float>(int{p[0]} - 128) * 0x1p-7f;
  if (format == 1 && bits == 16) return static_cast<float>(static_cast<int16_t>(wav_le16(p))) * 0x1p-15f;
  if (format == 1 && bits == 24) {
    // Shifting up and back down copies bit 23 into the top byte: FF FF FF becomes 0xFFFFFF00, then
    // -1.
    auto v = static_cast<int32_t>((wav_le16(p) | (uint32_t{p[2]} << 16)) << 8) >> 8;
    return static_cast<float>(v) * 0x1p-23f;
  }
  if (format == 1) return static_cast<float>(static_cast<int32_t>(wav_le32(p))) * 0x1p-31f;
  float f;
  // memcpy because the sample may be unaligned. decode_wav lets only 32-bit format 3 reach this
  // point.
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

std::optional<DecodedPcm> decode_wav(const uint8_t* data, size_t size) {
  // 20 bytes hold the 12-byte header and one chunk header. The length stored in the RIFF header is
  // not consulted.
  if (size < 20 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
  unsigned format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  uint64_t sample_bytes = 0;
  bool have_data = false;
  uint64_t p = 12;
  // Chunks may come in either order, unknown ones are skipped, and a repeated one replaces the
  // earlier.
  while (p + 8 <= size) {
    uint64_t chunk = wav_le32(data + p + 4);
    uint64_t body = p + 8;
    // Clamping keeps a truncated file playable: a data chunk declaring 1000 bytes with 100 left
    // yields those 100.
    uint64_t end = std::min<uint64_t>(body + chunk, size);
    if (std::memcmp(data + p, "fmt ", 4) == 0 && end - body >= 16) {
      const uint8_t* f = data + body;
      format = wav_le16(f);
      channels = wav_le16(f + 2);
      rate = wav_le32(f + 4);
      bits = wav_le16(f + 14);
      if (format == 0xFFFE && end - body >= 26) format = wav_le16(f + 24);
    } else if (std::memcmp(data + p, "data", 4) == 0) {
      samples = data + body;
      sample_bytes = end - body;
      have_data = true;
    }
    // Advances by the declared length plus a pad byte when it is odd, so a 5-byte chunk moves p by
    // 14. In 64 bits the sum cannot wrap, and overshooting the end stops the loop.
    p = body + chunk + (chunk & 1);
  }
  // Bytes per interleaved frame, 4 for 16-bit stereo. Fewer than 8 bits gives 0, which must be
  // rejected before the division below.
  uint64_t frame = uint64_t{channels} * (bits / 8);
  if (!have_data || channels == 0 || bits == 0 || frame == 0 || channels > kMaxAudioChannels) return std::nullopt;
  uint64_t frames = sample_bytes / frame;
  // Checked before allocating. An incomplete last frame has already been dropped by the division.
  if (frames * channels > kMaxAudioSamples) return std::nullopt;
  DecodedPcm pcm;
  pcm.sample_rate = rate;
  pcm.channels.assign(channels, std::vector<float>(frames));
  // Empty data succeeds with empty channels, even in a format rejected below.
  if (frames == 0) return pcm;
  bool supported = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (format == 3 && bits == 32);
  if (!supported) return std::nullopt;
  const unsigned width = bits / 8;
  for (unsigned c = 0; c < channels; ++c) {
    float* out = pcm.channels[c].data();
    const uint8_t* at = samples + c * width;
    for (uint64_t i = 0; i < frames; ++i, at += frame) out[i] = wav_sample(at, format, bits);
  }
  return pcm;
}

std::optional<DecodedPcm> decode_audio_bytes(const uint8_t* data, size_t size) {
  if (size < 4) return std::nullopt;
  if (std::memcmp(data, "RIFF", 4) == 0) return decode_wav(data, size);
  if (std::memcmp(data, "fLaC", 4) == 0 && size > 4) return flac_decode(data, size);
  if (std::memcmp(data, "OggS", 4) == 0) {
    std::optional<std::vector<uint8_t>> flac = ogg_read_packets(data, size);
    if (!flac || flac->size() <= 4) return std::nullopt;
    return flac_decode(flac->data(), flac->size());
  }
  return std::nullopt;
}

// Linear interpolation per channel. From 24000 to 48000, step is 0.5 and 3 frames become 6: output
// 3 lies halfway between inputs 1 and 2, and output 5 repeats input 2.
DecodedPcm resample_pcm(DecodedPcm pcm, double rate) {
  double from = pcm.sample_rate;
  if (!(rate > 0) || !(from > 0) || !std::isfinite(rate) || !std::isfinite(from) || rate == from) return pcm;
  const double step = from / rate;  // input frames per output frame
  for (std::vector<float>& channel : pcm.channels) {
    size_t n = channel.size();
    auto frames = static_cast<size_t>(std::llround(static_cast<double>(n) * rate / from));
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames && n; ++i) {
      double x = static_cast<double>(i) * step;
      auto k = static_cast<size_t>(x);
      // The last input has no right neighbour, so it is held. The loop condition rules out n == 0,
      // which would wrap n - 1.
      if (k >= n - 1) {
        out[i] = channel[n - 1];
        continue;
      }
      double f = x - static_cast<double>(k);
      out[i] = static_cast<float>(channel[k] + (channel[k + 1] - channel[k]) * f);
    }
    channel.swap(out);
  }
  pcm.sample_rate = rate;
  return pcm;
}

// The bytes decoded and resampled to the context's "sampleRate" (a context
// without one keeps the file's rate), so a buffer source plays it at pitch.
Completion audio_decode_audio_data(const Value& self, const Value* args, size_t argc) {
  std::optional<DecodedPcm> pcm;
  if (std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(arg_at(args, argc, 0)))
    pcm = decode_audio_bytes(bytes->data(), bytes->size());
  if (pcm) {
    double rate = get_number_property(self, "sampleRate", pcm->sample_rate);
    // Bounds the resampled total in floating point before resample_pcm allocates it; exceeding it
    // takes the same failure path as undecodable bytes.
    if (rate > 0 && pcm->sample_rate > 0 && !pcm->channels.empty() &&
        static_cast<double>(pcm->channels[0].size()) * (rate / pcm->sample_rate) * pcm->channels.size() >
            static_cast<double>(kMaxAudioSamples))
      pcm.reset();
    else
      pcm = resample_pcm(std::move(*pcm), rate);
  }
  Vm* vm = current_vm();
  if (pcm && !pcm->channels.empty()) {
    Value buffer = audio_buffer_from_pcm(std::move(*pcm));
    // Queued before the move below empties buffer, so callback and promise get the same value.
    // Without a current VM only the promise reports the result.
    if (vm) enqueue_microtask_call(*vm, arg_at(args, argc, 1), buffer);
    return Completion::normal(new_promise(1, std::move(buffer)));
  }
  Value m = Value::from_str(kDecodeFailure);
  Value error = new_error_object("EncodingError", &m, 1);
  if (vm) enqueue_microtask_call(*vm, arg_at(args, argc, 2), error);
  return Completion::normal(new_promise(2, std::move(error)));
}

}  // namespace js
