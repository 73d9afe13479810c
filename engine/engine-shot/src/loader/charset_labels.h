#pragma once
// The generated table of WHATWG labels of the decoded encodings, sorted by label.
#include <cstddef>
#include <string_view>

#include "shot/document_charset.h"

namespace shot {

struct CharsetLabel {
  std::string_view label;
  DocumentCharset charset;
};

extern const CharsetLabel kCharsetLabels[];
extern const size_t kCharsetLabelCount;

}  // namespace shot
