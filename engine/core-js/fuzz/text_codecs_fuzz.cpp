// libFuzzer target over the text codecs: the input's first byte gives the
// length of a decoder label taken from the bytes after it; the rest is read
// as a data: URL, as base64 text and as bytes for a TextDecoder of that
// label, whole and streamed in two pieces. None may crash, and no output may
// be larger than a fixed multiple of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "js/web_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t label_length = std::min<size_t>(data[0] % 24, size - 1);
  const std::string_view label(reinterpret_cast<const char*>(data + 1), label_length);
  const std::span<const uint8_t> body(data + 1 + label_length, size - 1 - label_length);
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());

  if (std::optional<js::DataUrl> url = js::decode_data_url(text))
    if (url->body.size() > body.size() || url->media_type.size() > body.size() + 32) std::abort();

  if (std::optional<std::vector<uint8_t>> bytes = js::base64_decode(text)) {
    if (bytes->size() > body.size() / 4 * 3 + 3) std::abort();
    // What decodes, encodes back to text that decodes to the same bytes.
    std::optional<std::vector<uint8_t>> again = js::base64_decode(js::base64_encode(*bytes));
    if (!again || *again != *bytes) std::abort();
  }

  const js::DecoderLabel decoder = js::decoder_label(label);
  const bool ignore_bom = label_length % 2 == 1;
  js::DecodeState whole_state;
  std::string whole;
  js::text_decode(decoder.codec, body, false, ignore_bom, whole_state, whole);
  if (whole.size() > body.size() * 3 + 3) std::abort();

  // Streamed in two pieces, the text is the same as decoded at once.
  const size_t cut = body.empty() ? 0 : data[0] % (body.size() + 1);
  js::DecodeState state;
  std::string streamed;
  js::text_decode(decoder.codec, body.first(cut), true, ignore_bom, state, streamed);
  js::text_decode(decoder.codec, body.subspan(cut), false, ignore_bom, state, streamed);
  if (streamed != whole) std::abort();
  return 0;
}
