#include "fonts/cjk_face.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "html/parser.h"
#include "shot/font_set.h"
#include "shot_fonts.h"

namespace shot {
namespace {

FacesList generic_faces() {
  return parse_font_buffers({builtin_text_font(), builtin_mono_font(), builtin_text_font()});
}

paint::FontFace::SharedBytes greek_collection() {
  return std::make_shared<const std::vector<uint8_t>>(
      testing_fonts::file_bytes(testing_fonts::made_web_font("greek.ttc")));
}

TEST(CjkFace, JoinsOnlyWhenTheTextHasACharacterNoFaceMaps) {
  struct Case {
    const char* html;
    bool needed;
  };
  const Case cases[] = {
      {"", false},
      {"<p>plain ASCII text</p>", false},
      {"<p>caf\xC3\xA9</p>", false},                          // é: the built-in faces map it
      {"<p>abc</p><div><span>\xCE\xB1</span></div>", true},   // α in a nested element
      {"<title>\xCE\xB1</title><p>abc</p>", true},            // text outside the body counts too
  };
  for (const Case& c : cases) {
    const dom::Document doc = html::parse_document(c.html);
    FacesList faces = generic_faces();
    EXPECT_EQ(page_needs_cjk_face(doc, faces), c.needed) << c.html;
    add_cjk_face(doc, faces, greek_collection());
    ASSERT_EQ(faces.size(), c.needed ? 4u : 3u) << c.html;
    if (c.needed) EXPECT_TRUE(faces[3].maps(U'\u03B1'));
  }
}

TEST(CjkFace, TheSystemFileNeverTakesAGenericPosition) {
  const dom::Document doc = html::parse_document("<p>\xE4\xB8\xAD\xE6\x96\x87</p>");  // 中文
  // Two faces: the serif position is empty, so nothing is added from the system.
  FacesList two = parse_font_buffers({builtin_text_font(), builtin_mono_font()});
  add_cjk_face(doc, two, nullptr);
  EXPECT_EQ(two.size(), 2u);
  // Given bytes are the caller's own CJK position and join after any list.
  add_cjk_face(doc, two, greek_collection());
  EXPECT_EQ(two.size(), 3u);

  if (!system_cjk_font_bytes()) GTEST_SKIP() << "fonts-noto-cjk is not installed (scripts/install-deps.sh)";
  FacesList three = generic_faces();
  add_cjk_face(doc, three, nullptr);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_TRUE(three[3].maps(U'\u4E2D'));
}

}  // namespace
}  // namespace shot
