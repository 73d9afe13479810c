#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "paint/font_face.h"
#include "text/pair_kerning.h"
#include "text_fonts.h"

namespace paint {
namespace {

using testing_fonts::cut;
using testing_fonts::load;

int32_t pair(const FontFace& face, char32_t left, char32_t right) {
  return face.kerning(face.glyph_index(left), face.glyph_index(right));
}

TEST(PairKerning, LiberationSansKernsFromItsGposLikeAShaper) {
  // Liberation's 'kern' table holds only some of the pairs its 'GPOS' kerns;
  // shapers read 'GPOS'. The values are HarfBuzz's for the same pairs.
  const FontFace face = load("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_TRUE(face.has_kerning());
  EXPECT_EQ(pair(face, 'A', 'V'), -152);
  EXPECT_EQ(pair(face, 'T', 'o'), -227);
  EXPECT_EQ(pair(face, 'o', 'x'), 0);
}

TEST(PairKerning, ReadsPairListsClassPairsAndExtensionLookups) {
  // Cut from DejaVu Sans Mono, which has no 'kern' table: a 'GPOS' with one
  // listed pair, one class pair and one pair behind an extension lookup.
  const FontFace face = cut("mono-gpos-kern.ttf");
  ASSERT_TRUE(face.has_kerning());
  EXPECT_EQ(pair(face, 'A', 'V'), -300);
  EXPECT_EQ(pair(face, 'V', 'A'), 0);
  EXPECT_EQ(pair(face, 'T', 'o'), -120);
  EXPECT_EQ(pair(face, 'F', 'a'), -120);
  EXPECT_EQ(pair(face, 'T', 'x'), 0);
  EXPECT_EQ(pair(face, 'L', 'y'), -80);
  // Two lookups holding one pair both apply.
  EXPECT_EQ(pair(face, 'P', 'a'), -50 + -120);
}

TEST(PairKerning, FaceWithoutKerningGivesZero) {
  const FontFace face = testing_fonts::dejavu("DejaVuSansMono");
  EXPECT_FALSE(face.has_kerning());
  EXPECT_EQ(pair(face, 'A', 'V'), 0);
}

// The 'GPOS' table of a font file, found through its table directory.
std::vector<uint8_t> gpos_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  auto u16 = [&](size_t at) { return uint32_t{file[at]} << 8 | file[at + 1]; };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  for (uint32_t i = 0; i < u16(4); ++i) {
    const size_t rec = 12 + 16 * size_t{i};
    if (std::memcmp(file.data() + rec, "GPOS", 4) == 0)
      return {file.begin() + u32(rec + 8), file.begin() + u32(rec + 8) + u32(rec + 12)};
  }
  return {};
}

TEST(PairKerning, CutOrScrambledTablesNeverReadPastTheirEnd) {
  const std::vector<uint8_t> gpos = gpos_of((testing_fonts::cut_faces_dir() / "mono-gpos-kern.ttf").string());
  ASSERT_FALSE(gpos.empty());
  const FontFace face = cut("mono-gpos-kern.ttf");
  const uint32_t a = face.glyph_index('A'), v = face.glyph_index('V'), p = face.glyph_index('P'),
                 x = face.glyph_index('a');
  EXPECT_EQ(PairKerning(gpos).adjustment(a, v), -300);
  // Every cut length: the table holds less, and nothing reads past it (the
  // sanitizer build checks the reads); a cut keeps no more than the whole.
  for (size_t n = 0; n < gpos.size(); ++n) {
    const PairKerning cut_table(std::vector<uint8_t>(gpos.begin(), gpos.begin() + static_cast<ptrdiff_t>(n)));
    EXPECT_GE(cut_table.adjustment(a, v), -300);
    EXPECT_GE(cut_table.adjustment(p, x), -170);
  }
  // Every byte flipped in turn: offsets and counts point anywhere.
  for (size_t i = 0; i < gpos.size(); ++i) {
    std::vector<uint8_t> scrambled = gpos;
    scrambled[i] ^= 0xFF;
    const PairKerning table(std::move(scrambled));
    (void)table.adjustment(a, v);
    (void)table.adjustment(p, x);
  }
}

}  // namespace
}  // namespace paint
