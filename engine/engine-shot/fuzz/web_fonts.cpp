// Arbitrary style text through the family-name scan and the web-font loader,
// and arbitrary bytes as a data: font source: a bad font is skipped, the
// selection caps bound the work, and nothing reads outside its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "security/digest.h"
#include "shot/face_registry.h"
#include "shot/web_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : shot::scan_font_family_names(text))
    if (name.empty() || name.size() > shot::kMaxFamilyNameBytes) std::abort();
  if (shot::load_web_fonts(text, std::nullopt, false).size() > shot::kMaxWebFontRules * 9) std::abort();
  const std::string css = "@font-face{font-family:f;src:url(data:font/ttf;base64," +
                          security::base64_encode(security::ByteView(data, size)) + ")}";
  for (const shot::WebFontFace& face : shot::load_web_fonts(css, std::nullopt, false)) (void)face.face.maps('A');
  return 0;
}
