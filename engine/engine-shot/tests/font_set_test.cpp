/*
 * Checks how a set of fonts is put together from system files, with built-in fonts standing in for
 * missing ones, and then parsed into faces. Loading picks one file per slot by readability alone;
 * parse_font_set later drops what is no font, which shifts the positions of the faces behind it.
 * The CJK file is also handed out separately as a shared buffer, and file reads are remembered by
 * path. Most tests build a fresh root first, so their results don't depend on installed fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shot/font_file_cache.h"
#include "shot/font_set.h"
#include "shot_fonts.h"

namespace shot {
namespace {

using testing_fonts::file_bytes;
using testing_fonts::made_font;

std::vector<std::string> origins(const std::vector<FontSetEntry>& set) {
  std::vector<std::string> out;
  for (const FontSetEntry& e : set) out.push_back(e.origin);
  return out;
}

// The advance of a character in font units, for telling faces apart.
float advance_of(const paint::FontFace& face, char32_t ch) {
  paint::GlyphBitmap glyph;
  // Rasterizing at a size equal to units_per_em makes one pixel equal one font unit, so the
  // advance needs no scaling. EXPECT is used because ASSERT can't return from a function with a
  // float result.
  EXPECT_TRUE(face.rasterize(face.glyph_index(ch), face.units_per_em(), glyph));
  return glyph.advance;
}

TEST(BuiltinFonts, AreTrueTypeFacesWithLatinGlyphs) {
  for (auto bytes : {builtin_text_font(), builtin_mono_font()}) {
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1);  // sfnt version 1.0: TrueType outlines
    auto face = paint::FontFace::from_bytes(bytes);
    ASSERT_TRUE(face) << face.error();
    EXPECT_EQ(face->units_per_em(), 1000.0f);
    for (char32_t ch : {U'A', U'z', U'0', U'&', U'é'}) EXPECT_TRUE(face->maps(ch)) << static_cast<uint32_t>(ch);
  }
  auto mono = paint::FontFace::from_bytes(builtin_mono_font());
  // A narrow and a wide letter tell the two fonts apart: equal advances in the monospace face,
  // different ones in the text face.
  EXPECT_EQ(advance_of(*mono, 'i'), advance_of(*mono, 'm'));
  auto text = paint::FontFace::from_bytes(builtin_text_font());
  EXPECT_NE(advance_of(*text, 'i'), advance_of(*text, 'm'));
}

TEST(LoadFontSet, FallsBackToBuiltinFacesWithoutSystemFiles) {
  auto root = testing_fonts::fresh_font_root();
  auto set = load_font_set_entries(root.string());
  // Three entries, not four: the sans-serif, monospace and serif slots have a built-in substitute,
  // with the text font serving twice, but the CJK slot is simply left out.
  EXPECT_EQ(origins(set), (std::vector<std::string>{"builtin-text", "builtin-mono", "builtin-text"}));
  EXPECT_EQ(set[0].bytes, builtin_text_font());
  EXPECT_EQ(set[1].bytes, builtin_mono_font());
  auto faces = parse_font_set(load_font_set(root.string()));
  ASSERT_TRUE(faces);
  EXPECT_EQ(faces->size(), 3u);
}

TEST(LoadFontSet, TakesTheFirstReadableCandidateEvenWhenCorrupt) {
  auto root = testing_fonts::fresh_font_root();
  // Being readable is enough to win the slot. The valid font in the older folder is not used
  // instead, and neither is a built-in one, so the set holds these seven bytes.
  testing_fonts::write_bytes(root / "truetype/liberation2/LiberationSans-Regular.ttf", "corrupt");
  testing_fonts::place_font(root, "truetype/liberation/LiberationSans-Regular.ttf", "regular.ttf");
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSansMono.ttf", "bold.ttf");
  testing_fonts::place_font(root, "truetype/liberation/LiberationSerif-Regular.ttf", "italic.ttf");
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSerif.ttf", "w0.ttf");
  testing_fonts::place_font(root, "opentype/noto/NotoSansCJK-Regular.ttc", "five.ttc");
  auto set = load_font_set_entries(root.string());
  const std::string r = root.string() + "/";
  EXPECT_EQ(origins(set), (std::vector<std::string>{r + "truetype/liberation2/LiberationSans-Regular.ttf",
                                                    r + "truetype/dejavu/DejaVuSansMono.ttf",
                                                    r + "truetype/liberation/LiberationSerif-Regular.ttf",
                                                    r + "opentype/noto/NotoSansCJK-Regular.ttc"}));
  EXPECT_EQ(set[0].bytes, (std::vector<uint8_t>{'c', 'o', 'r', 'r', 'u', 'p', 't'}));
  // The corrupt sans-serif file is dropped: the monospace face gets id 0, and
  // a collection contributes its first face.
  auto faces = parse_font_set(load_font_set(root.string()));
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 3u);
  // Positions after parsing are not slot numbers. With slot 0 dropped, bold.ttf (700) from the
  // monospace slot is face 0, the italic serif is face 1, and face 2 is the collection's first
  // face, of weight 300.
  EXPECT_EQ((*faces)[0].os2()->weight_class, 700);
  EXPECT_TRUE((*faces)[1].os2()->fs_selection & 1);
  EXPECT_EQ((*faces)[2].os2()->weight_class, 300);
}

TEST(LoadRenderFontSet, LeavesOutTheCjkFileWhichIsReadOnceAndShared) {
  auto root = testing_fonts::fresh_font_root();
  testing_fonts::place_font(root, "truetype/liberation2/LiberationSans-Regular.ttf", "regular.ttf");
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSansMono.ttf", "bold.ttf");
  testing_fonts::place_font(root, "truetype/liberation2/LiberationSerif-Regular.ttf", "italic.ttf");
  testing_fonts::place_font(root, "opentype/noto/NotoSansCJK-Regular.ttc", "five.ttc");
  const FontSet full = load_font_set(root.string());
  ASSERT_EQ(full.size(), 4u);
  // The render set equals the full set minus its last entry, so the first three positions mean the
  // same font in both.
  EXPECT_EQ(load_render_font_set(root.string()), FontSet(full.begin(), full.begin() + 3));
  const paint::FontFace::SharedBytes cjk = system_cjk_font_bytes(root.string());
  ASSERT_TRUE(cjk);
  EXPECT_EQ(*cjk, full[3]);
  EXPECT_EQ(system_cjk_font_bytes(root.string()), cjk);  // the cached buffer itself, not a copy

  // Without system files the render set is the built-in faces', and there is no CJK file.
  auto bare = testing_fonts::fresh_font_root();
  EXPECT_EQ(load_render_font_set(bare.string()),
            (FontSet{builtin_text_font(), builtin_mono_font(), builtin_text_font()}));
  EXPECT_FALSE(system_cjk_font_bytes(bare.string()));
}

TEST(ParseFontSet, FailsOnlyWhenNothingParses) {
  // One junk entry and one empty entry: neither is an error by itself, but with no face left the
  // whole call fails.
  auto none = parse_font_set(FontSet{{'x'}, {}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no parsable fonts");
  EXPECT_FALSE(parse_font_set(FontSet{}));
  auto two = parse_font_set(FontSet{builtin_text_font(), builtin_mono_font()});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);
}

// Results stick to each path, failures included, so a file must be in place before its path is
// first read. The second call walks the same list, skips late.ttf on its remembered failure and
// returns the old bytes of there.ttf.
TEST(ReadFontFileCached, KeepsAFailedReadForTheProcess) {
  auto root = testing_fonts::fresh_font_root();
  const std::vector<std::string> candidates = {(root / "late.ttf").string(), (root / "there.ttf").string()};
  testing_fonts::write_bytes(root / "there.ttf", "second");
  auto first = read_font_file_cached(candidates);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first, candidates[1]);
  // Created after its read failed: still absent. Changed after its read: the first bytes stay.
  testing_fonts::write_bytes(root / "late.ttf", "first");
  testing_fonts::write_bytes(root / "there.ttf", "changed");
  auto again = read_font_file_cached(candidates);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->first, candidates[1]);
  EXPECT_EQ(std::string(again->second.begin(), again->second.end()), "second");
  // A directory counts as unreadable, just like a missing file.
  EXPECT_FALSE(read_font_file_cached(std::vector<std::string>{(root / "missing").string(), root.string()}));
  EXPECT_FALSE(read_font_file_cached({}));
}

TEST(LoadFontSet, FindsDebiansFontPackages) {
  const std::string liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!std::filesystem::exists(liberation) || !std::filesystem::exists(cjk))
    GTEST_SKIP() << "fonts-liberation2 and fonts-noto-cjk are not installed (scripts/install-deps.sh)";
  auto set = load_font_set_entries();
  EXPECT_EQ(origins(set),
            (std::vector<std::string>{liberation, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", cjk}));
  auto faces = parse_font_set(load_font_set());
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 4u);
  // The CJK file is a collection, and the set uses its first face, which has to cover this
  // ideograph.
  EXPECT_TRUE((*faces)[3].maps(U'\u4e2d'));
  EXPECT_GT((*faces)[3].faces_in_file(), 1u);
}

}  // namespace
}  // namespace shot
