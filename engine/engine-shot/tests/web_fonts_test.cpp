/*
 * Feeds small CSS texts and test fonts through the steps that give a page its faces, and compares
 * the exact result of each one. Bytes come from data or file URLs, @font-face rules are cut down
 * to a bounded selection, and the loaded faces are appended to the default ones as numbered slots.
 * The family names scanned from the CSS are then looked up among the system fonts, after the web
 * faces, so that a web font keeps its name. Order is checked nearly everywhere, because it decides
 * which slot a face gets. The last test covers size data that layout keeps outside the face list
 * and that must not pass from one render to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layout/font_faces.h"
#include "shot/face_registry.h"
#include "shot/fetch_image.h"
#include "shot/font_set.h"
#include "shot/web_fonts.h"
#include "shot_fonts.h"

namespace {

using shot::testing_fonts::file_bytes;
using shot::testing_fonts::made_web_font;
using shot::testing_fonts::web_font_data_url;

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Percent decoding is lenient: %20 becomes a space, while %zz and a lone % at the end stay as
// written. Base64 may hold spaces or a newline and may lack its padding, but the URL alphabet's -
// and _ make it fail, and so does a URL without a comma.
TEST(FetchImage, DataUrlForms) {
  struct Case {
    const char* url;
    std::optional<std::string> bytes;
  } cases[] = {
      {"data:text/plain,a%20b%zz", "a b%zz"},
      {"data:text/plain,%4a%4A%", "JJ%"},
      {"data:;base64,aGVsbG8=", "hello"},
      {"data:;base64,aGVs\nbG8", "hello"},
      {"data:;base64, a G V s b G 8 = = ", "hello"},
      {"data:;base64,aGVsbG8-", std::nullopt},
      {"data:;base64,aGVs_bG8", std::nullopt},
      {"data:image/png;base64", std::nullopt},
      {"data:;BASE64,aGk=", "aGk="},  // ";base64" is case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto got = shot::decode_data_url(c.url);
    // Stops the test on a mismatch, so that *got below is not read when decoding failed.
    ASSERT_EQ(got.has_value(), c.bytes.has_value());
    if (c.bytes) EXPECT_EQ(*got, bytes_of(*c.bytes));
    auto url = url::parse(c.url);
    ASSERT_TRUE(url);
    // Data URLs need no local-files permission, hence the false. Only success is compared here;
    // the bytes were checked above.
    EXPECT_EQ(shot::fetch_image(*url, std::nullopt, false).has_value(), c.bytes.has_value());
  }
}

// The last argument permits file URLs and nothing more: the same path is refused with false and
// read with true, while an https URL still yields nothing with true.
TEST(FetchImage, FileUrlsOnlyWithTheLocalFilesFlag) {
  const std::string path = made_web_font("latin.ttf");
  auto url = url::parse("file://" + path);
  ASSERT_TRUE(url);
  EXPECT_FALSE(shot::fetch_image(*url, std::nullopt, false));
  auto bytes = shot::fetch_image(*url, std::nullopt, true);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, file_bytes(path));
  EXPECT_FALSE(shot::fetch_image(*url::parse("file:///no/such/font.ttf"), std::nullopt, true));
  EXPECT_FALSE(shot::fetch_image(*url::parse("https://example.invalid/a.ttf"), std::nullopt, true));
}

// The source is only a placeholder, since the tests that use this helper stop at the selection and
// load nothing.
css::FontFaceRule rule(std::string family, int32_t weight, std::string style = "normal",
                       std::vector<css::UnicodeRange> ranges = {}) {
  css::FontFaceRule r;
  r.family = std::move(family);
  r.sources = {{"a.woff2", std::nullopt}};
  r.weight = weight;
  r.style = std::move(style);
  r.unicode_ranges = std::move(ranges);
  return r;
}

// Nine weights in two styles make 18 rules, of which six stay. 400 and 700 come first, upright
// before italic; the last two places go to upright 300 and 500, both 100 away from 400, and 600
// and 800 drop out.
TEST(WebFontSelection, KeepsSixCombinationsNearestRegularAndBold) {
  std::vector<css::FontFaceRule> rules;
  for (int w = 100; w <= 900; w += 100) {
    rules.push_back(rule("F", w));
    rules.push_back(rule("F", w, "italic"));
  }
  std::vector<std::pair<int32_t, std::string>> got;
  for (const auto& r : shot::select_web_font_rules(rules)) got.emplace_back(r.weight, r.style);
  const std::vector<std::pair<int32_t, std::string>> want = {
      {400, "normal"}, {700, "normal"}, {400, "italic"}, {700, "italic"}, {300, "normal"}, {500, "normal"}};
  EXPECT_EQ(got, want);
}

// The six rules share family, weight and style but have only five different ranges. The range from
// 0x20 moves to the front and counts once, the others keep their order, and 0x530 falls out as the
// fifth. Had the duplicate counted, it would stand at index 1 in place of 0x400.
TEST(WebFontSelection, FourSubsetsLatinFirstDuplicatesOnceAndThirtyTwoInAll) {
  std::vector<css::FontFaceRule> rules = {
      rule("F", 400, "normal", {{0x400, 0x4ff}}), rule("F", 400, "normal", {{0x370, 0x3ff}}),
      rule("F", 400, "normal", {{0x100, 0x17f}}), rule("F", 400, "normal", {{0x530, 0x58f}}),
      rule("F", 400, "normal", {{0x20, 0x7e}}),   rule("F", 400, "normal", {{0x20, 0x7e}}),
  };
  auto got = shot::select_web_font_rules(rules);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].unicode_ranges.front().first, 0x20u);
  EXPECT_EQ(got[1].unicode_ranges.front().first, 0x400u);
  EXPECT_EQ(got[3].unicode_ranges.front().first, 0x100u);

  std::vector<css::FontFaceRule> many;
  // Gives 100 families with three weights each, so 300 different combinations, repeated: i = 250
  // is family50 at 400 + 2 * 100 = 600. That is far above the limit even after duplicates are
  // removed.
  for (int i = 0; i < 5000; ++i) many.push_back(rule("family" + std::to_string(i % 100), 400 + (i / 100) % 3 * 100));
  EXPECT_EQ(shot::select_web_font_rules(many).size(), shot::kMaxWebFontRules);
}

// src is inserted as it stands, so callers write the url() and format() parts themselves; extra
// becomes the last descriptors of the rule.
std::string face_rule(const std::string& family, const std::string& src, const std::string& extra = "") {
  return "@font-face{font-family:" + family + ";src:" + src + ";" + extra + "}\n";
}

TEST(WebFonts, LoadsDataAndFileSourcesInEveryContainer) {
  const std::string woff = "data:font/woff;base64," +
                           shot::testing_fonts::base64_text(file_bytes(made_web_font("latin.woff")));
  const std::string woff2 = "data:font/woff2;base64," +
                            shot::testing_fonts::base64_text(file_bytes(made_web_font("latin.woff2")));
  // Woff2 must pass over its first source to reach the usable second one. Net needs the network,
  // which is refused here. Eot carries a good TrueType font, so only its format hint can rule it
  // out.
  const std::string css = face_rule("Plain", "url(" + web_font_data_url("latin.ttf") + ")") +
                          face_rule("Woff", "url(\"" + woff + "\") format(\"woff\")") +
                          face_rule("Woff2", "url(a.eot), url(" + woff2 + ")") +
                          face_rule("Local", "url(file://" + made_web_font("latin.ttf") + ")") +
                          face_rule("Net", "url(https://fonts.example.invalid/a.ttf)") +
                          face_rule("Eot", "url(" + web_font_data_url("latin.ttf") + ") format(\"embedded-opentype\")");
  // The last argument allows the network, not local files. With false, file URLs are read, which
  // is why Local loads here and not in the page case below.
  auto faces = shot::load_web_fonts(css, std::nullopt, false);
  std::vector<std::string> families;
  for (const auto& f : faces) families.push_back(f.family);
  EXPECT_EQ(families, (std::vector<std::string>{"plain", "woff", "woff2", "local"}));
  // A mapped glyph shows that the container was really unpacked, not just that the rule was
  // accepted.
  for (const auto& f : faces) EXPECT_TRUE(f.face.maps('A')) << f.family;

  // With the network allowed (a page load) a file URL reads nothing.
  auto page = shot::load_web_fonts(face_rule("Local", "url(file://" + made_web_font("latin.ttf") + ")"), std::nullopt,
                                   true);
  EXPECT_TRUE(page.empty());
}

// A rule with a weight range yields one face for each standard weight in it, nine for 100 to 900.
// A single weight yields one face, and the 1200 asked for comes out as 1000.
TEST(WebFonts, WeightAxisBecomesStandardWeights) {
  const std::string css = face_rule("Inter", "url(" + web_font_data_url("wght.ttf") + ")", "font-weight:100 900") +
                          face_rule("Narrow", "url(" + web_font_data_url("narrow-wght.ttf") + ")", "font-weight:1200");
  auto faces = shot::load_web_fonts(css, std::nullopt, false);
  std::vector<std::pair<std::string, uint16_t>> got;
  for (const auto& f : faces) got.emplace_back(f.family, f.weight);
  std::vector<std::pair<std::string, uint16_t>> want;
  for (uint16_t w = 100; w <= 900; w += 100) want.emplace_back("inter", w);
  want.emplace_back("narrow", 1000);
  EXPECT_EQ(got, want);
}

// G is declared first and its file has Latin letters, but its unicode-range leaves them out, so it
// goes last. Within F the 700 face precedes the earlier 400 one, whose font is Greek. The bytes of
// Bad are no font, which leaves three faces.
TEST(WebFonts, LatinSubsetsAndFacesWithLatinComeFirst) {
  const std::string css =
      face_rule("G", "url(" + web_font_data_url("latin.ttf") + ")", "unicode-range:U+0400-04FF") +
      face_rule("F", "url(" + web_font_data_url("greek.ttf") + ")") +
      face_rule("F", "url(" + web_font_data_url("latin.ttf") + ")", "font-weight:700") +
      face_rule("Bad", "url(data:font/ttf;base64,AAEAAAAB)");
  auto faces = shot::load_web_fonts(css, std::nullopt, false);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].family, "f");
  EXPECT_EQ(faces[0].weight, 700);
  EXPECT_EQ(faces[1].family, "f");
  EXPECT_EQ(faces[1].weight, 400);
  EXPECT_EQ(faces[2].family, "g");
}

// Names come back in lower case, once each, in order of first use. In the font shorthand they
// start after the size, and without one the whole value is taken, as in "bold arial". Quotes do
// not protect a comma, and plain numbers, empty names and a name of 49 bytes are dropped. A space
// before the colon or a prefixed property name also gives nothing.
TEST(FontFamilyScan, Cases) {
  struct Case {
    const char* css;
    std::vector<std::string> names;
  } cases[] = {
      {"p{font: italic bold 12px/30px Georgia, serif}", {"georgia", "serif"}},
      {"p{font: 12px Arial}", {"arial"}},
      {"p{font: bold Arial}", {"bold arial"}},
      {"p{font: 12px}", {"12px"}},
      {"p{font-family : Arial; -webkit-font-family: Arial; xfont: Arial}", {}},
      {"p{FONT-FAMILY:ARIAL}", {"arial"}},
      {"p{font-family: 'Foo, Bar'}", {"foo", "bar"}},
      {"a{font:10px B}b{font-family:A, \"A\", 123, ''}", {"a", "b"}},
      {"p{font-family:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa}", {}},  // 49 bytes
      {"font-family:x", {"x"}},
      // A var() item reads the names of its custom property, through nested
      // references, once each, and a reference cycle ends.
      {":root{--sans:\"Inter\",var(--base);--base:Arial,sans-serif}p{font-family:Inter var,var(--sans)}",
       {"inter var", "inter", "arial", "sans-serif"}},
      {":root{--a:var(--b),A;--b:var(--a),B}p{font-family:var(--a)}", {"b", "a"}},
      {"p{font-family:var(--missing),serif}", {"serif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    EXPECT_EQ(shot::scan_font_family_names(c.css), c.names);
  }
}

std::vector<std::string> entry_lines(const std::vector<shot::FaceEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(shot::face_entry_line(e));
  return out;
}

// Stands for the default set, where only the number of faces matters: they fill slots 0 to 2, so
// the next face added gets slot 3.
shot::FacesList three_default_faces() {
  shot::FacesList faces;
  for (const char* name : {"latin.ttf", "latin.ttf", "latin.ttf"})
    faces.push_back(std::move(*paint::FontFace::from_bytes(file_bytes(made_web_font(name)))));
  return faces;
}

TEST(ResolveSystemFonts, EntriesInOrderWithGenericRegularsAtTheDefaultFaces) {
  // The exact entries below hold only with Liberation Sans installed and with default faces that
  // come from files on disk.
  if (!shot::family_files("Liberation Sans") || !shot::load_font_set_entries().front().origin.starts_with("/"))
    GTEST_SKIP() << "no system fonts";
  shot::FacesList faces = three_default_faces();
  const std::string css = face_rule("Georgia", "url(" + web_font_data_url("latin.ttf") + ")") +
                          "p{font-family:Georgia, Arial, Arial, Unknown, serif}";
  // Web faces go in before the system lookup. Georgia thereby takes slot 3 and the lookup adds no
  // second entry for it.
  auto entries = shot::install_web_faces(faces, shot::load_web_fonts(css, std::nullopt, false));
  shot::resolve_system_fonts(faces, css, entries);
  auto lines = entry_lines(entries);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "face slot=3 family=\"georgia\" w=400 i=false");  // the web font, not DejaVu Serif
  EXPECT_EQ(lines[1], "face slot=4 family=\"arial\" w=400 i=false");
  size_t georgia = 0, arial = 0;
  std::vector<std::pair<std::string, uint16_t>> regular;
  // Arial is listed twice in the CSS but must give four entries, not eight. The search for "serif"
  // also matches "sans-serif", so both generic names are collected; they reuse default slots 0 and
  // 2 instead of loading new faces.
  for (const auto& e : entries) {
    georgia += e.family == "georgia";
    arial += e.family == "arial";
    if (e.weight == 400 && !e.italic && e.family.find("serif") != std::string::npos) regular.emplace_back(e.family, e.face_id);
    EXPECT_LT(e.face_id, faces.size());
  }
  EXPECT_EQ(georgia, 1u);
  EXPECT_EQ(arial, 4u);  // Liberation Sans: regular, bold, italic, bold italic
  EXPECT_EQ(regular, (std::vector<std::pair<std::string, uint16_t>>{{"sans-serif", 0}, {"serif", 2}}));
  EXPECT_EQ(entries.back().family, "serif");
}

// The generic serif entry points at slot 2, which a list of two faces does not have, so no generic
// entry may appear and no face may be added.
TEST(ResolveSystemFonts, NoGenericEntriesForTwoFaces) {
  shot::FacesList faces;
  faces.push_back(std::move(*paint::FontFace::from_bytes(file_bytes(made_web_font("latin.ttf")))));
  faces.push_back(std::move(*paint::FontFace::from_bytes(file_bytes(made_web_font("latin.ttf")))));
  std::vector<shot::FaceEntry> entries;
  shot::resolve_system_fonts(faces, "p{font-family:serif; font-family: nothing}", entries);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(faces.size(), 2u);
}

// An installed variable family serves its semibold and bold from instances
// of its weight axis, not from a synthetic emboldening of its default.
TEST(ResolveSystemFonts, AnInstalledVariableFamilyIsInstancedAtSemiboldAndBold) {
  if (!std::ifstream("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf"))
    GTEST_SKIP() << "fonts-inter-variable is not installed (scripts/install-deps.sh)";
  shot::FacesList faces = three_default_faces();
  std::vector<shot::FaceEntry> entries;
  shot::resolve_system_fonts(faces, "p{font-family:Inter}", entries);
  // Maps weight and italic to the face slot, so that the instances can be compared with each other
  // below.
  std::map<std::pair<uint16_t, bool>, uint16_t> inter;
  for (const auto& e : entries)
    if (e.family == "inter") inter[{e.weight, e.italic}] = e.face_id;
  for (const auto& key : {std::pair<uint16_t, bool>{400, false}, {600, false}, {700, false}, {400, true}, {600, true},
                          {700, true}})
    EXPECT_TRUE(inter.count(key)) << key.first << (key.second ? " italic" : "");
  // The loop above has already reported missing keys. Going on would let operator[] insert slot 0
  // for them and compare a default face.
  if (!inter.count({400, false}) || !inter.count({600, false}) || !inter.count({700, false})) return;
  auto advance = [&](uint16_t id) {
    const paint::FontFace& f = faces.at(id);
    return f.unscaled_advance(f.glyph_index('m')).value_or(0);
  };
  // The letter m must grow strictly wider with the weight; three entries that shared one instance
  // would have equal advances. A missing glyph counts as 0.
  EXPECT_LT(advance(inter[{400, false}]), advance(inter[{600, false}]));
  EXPECT_LT(advance(inter[{600, false}]), advance(inter[{700, false}]));
}

TEST(ResolveSystemFonts, EveryRenderReplacesTheSizeData) {
  // Sends slot 3 at size 20 to face 9 and gives it a size curve, as an earlier render could have
  // left them.
  layout::install_slot_sizes({{3, {{20.0f, 9}}}});
  layout::install_size_curves({{{{10.0f, 5.0f}}, 3, 1000.0f}});
  // Shows that the data is in effect first, since the later checks would otherwise pass without
  // anything being cleared.
  ASSERT_EQ(layout::face_for_size(3, 20), 9);
  shot::FacesList faces;
  shot::install_web_faces(faces, {});
  EXPECT_EQ(layout::face_for_size(3, 20), 3);
  EXPECT_EQ(layout::face_size_curve(3, 10), 0.0f);

  // Installed anew because the call above cleared it; resolve_system_fonts must clear it too, even
  // with no CSS and no faces.
  layout::install_slot_sizes({{3, {{20.0f, 9}}}});
  std::vector<shot::FaceEntry> entries;
  shot::resolve_system_fonts(faces, "", entries);
  EXPECT_EQ(layout::face_for_size(3, 20), 3);
}

}  // namespace
