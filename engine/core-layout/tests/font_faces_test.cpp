/*
 * Checks how a CSS family list, a weight and an italic flag become a concrete face, and how faces
 * are then chosen by size and character. Most tests install a small font registry and compare the
 * result of resolve_face with the expected family and synthetic bold and italic flags. The
 * registry, size curves and slot sizes outlive the call that installs them, so a lookup depends on
 * what was installed before it. The fixture therefore empties them after each test.
 */
#include <gtest/gtest.h>

#include "layout/font_faces.h"

namespace {

using layout::FaceRecord;
using layout::FontFamily;
using layout::FontKind;
using layout::ResolvedFace;

class FontFacesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Without these resets, faces from one test would answer in the next, and the cases that
    // expect an empty registry would depend on test order.
    layout::install_font_registry({});
    layout::install_size_curves({});
    layout::install_slot_sizes({});
  }
};

TEST_F(FontFacesTest, ClassifiesFamilyNames) {
  struct Case {
    const char* name;
    std::optional<FontKind> kind;
  };
  // The names are already in lower case. "pt sans serif" contains "serif" too, so the sans check
  // has to win over the serif one. "xserif" shows that "serif" need not be a separate word, and a
  // name that gives no clue has no kind.
  const Case cases[] = {
      {"helvetica neue", FontKind::SansSerif}, {"segoe ui", FontKind::SansSerif},
      {"system-ui", FontKind::SansSerif},      {"menlo", FontKind::Mono},
      {"fira mono", FontKind::Mono},           {"monospace", FontKind::Mono},
      {"merriweather serif", FontKind::Serif}, {"pt sans serif", FontKind::SansSerif},
      {"serif", FontKind::Serif},              {"times new roman", FontKind::Serif},
      {"comic neue", std::nullopt},            {"", std::nullopt},
      {"xserif", FontKind::Serif},             {"serif", FontKind::Serif},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::classify_family(c.name), c.kind) << c.name;
}

TEST_F(FontFacesTest, ResolvesGenericNamesWithoutRegisteredFaces) {
  // A family without faces is passed over for the list's next name; only a
  // generic keyword answers by its kind. A list that runs out takes the
  // default serif font, whatever kind its names sound like: Debian's chromium
  // draws "Lucida Grande", "Monaco", "Consolas, 'Segoe UI'" and "Helvetica
  // Neue" without an installed face in its standard (serif) font.
  struct Case {
    const char* list;
    std::uint16_t weight;
    bool italic;
    ResolvedFace face;
  };
  // Nothing is registered here, so bold and italic have to be synthesised. Bold starts at 600:
  // weight 599 leaves synth_bold false and 600 sets it. Empty items between commas are skipped,
  // and an empty list ends at the default serif.
  const Case cases[] = {
      {"'Comic Neue', \"Segoe UI\", serif", 400, false, {FontFamily::serif(), false, false}},
      {"Consolas, 'Segoe UI'", 400, false, {FontFamily::serif(), false, false}},
      {"Menlo", 700, true, {FontFamily::serif(), true, true}},
      {"Lucida Grande", 400, false, {FontFamily::serif(), false, false}},
      {"\"Lucida Sans Unicode\", Helvetica Neue", 400, false, {FontFamily::serif(), false, false}},
      {" , ,Georgia", 599, false, {FontFamily::serif(), false, false}},
      {"Comic Neue", 600, false, {FontFamily::serif(), true, false}},
      {"Monaco, monospace", 400, false, {FontFamily::mono(), false, false}},
      {"Lucida Grande, ui-monospace", 400, false, {FontFamily::mono(), false, false}},
      {"Inter var, system-ui, serif", 400, false, {FontFamily::sans_serif(), false, false}},
      {"Georgia, sans-serif", 400, true, {FontFamily::sans_serif(), false, true}},
      {"", 400, false, {FontFamily::serif(), false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::resolve_face(c.list, c.weight, c.italic), c.face) << c.list;
}

TEST_F(FontFacesTest, AListWithoutAnyFaceTakesTheRegisteredSerifFamily) {
  // A record holds the family, its character ranges, the face id, the weight and an italic flag.
  // Sans-serif comes first to show that the default goes by name and not by registration order.
  layout::install_font_registry({{"sans-serif", {}, 4, 400, 0}, {"serif", {}, 5, 400, 0}, {"serif", {}, 6, 700, 0}});
  EXPECT_EQ(layout::resolve_face("Lucida Grande", 400, false).family, FontFamily::custom(5));
  // Weight 700 finds the real bold face 6, so synth_bold stays false.
  EXPECT_EQ(layout::resolve_face("Verdana, Tahoma", 700, false), (ResolvedFace{FontFamily::custom(6), false, false}));
  EXPECT_EQ(layout::resolve_face("Verdana, sans-serif", 400, false).family, FontFamily::custom(4));
}

TEST_F(FontFacesTest, AMissingFamilyWhoseNameSoundsKnownPassesToTheNext) {
  // Family names match as a whole: "Inter var" must neither match "Inter" by its prefix nor end
  // the search as a sans-sounding name.
  layout::install_font_registry({{"Inter", {}, 3, 400, 0}});
  EXPECT_EQ(layout::resolve_face("Inter var, \"Inter\", sans-serif", 400, false).family, FontFamily::custom(3));
}

TEST_F(FontFacesTest, ChoosesTheNearestWeightWithTies) {
  layout::install_font_registry({
      {"Body", {}, 1, 300, 0},
      {"Body", {}, 2, 500, 0},
      {"Heading", {}, 3, 600, 0},
      {"Heading", {}, 4, 800, 0},
      {"Plain", {}, 5, 400, 0},
      {"Twin", {}, 6, 400, 0},
      {"Twin", {}, 7, 400, 0},
      {"Sloped", {}, 8, 400, 1},
      {"Sloped", {}, 9, 700, 0},
  });
  struct Case {
    const char* family;
    std::uint16_t weight;
    bool italic;
    ResolvedFace face;
  };
  // Ties depend on the wanted weight: body at 400 is 100 away from both 300 and 500 and takes the
  // lighter face 1, while Heading at 700 takes the heavier face 4. Equal weights keep the earlier
  // record, as Twin does. Slope counts before weight, so upright "sloped" at 400 takes the 700
  // face 9 over the italic 400 face 8. Plain has one upright 400 face, so a bold italic request
  // sets both synthetic flags.
  const Case cases[] = {
      {"body", 400, false, {FontFamily::custom(1), false, false}},
      {"Heading", 700, false, {FontFamily::custom(4), false, false}},
      {"\"Plain\"", 700, true, {FontFamily::custom(5), true, true}},
      {"twin", 400, false, {FontFamily::custom(6), false, false}},
      {"sloped", 400, true, {FontFamily::custom(8), false, false}},
      {"sloped", 400, false, {FontFamily::custom(9), false, false}},
      {"unknown, body", 500, false, {FontFamily::custom(2), false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::resolve_face(c.family, c.weight, c.italic), c.face) << c.family;
}

TEST_F(FontFacesTest, GenericNamesAndTheFallbackUseRegisteredGenericFamilies) {
  layout::install_font_registry({{"Sans-Serif", {}, 10, 400, 0}, {"monospace", {}, 11, 400, 0}});
  // Only the generic keywords reach the registered generic families; a list
  // of unknown names falls to the default serif font, unregistered here.
  EXPECT_EQ(layout::resolve_face("Courier, monospace", 400, false), (ResolvedFace{FontFamily::custom(11), false, false}));
  EXPECT_EQ(layout::resolve_face("Courier", 400, false), (ResolvedFace{FontFamily::serif(), false, false}));
  EXPECT_EQ(layout::resolve_face("Georgia", 400, false), (ResolvedFace{FontFamily::serif(), false, false}));
  // The keyword matches the registered "Sans-Serif" whatever the case. Face 10 has weight 400, so
  // a request for 700 adds synthetic bold.
  EXPECT_EQ(layout::resolve_face("nothing known, SANS-SERIF", 700, false),
            (ResolvedFace{FontFamily::custom(10), true, false}));
  EXPECT_EQ(layout::resolve_face("nothing known", 700, false), (ResolvedFace{FontFamily::serif(), true, false}));
}

TEST_F(FontFacesTest, LowersFamilyKeysInAsciiOnly) {
  // The literal is split after \x89 because a following C would be read as another hex digit. The
  // two UTF-8 bytes of the accented letter must come through unchanged.
  std::vector<FaceRecord> records{{"Segoe UI"}, {"DejaVu Sans Mono"}, {"\xC3\x89" "COLE"}, {""}, {"ab"}, {"AB"}};
  auto lowered = layout::lower_family_keys(std::move(records));
  ASSERT_EQ(lowered.size(), 6u);
  EXPECT_EQ(lowered[0].family, "segoe ui");
  EXPECT_EQ(lowered[1].family, "dejavu sans mono");
  EXPECT_EQ(lowered[2].family, "\xC3\x89" "cole");
  EXPECT_EQ(lowered[3].family, "");
  // Names that become equal are both kept, and the order of the records stays.
  EXPECT_EQ(lowered[4].family, lowered[5].family);
  EXPECT_TRUE(layout::lower_family_keys({}).empty());
}

TEST_F(FontFacesTest, SlotsAndSizeChoice) {
  // The second argument is the number of slots. Serif wants slot 2 and mono slot 1, and both drop
  // to 0 when that slot does not exist. A custom id is capped at the last slot, so 7 of 3 gives 2,
  // and a count of zero still gives 0.
  EXPECT_EQ(layout::family_slot(FontFamily::serif(), 2), 0);
  EXPECT_EQ(layout::family_slot(FontFamily::serif(), 3), 2);
  EXPECT_EQ(layout::family_slot(FontFamily::mono(), 2), 1);
  EXPECT_EQ(layout::family_slot(FontFamily::mono(), 1), 0);
  EXPECT_EQ(layout::family_slot(FontFamily::custom(7), 3), 2);
  EXPECT_EQ(layout::family_slot(FontFamily::custom(1), 3), 1);
  EXPECT_EQ(layout::family_slot(FontFamily::custom(7), 0), 0);

  // Each slot lists pairs of size and face. Size 14 is 4 from 10 and 6 from 20, so it takes face
  // 4. A slot with no pairs, or with no entry at all, answers with its own number.
  layout::install_slot_sizes({{0, {{10, 4}, {20, 5}}}, {1, {{12, 9}}}, {2, {}}});
  EXPECT_EQ(layout::face_for_size(0, 14), 4);
  EXPECT_EQ(layout::face_for_size(0, 15), 4);  // equal distance: the earlier pair
  EXPECT_EQ(layout::face_for_size(0, 16), 5);
  EXPECT_EQ(layout::face_for_size(1, 100), 9);
  EXPECT_EQ(layout::face_for_size(2, 10), 2);
  EXPECT_EQ(layout::face_for_size(3, 10), 3);
}

TEST_F(FontFacesTest, UnicodeRangeFallbackAndSizeCurves) {
  layout::install_font_registry({
      {"Split", {{0x0, 0x7F}}, 1, 400, 0},
      {"Split", {{0x80, 0xFF}}, 2, 700, 0},
      {"Split", {{0x400, 0x4FF}}, 3, 400, 0},
      {"Split", {}, 4, 400, 0},
  });
  // No value means there is no face to switch to: face 1 covers 'a' itself. A substitute must
  // share the family and the weight, and a record without ranges, such as face 4, covers every
  // character.
  EXPECT_EQ(layout::find_face(1, 'a'), std::nullopt);
  EXPECT_EQ(layout::find_face(1, 0x430), std::optional<std::uint16_t>(3));
  EXPECT_EQ(layout::find_face(1, 0xE9), std::optional<std::uint16_t>(4));  // face 2 is bolder
  EXPECT_EQ(layout::find_face(2, 'a'), std::nullopt);                       // no 700 face covers it
  EXPECT_EQ(layout::find_face(99, 'a'), std::nullopt);

  // A curve holds its points, the face id and a divisor. For face 1, size 15 lies halfway between
  // values 1 and 3, so the factor is 2 / 2 = 1. Sizes outside the points take the end values, 1 /
  // 2 and 3 / 2. No points, a zero divisor or an unknown face gives 0.
  layout::install_size_curves({{{{10, 1}, {20, 3}}, 1, 2}, {{}, 2, 1}, {{{10, 1}}, 3, 0}});
  EXPECT_FLOAT_EQ(layout::face_size_curve(1, 5), 5 * 0.5f);
  EXPECT_FLOAT_EQ(layout::face_size_curve(1, 15), 15 * 1.0f);
  EXPECT_FLOAT_EQ(layout::face_size_curve(1, 30), 30 * 1.5f);
  EXPECT_EQ(layout::face_size_curve(2, 15), 0);
  EXPECT_EQ(layout::face_size_curve(3, 15), 0);
  EXPECT_EQ(layout::face_size_curve(9, 15), 0);
}

TEST_F(FontFacesTest, DebugText) {
  // The whole string is compared, so field names, order and spacing all count.
  EXPECT_EQ(layout::debug_text({FontFamily::custom(3), true, false}),
            "ResolvedFace { family: Custom(3), synth_bold: true, synth_italic: false }");
}

}  // namespace
