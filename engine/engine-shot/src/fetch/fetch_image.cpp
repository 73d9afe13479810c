/*
 * Decodes data: URLs and loads images that need no network. fetch_image serializes the URL and
 * picks a branch by its scheme: data: goes to decode_data_url, file: is read only when local files
 * are allowed, and other schemes give nothing. decode_data_url splits at the first comma and
 * chooses between the base64 and the percent decoder from the text before it.
 */
#include "shot/fetch_image.h"

#include "base/ascii.h"
#include "shot/font_file_cache.h"

namespace shot {

namespace {

int base64_digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Forgiving like the data: URL readers of browsers: white space and '=' are
// skipped anywhere, and bits left over at the end are dropped.
std::optional<std::vector<uint8_t>> decode_lenient_base64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=') continue;
    const int v = base64_digit(c);
    if (v < 0) return std::nullopt;
    // Each digit adds six bits and a byte leaves once eight are waiting. "TWE=" brings 19, 22 and
    // 4: the first two give 77 with four bits over, the third gives 97 and two spare bits are
    // dropped. Older bits shifted out of the top have already been written.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
    }
  }
  return out;
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

std::vector<uint8_t> percent_decode_bytes(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A "%" without two hex digits after it is kept as it stands, so "%zz" and a trailing "%4"
    // come out unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hex_value(static_cast<unsigned char>(text[i + 1]));
      const int lo = hex_value(static_cast<unsigned char>(text[i + 2]));
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Nullopt means a missing prefix, a missing comma or a bad base64 character; "data:," is valid and
// gives an empty body.
std::optional<std::vector<uint8_t>> decode_data_url(std::string_view text) {
  if (!text.starts_with("data:")) return std::nullopt;
  const std::string_view rest = text.substr(5);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = rest.substr(0, comma);
  const std::string_view body = rest.substr(comma + 1);
  if (head.find(";base64") != std::string_view::npos) return decode_lenient_base64(body);
  return percent_decode_bytes(body);
}

std::optional<std::vector<uint8_t>> fetch_image(const url::Url& url, const std::optional<std::string>& referrer,
                                                bool local_files) {
  (void)referrer;
  const std::string text = url.serialize();
  if (text.starts_with("data:")) return decode_data_url(text);
  if (text.starts_with("file:")) {
    if (!local_files || !text.starts_with("file://")) return std::nullopt;
    return read_font_file(text.substr(7));
  }
  return std::nullopt;
}

}  // namespace shot
