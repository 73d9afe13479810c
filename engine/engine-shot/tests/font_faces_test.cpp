/*
 * Checks how faces are read out of font bytes, ranked within a family and found on disk by family
 * name. Raw bytes go through list_font_faces, family_files turns a name into paths under a root,
 * and load_family_faces reads such paths into a list whose order matches face_preference_key. The
 * directory tests place ready-made fonts under a fresh root at Debian's relative paths.
 * Expectations name faces by weight and italic flag, so a wrong order shows up as a wrong list of
 * pairs.
 */
#include <gtest/gtest.h>

#include "shot/font_faces.h"
#include "shot/system_font_table.h"
#include "shot_fonts.h"

namespace shot {
namespace {

using testing_fonts::file_bytes;
using testing_fonts::made_font;

std::vector<FontFileFace> faces_of(const std::string& made) { return list_font_faces(file_bytes(made_font(made))); }

TEST(ListFontFaces, ReadsWeightAndItalicFromOs2) {
  struct Case {
    const char* file;
    uint16_t weight;
    bool italic;
  };
  // Weights are held to 1..1000, so w0.ttf lists as 1 and w1200.ttf as 1000. In an OS/2 table the
  // weight class fills bytes 4 and 5 and fsSelection bytes 62 and 63: 5 bytes leave the defaults
  // 400 and upright, 63 give the weight alone, 64 give both.
  const Case cases[] = {
      {"regular.ttf", 400, false},   {"w700i.ttf", 700, true},     {"w0.ttf", 1, false},
      {"w1200.ttf", 1000, false},    {"no-os2.ttf", 400, false},   {"os2-cut-5.ttf", 400, false},
      {"os2-cut-63.ttf", 700, false}, {"os2-cut-64.ttf", 700, true},
  };
  for (const Case& c : cases) {
    auto faces = faces_of(c.file);
    ASSERT_EQ(faces.size(), 1u) << c.file;
    EXPECT_EQ(faces[0].index, 0u) << c.file;
    EXPECT_EQ(faces[0].weight, c.weight) << c.file;
    EXPECT_EQ(faces[0].italic, c.italic) << c.file;
  }
}

TEST(ListFontFaces, AgreesWithFreeTypesOs2Fields) {
  for (const char* file : {"regular.ttf", "w700i.ttf", "bold.ttf", "italic.ttf"}) {
    auto face = paint::FontFace::from_file(made_font(file));
    ASSERT_TRUE(face) << face.error();
    auto os2 = face->os2();
    ASSERT_TRUE(os2);
    auto listed = faces_of(file);
    EXPECT_EQ(listed[0].weight, os2->weight_class) << file;
    EXPECT_EQ(listed[0].italic, (os2->fs_selection & 1) != 0) << file;
  }
  // Without an OS/2 table the two readers differ: os2() is empty, while list_font_faces reports
  // 400 upright for the same file.
  auto bare = paint::FontFace::from_file(made_font("no-os2.ttf"));
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_FALSE(bare->os2());
}

TEST(ListFontFaces, ListsCollectionFacesInFileOrderUpToSixteen) {
  auto five = faces_of("five.ttc");
  ASSERT_EQ(five.size(), 5u);
  // File order, not preference order: load_family_faces ranks these same faces as 2, 3, 1, 0, 4.
  const std::pair<uint16_t, bool> want[] = {{300, false}, {400, true}, {400, false}, {700, false}, {900, false}};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(five[i].index, i);
    EXPECT_EQ(five[i].weight, want[i].first);
    EXPECT_EQ(five[i].italic, want[i].second);
  }
  auto twenty = faces_of("twenty.ttc");
  ASSERT_EQ(twenty.size(), 16u);
  EXPECT_EQ(twenty[15].index, 15u);
  EXPECT_EQ(twenty[15].weight, 700);  // 100 × (15 mod 9 + 1)
  EXPECT_TRUE(twenty[15].italic);
  // Every listed face opens at its index.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(file_bytes(made_font("twenty.ttc")));
  for (const FontFileFace& f : twenty) {
    auto face = paint::FontFace::from_shared_bytes(bytes, f.index);
    ASSERT_TRUE(face) << f.index;
    EXPECT_EQ(face->os2()->weight_class, f.weight);
    // The list stops at 16 while the file's own count stays 20, so the list's size doesn't tell
    // how many faces a collection holds.
    EXPECT_EQ(face->faces_in_file(), 20u);
  }
}

TEST(ListFontFaces, TruncatedHeadersReadNothingOutside) {
  const std::vector<uint8_t> whole = file_bytes(made_font("five.ttc"));
  // A collection cut inside its offset list keeps the entries that are whole.
  for (size_t cut : {size_t{4}, size_t{11}, size_t{12}, size_t{15}, size_t{16}, size_t{19}, size_t{20}, size_t{31}}) {
    std::vector<uint8_t> head(whole.begin(), whole.begin() + cut);
    // The header takes 12 bytes and each offset 4, so a cut at 19 leaves (19 - 12) / 4 = 1 whole
    // entry and a cut at 31 leaves 4. Cuts below 16 are handled apart because cut - 12 would wrap
    // around for 4 and 11.
    const size_t want = cut < 16 ? 0 : (cut - 12) / 4;
    EXPECT_EQ(list_font_faces(head).size(), std::min<size_t>(want, 5)) << cut;
  }
  // Non-collections have one face whatever their bytes.
  EXPECT_EQ(list_font_faces({}).size(), 1u);
  // The directory claims 0xffff tables, but the bytes end 11 bytes into the first 16-byte record.
  // Neither the count nor the OS/2 tag may lead the reader past the end.
  const uint8_t junk[] = {0, 1, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 'O', 'S', '/', '2', 0, 0, 0, 0, 0xff, 0xff, 0xff};
  auto faces = list_font_faces(junk);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].weight, 400);
  // Every prefix of a real font reads without faults and never fails.
  const std::vector<uint8_t> font = file_bytes(made_font("w700i.ttf"));
  for (size_t cut = 0; cut <= 600 && cut <= font.size(); ++cut)
    ASSERT_EQ(list_font_faces(std::span(font.data(), cut)).size(), 1u);
}

// The key is twice the distance to the nearer of 400 and 700, plus 1 for italic: 550 italic gives
// 2 × 150 + 1 = 301. Doubling keeps the italic bit a mere tie-breaker, so 400 italic (1) still
// comes before 300 upright (200).
TEST(FacePreferenceKey, PrefersRegularAndBoldUprightFirst) {
  EXPECT_EQ(face_preference_key(400, false), 0u);
  EXPECT_EQ(face_preference_key(700, false), 0u);
  EXPECT_EQ(face_preference_key(400, true), 1u);
  EXPECT_EQ(face_preference_key(300, false), 200u);
  EXPECT_EQ(face_preference_key(900, false), 400u);
  EXPECT_EQ(face_preference_key(550, true), 301u);
  EXPECT_EQ(face_preference_key(1, false), 798u);
}

std::vector<std::pair<uint16_t, bool>> styles_of(const std::vector<SystemFace>& faces) {
  std::vector<std::pair<uint16_t, bool>> out;
  for (const SystemFace& f : faces) out.emplace_back(f.weight, f.italic);
  return out;
}

TEST(LoadFamilyFaces, RanksCollectionFacesStably) {
  FamilyFiles family{{made_font("five.ttc")}, {"bold.ttf"}};
  auto faces = load_family_faces(family);
  using S = std::vector<std::pair<uint16_t, bool>>;
  // The keys in this order are 0, 0, 1, 200 and 400. Faces 2 and 3 tie at 0 and keep their file
  // order.
  EXPECT_EQ(styles_of(faces), (S{{400, false}, {700, false}, {400, true}, {300, false}, {900, false}}));
  ASSERT_EQ(faces.size(), 5u);
  EXPECT_EQ(faces[0].index, 2u);
  EXPECT_EQ(faces[1].index, 3u);
  // A collection takes no style files even when they exist beside it.
  for (const SystemFace& f : faces) EXPECT_EQ(f.path, made_font("five.ttc"));
  // The copies share one buffer and open their own faces.
  EXPECT_EQ(faces[0].bytes.get(), faces[4].bytes.get());
  auto opened = faces[1].open();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->os2()->weight_class, 700);
}

TEST(LoadFamilyFaces, KeepsAtMostSixFaces) {
  auto faces = load_family_faces(FamilyFiles{{made_font("twenty.ttc")}, {}});
  ASSERT_EQ(faces.size(), kMaxFamilyFaces);
  // 400 and 700 upright (faces 3 and 15 are italic: odd indexes), then 400 and 700 italic.
  using S = std::vector<std::pair<uint16_t, bool>>;
  // Face 6 (700) precedes face 12 (400) in the file and both have key 0, so 700 leads here. Faces
  // 2, 4 and 14 (300, 500, 600 upright) tie at 200; the limit of six leaves room for the first two
  // only.
  EXPECT_EQ(styles_of(faces), (S{{700, false}, {400, false}, {400, true}, {700, true}, {300, false}, {500, false}}));
}

TEST(LoadFamilyFaces, ReadsDebianStyleFilesBesideTheRegularFile) {
  auto root = testing_fonts::fresh_font_root();
  // Only the older Liberation folder, and without the italic file.
  testing_fonts::place_font(root, "truetype/liberation/LiberationSans-Regular.ttf", "regular.ttf");
  testing_fonts::place_font(root, "truetype/liberation/LiberationSans-Bold.ttf", "bold.ttf");
  testing_fonts::place_font(root, "truetype/liberation/LiberationSans-BoldItalic.ttf", "bolditalic.ttf");
  // The regular file was found in the older folder, so its styles must come from there too. Taking
  // the bold from here would lose the 700 upright face, as these bytes are no font.
  testing_fonts::write_bytes(root / "truetype/liberation2/LiberationSans-Bold.ttf", "not this folder");
  auto family = family_files("liberation SANS", root.string());
  ASSERT_TRUE(family);
  auto faces = load_family_faces(*family);
  using S = std::vector<std::pair<uint16_t, bool>>;
  EXPECT_EQ(styles_of(faces), (S{{400, false}, {700, false}, {700, true}}));
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[1].path, (root / "truetype/liberation/LiberationSans-Bold.ttf").string());
  // An unparsable style file is left out; its place in the ranking goes.
  testing_fonts::write_bytes(root / "truetype/liberation/LiberationSans-Italic.ttf", "garbage that is no font");
  EXPECT_EQ(load_family_faces(*family).size(), 3u);
}

TEST(LoadFamilyFaces, DejaVuUsesObliqueNames) {
  auto root = testing_fonts::fresh_font_root();
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSans.ttf", "regular.ttf");
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSans-Oblique.ttf", "italic.ttf");
  // A decoy: if this name were tried, a 700 upright face would join the list.
  testing_fonts::place_font(root, "truetype/dejavu/DejaVuSans-Italic.ttf", "bold.ttf");
  auto faces = load_family_faces(*family_files("DejaVu Sans", root.string()));
  using S = std::vector<std::pair<uint16_t, bool>>;
  EXPECT_EQ(styles_of(faces), (S{{400, false}, {400, true}}));
}

TEST(LoadFamilyFaces, MissingOrUnknownFamiliesGiveNothing) {
  auto root = testing_fonts::fresh_font_root();
  // family_files knows names, not disk contents: a known family has a value even with no files,
  // whereas an unknown name has none.
  EXPECT_TRUE(load_family_faces(*family_files("Liberation Mono", root.string())).empty());
  EXPECT_FALSE(family_files("Arial", root.string()));
  EXPECT_TRUE(load_family_faces(FamilyFiles{}).empty());
}

TEST(SystemFontTable, NamesDebianFiles) {
  auto mono = family_files("Liberation Mono", "/x");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->candidates,
            (std::vector<std::string>{"/x/truetype/liberation2/LiberationMono-Regular.ttf",
                                      "/x/truetype/liberation/LiberationMono-Regular.ttf"}));
  EXPECT_EQ(mono->style_files, (std::vector<std::string>{"LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
                                                         "LiberationMono-BoldItalic.ttf"}));
  // The trailing slash of the root must not be doubled in the paths.
  auto slots = default_font_slots("/x/");
  ASSERT_EQ(slots.size(), 4u);
  // Monospace is DejaVu Sans Mono first, as browsers on Debian draw it.
  EXPECT_EQ(slots[1].candidates.front(), "/x/truetype/dejavu/DejaVuSansMono.ttf");
  EXPECT_EQ(slots[1].candidates.back(), "/x/truetype/liberation/LiberationMono-Regular.ttf");
  EXPECT_EQ(slots[2].candidates.size(), 3u);
  EXPECT_EQ(slots[3].candidates, (std::vector<std::string>{"/x/opentype/noto/NotoSansCJK-Regular.ttc"}));
  EXPECT_EQ(family_names().size(), 6u);
}

}  // namespace
}  // namespace shot
