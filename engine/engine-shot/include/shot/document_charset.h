#pragma once
// A document's character encoding and its decoding to UTF-8: a byte-order
// mark, else the Content-Type charset, else a <meta> in the first 1024 bytes,
// else UTF-8 (the WHATWG encoding sniffing order, without the guesswork).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shot {

enum class DocumentCharset : uint8_t { kUtf8, kUtf16Le, kUtf16Be, kWindows1252 };

// The encoding a WHATWG label names (trimmed, any ASCII case), when it is one
// of the four the loader decodes.
std::optional<DocumentCharset> charset_for_label(std::string_view label);

// The charset parameter of a Content-Type value, unquoted; none without one.
std::optional<std::string_view> content_type_charset(std::string_view content_type);

// The encoding a <meta charset> or <meta http-equiv=content-type content=...>
// within the first 1024 bytes declares; a declared UTF-16 reads as UTF-8.
std::optional<DocumentCharset> meta_charset(std::span<const uint8_t> bytes);

struct DecodedDocument {
  std::string text;  // UTF-8, ill-formed input replaced with U+FFFD
  DocumentCharset charset = DocumentCharset::kUtf8;
};

// Decides the encoding and decodes the body; a byte-order mark is dropped.
// Labels of other encodings count as absent.
DecodedDocument decode_document(std::span<const uint8_t> body, std::optional<std::string_view> content_type);

}  // namespace shot
