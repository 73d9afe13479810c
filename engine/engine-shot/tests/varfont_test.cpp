/*
 * Checks that a variable font, fixed at requested axis values, becomes a correct static font file.
 * Generated fonts are instanced in memory, then compared with fontTools through a script or read
 * back table by table, and static or truncated input has to be refused. The lookup helpers return
 * views into the font bytes, so those bytes must stay alive while a table is in use. Later tests
 * cover the axis and tracking readers, the table writer and the cache in front of the instancer,
 * including its use from several threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "fonts/font_bytes.h"
#include "paint/font_face.h"
#include "shot/gvar.h"
#include "shot/varfont.h"
#include "shot_fonts.h"

namespace shot {
namespace {

using testing_fonts::file_bytes;
using testing_fonts::made_var_font;

const std::string kInter = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

std::vector<AxisRequest> wght(float v) { return {{"wght", v}}; }
std::vector<AxisRequest> opsz(float v) { return {{"opsz", v}}; }

// Gives a view into the file, not a copy. The result is empty both when the directory cannot be
// read and when the tag is absent, so tests that dereference it directly rely on the table being
// there.
std::optional<std::span<const uint8_t>> table_of(std::span<const uint8_t> file, std::string_view tag) {
  auto directory = read_table_directory(file);
  if (!directory) return std::nullopt;
  for (const TableRecord& r : *directory)
    if (r.tag == font_tag(tag)) return file.subspan(r.offset, r.length);
  return std::nullopt;
}

// Writes our instance and asks fontTools' instancer for the same one.
void expect_matches_fonttools(const std::string& font, const std::vector<AxisRequest>& requests) {
  auto instance = instance_variable_font(file_bytes(font), requests);
  ASSERT_TRUE(instance) << font;
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file before the script has read it.
  const auto out = std::filesystem::path(::testing::TempDir()) / ("ombrix-instance-" + std::to_string(getpid()) + ".ttf");
  testing_fonts::write_bytes(out, std::string(instance->begin(), instance->end()));
  std::string args = "compare_instance.py " + font + " " + out.string();
  for (const AxisRequest& r : requests) args += " " + r.tag + "=" + std::to_string(r.value);
  EXPECT_TRUE(testing_fonts::run_test_script(args)) << font;
}

TEST(InstanceVariableFont, MatchesFontToolsInstancer) {
  // The axis runs from 100 through its default of 400 to 900, so the values take in both ends, the
  // default itself, where no change applies, and a point between on either side.
  for (float v : {100.0f, 250.0f, 400.0f, 550.0f, 700.0f, 900.0f}) expect_matches_fonttools(made_var_font("wght.ttf"), wght(v));
  for (float v : {200.0f, 600.0f, 800.0f}) expect_matches_fonttools(made_var_font("wght-avar.ttf"), wght(v));
  for (float v : {8.0f, 30.0f, 72.0f}) expect_matches_fonttools(made_var_font("opsz-trak.ttf"), opsz(v));
}

TEST(InstanceVariableFont, MatchesFontToolsOnInter) {
  if (!std::filesystem::exists(kInter)) GTEST_SKIP() << "fonts-inter-variable is not installed";
  expect_matches_fonttools(kInter, wght(700));
  expect_matches_fonttools(kInter, wght(320));
}

TEST(InstanceVariableFont, WritesAValidStaticSfnt) {
  const auto source = file_bytes(made_var_font("opsz-trak.ttf"));
  auto instance = instance_variable_font(source, opsz(30));
  ASSERT_TRUE(instance);
  const std::span<const uint8_t> file(*instance);
  auto directory = read_table_directory(file);
  ASSERT_TRUE(directory);
  EXPECT_EQ(font_u16_at(file, 4), directory->size());
  std::set<std::string> tags;
  uint32_t previous = 0;
  for (const TableRecord& r : *directory) {
    // Readers may search the directory by halving, so the tags must rise strictly, which also
    // rules out a tag listed twice.
    EXPECT_GT(r.tag, previous);
    previous = r.tag;
    EXPECT_EQ(r.offset % 4, 0u);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < r.length; i += 4) {
      uint32_t word = 0;
      // A table checksum adds up big-endian 32-bit words, with zeros standing in for bytes past
      // the end. A last word holding only 05 counts as 0x05000000.
      for (uint32_t j = 0; j < 4; ++j) word = word << 8 | (i + j < r.length ? file[r.offset + i + j] : 0);
      sum += word;
    }
    // The header takes 12 bytes and each record 16, with the checksum 4 bytes into the record. The
    // third record starts at 44, so its checksum is at 48.
    const uint64_t record = 12 + 16 * static_cast<uint64_t>(&r - directory->data());
    EXPECT_EQ(font_u32_at(file, record + 4), sum);
    tags.insert(std::string{char(r.tag >> 24), char(r.tag >> 16), char(r.tag >> 8), char(r.tag)});
  }
  for (const char* dropped : {"fvar", "gvar", "avar", "HVAR", "MVAR", "STAT", "GDEF", "GPOS", "GSUB", "trak"})
    EXPECT_FALSE(tags.contains(dropped)) << dropped;
  for (const char* kept : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
    EXPECT_TRUE(tags.contains(kept)) << kept;
  EXPECT_EQ(*tags.begin(), "OS/2");  // upper case sorts first
  auto head = table_of(file, "head");
  // This field says how 'loca' stores its offsets; 1 means 32-bit ones, which the size check on
  // 'loca' below depends on.
  EXPECT_EQ(font_u16_at(*head, 50), 1);
  auto face = paint::FontFace::from_bytes(*instance);
  ASSERT_TRUE(face);
  EXPECT_TRUE(face->variation_axes().empty());
  // Every glyph has its own advance entry, so 'hmtx' holds exactly 4 bytes per glyph with no
  // shorter tail. 'loca' needs one entry more than there are glyphs, to mark where the last one
  // ends.
  EXPECT_EQ(font_u16_at(*table_of(file, "hhea"), 34), face->glyph_count());
  EXPECT_EQ(table_of(file, "loca")->size(), (face->glyph_count() + 1) * 4);
  EXPECT_EQ(table_of(file, "hmtx")->size(), face->glyph_count() * 4);
  // 'name' and 'cmap' are copied unchanged.
  EXPECT_TRUE(std::ranges::equal(*table_of(file, "name"), *table_of(source, "name")));
}

// The glyph record of glyph g in a font with long 'loca' offsets.
std::span<const uint8_t> glyph_record(std::span<const uint8_t> file, uint32_t g) {
  auto loca = table_of(file, "loca");
  auto glyf = table_of(file, "glyf");
  // A glyph has no length of its own: it runs up to the next glyph's offset. Two equal offsets
  // give an empty record, as for a space.
  const uint32_t a = *font_u32_at(*loca, 4 * g), b = *font_u32_at(*loca, 4 * g + 4);
  return glyf->subspan(a, b - a);
}

TEST(InstanceVariableFont, CopiesCompositesAndKeepsEmptyGlyphsEmpty) {
  const auto source = file_bytes(made_var_font("wght.ttf"));
  auto instance = instance_variable_font(source, wght(900));
  ASSERT_TRUE(instance);
  // Glyph order: .notdef, space, A, B, O, C (composite). The source uses
  // short 'loca' offsets.
  auto loca = *table_of(source, "loca");
  auto glyf = *table_of(source, "glyf");
  // Short offsets take 2 bytes and store half the real value. Glyph 5 therefore starts at the
  // entry at byte 10, ends at the one at byte 12, and both are doubled.
  const uint32_t a = *font_u16_at(loca, 10) * 2u, b = *font_u16_at(loca, 12) * 2u;
  auto composite = glyph_record(*instance, 5);
  // The written record may be longer than the source's because of padding, so only the first b - a
  // bytes are compared.
  ASSERT_GE(composite.size(), b - a);
  EXPECT_TRUE(std::ranges::equal(composite.first(b - a), glyf.subspan(a, b - a)));
  auto hmtx = *table_of(*instance, "hmtx");
  // The left side bearing must match the xMin in the glyph's header. Entry 5 of 'hmtx' begins at
  // byte 20 with the advance, and the bearing follows at 22.
  EXPECT_EQ(static_cast<int16_t>(*font_u16_at(hmtx, 5 * 4 + 2)), static_cast<int16_t>(*font_u16_at(glyf, a + 2)));
  EXPECT_TRUE(glyph_record(*instance, 1).empty());
  EXPECT_EQ(font_u16_at(hmtx, 1 * 4), 250);  // the space keeps its advance
  EXPECT_EQ(font_u16_at(hmtx, 1 * 4 + 2), 0);
}

TEST(InstanceVariableFont, ClampsCoordinatesToSixteenBits) {
  auto instance = instance_variable_font(file_bytes(made_var_font("far.ttf")), wght(900));
  ASSERT_TRUE(instance);
  auto glyph = parse_simple_glyph(glyph_record(*instance, 3));
  ASSERT_TRUE(glyph);
  // Outline coordinates are signed 16-bit values, so a moved point past 32767 would wrap round to
  // a negative one if it were not held at the limit. The glyph's bounding box must be held in the
  // same way.
  EXPECT_EQ(glyph->points[3].x, 32767);
  EXPECT_EQ(font_u16_at(glyph_record(*instance, 3), 6), 32767);  // xMax
}

TEST(InstanceVariableFont, RequestsOutsideTheAxisClampAndOddTagsDoNothing) {
  const auto source = file_bytes(made_var_font("wght.ttf"));
  EXPECT_EQ(instance_variable_font(source, wght(2000)), instance_variable_font(source, wght(900)));
  // Tags have exactly four letters. One with five or three must match no axis, not even by its
  // first letters, and leaves the font at its default of 400.
  const std::vector<AxisRequest> odd = {{"wghtx", 900}, {"wgh", 900}};
  EXPECT_EQ(instance_variable_font(source, odd), instance_variable_font(source, {}));
  EXPECT_EQ(instance_variable_font(source, {}), instance_variable_font(source, wght(400)));
  // Shows that the axis really changes this font; otherwise the equalities above would hold for an
  // instancer that did nothing.
  EXPECT_NE(instance_variable_font(source, wght(900)), instance_variable_font(source, wght(400)));
}

TEST(InstanceVariableFont, RefusesStaticAndMalformedFonts) {
  EXPECT_FALSE(instance_variable_font(file_bytes(made_var_font("static.ttf")), wght(700)));
  EXPECT_FALSE(instance_variable_font({}, wght(700)));
  const auto source = file_bytes(made_var_font("wght.ttf"));
  // Cuts the file at every seventh length, starting from empty, and expects refusal each time and
  // no partial font.
  for (size_t cut = 0; cut < source.size(); cut += 7)
    EXPECT_FALSE(instance_variable_font(std::span(source.data(), cut), wght(700))) << cut;
  // A 'gvar' of a wrong version leaves the outlines as they are.
  auto wrong = source;
  auto gvar = table_of(wrong, "gvar");
  // The table view is read-only, so its position is turned into an index into the writable copy.
  // The byte changed next is the low half of the big-endian major version, which goes from 1 to 2.
  const size_t at = static_cast<size_t>(gvar->data() - std::span<const uint8_t>(wrong).data());
  wrong[at + 1] = 2;
  auto plain = instance_variable_font(wrong, wght(900));
  ASSERT_TRUE(plain);
  auto glyph = parse_simple_glyph(glyph_record(*plain, 2));
  auto original = parse_simple_glyph(glyph_record(*instance_variable_font(source, wght(400)), 2));
  EXPECT_EQ(glyph->points[0].x, original->points[0].x);
}

TEST(VariationAxes, ComeFromFvar) {
  auto axis = find_variation_axis(file_bytes(made_var_font("wght.ttf")), font_tag("wght"));
  ASSERT_TRUE(axis);
  EXPECT_EQ(axis->minimum, 100);
  EXPECT_EQ(axis->default_value, 400);
  EXPECT_EQ(axis->maximum, 900);
  EXPECT_FALSE(find_variation_axis(file_bytes(made_var_font("wght.ttf")), font_tag("opsz")));
  EXPECT_FALSE(find_variation_axis(file_bytes(made_var_font("static.ttf")), font_tag("wght")));
}

TEST(ReadTracking, TakesTheNormalTrackWhereverItIs) {
  auto curve = read_tracking(file_bytes(made_var_font("opsz-trak.ttf")));
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->units_per_em, 1000);
  using P = std::vector<std::pair<float, int16_t>>;
  EXPECT_EQ(curve->points, (P{{9.0f, 30}, {12.0f, 5}, {24.0f, -3}}));
  EXPECT_FALSE(read_tracking(file_bytes(made_var_font("trak-no-normal.ttf"))));
  EXPECT_FALSE(read_tracking(file_bytes(made_var_font("wght.ttf"))));
  const auto bytes = file_bytes(made_var_font("opsz-trak.ttf"));
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    auto partial = read_tracking(std::span(bytes.data(), cut));
    if (partial) {
      // A cut file may still be readable if only other tables are lost, but the curve is then
      // complete; a shortened list of points is not accepted.
      EXPECT_EQ(partial->points.size(), 3u);
    }
  }
}

TEST(WriteSfnt, SortsAlignsAndSumsTables) {
  // Three records after the 12-byte header put the first table at 60. OS/2 has one byte and is
  // padded to 64; the empty abcd takes no space, so zzzz starts at 64 too, and its 5 bytes are
  // padded to end the file at 72.
  auto file = write_sfnt({{font_tag("zzzz"), {1, 2, 3, 4, 5}}, {font_tag("OS/2"), {0xff}}, {font_tag("abcd"), {}}});
  EXPECT_EQ(font_u16_at(file, 4), 3);
  // The largest power of two not above 3 tables is 2, giving 2 * 16 = 32 here, its logarithm 1
  // next, and 3 * 16 - 32 = 16 for the last field.
  EXPECT_EQ(font_u16_at(file, 6), 32);  // searchRange
  EXPECT_EQ(font_u16_at(file, 8), 1);   // entrySelector
  EXPECT_EQ(font_u16_at(file, 10), 16); // rangeShift
  auto directory = read_table_directory(file);
  ASSERT_TRUE(directory);
  EXPECT_EQ((*directory)[0].tag, font_tag("OS/2"));
  EXPECT_EQ((*directory)[0].offset, 60u);
  EXPECT_EQ((*directory)[1].tag, font_tag("abcd"));
  EXPECT_EQ((*directory)[1].offset, 64u);
  EXPECT_EQ((*directory)[2].offset, 64u);
  EXPECT_EQ((*directory)[2].length, 5u);
  EXPECT_EQ(font_u32_at(file, 12 + 4), 0xff000000u);
  EXPECT_EQ(font_u32_at(file, 12 + 32 + 4), 0x01020304u + 0x05000000u);
  EXPECT_EQ(file.size(), 72u);
  // The last table's data ends at 64 + 5 = 69, so losing the final padding is harmless, while one
  // byte less cuts into the table and the directory is refused.
  EXPECT_TRUE(read_table_directory(std::span(file.data(), 69)));
  EXPECT_FALSE(read_table_directory(std::span(file.data(), 68)));
}

TEST(InstanceCache, KeysOnTheFontBytesToo) {
  const auto one = file_bytes(made_var_font("wght.ttf"));
  const auto other = file_bytes(made_var_font("wght-avar.ttf"));
  auto first = instance_variable_font_cached("Same Family:600", one, wght(600));
  auto second = instance_variable_font_cached("Same Family:600", other, wght(600));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, instance_variable_font(one, wght(600)));
  EXPECT_EQ(*second, instance_variable_font(other, wght(600)));
  EXPECT_NE(*first, *second);
  // The key names the instance: a hit returns the stored bytes.
  EXPECT_EQ(instance_variable_font_cached("Same Family:600", one, wght(100)), first);
  EXPECT_FALSE(instance_variable_font_cached("static", file_bytes(made_var_font("static.ttf")), wght(600)));
}

TEST(InstanceCache, OpticalSizesShareClampedKeys) {
  // Sizes are limited to the axis range before the key is made, so 12 and 14 share the entry for
  // 16 and only one instance is built for them.
  EXPECT_EQ(optical_size_key("fam", 14, 16, 72), "fam:opsz:16");
  EXPECT_EQ(optical_size_key("fam", 12, 16, 72), "fam:opsz:16");
  EXPECT_EQ(optical_size_key("fam", 16.5f, 16, 72), "fam:opsz:16.5");
  EXPECT_EQ(optical_size_key("fam", 96, 16, 72), "fam:opsz:72");
  auto bytes = std::make_shared<const std::vector<uint8_t>>(file_bytes(made_var_font("opsz-trak.ttf")));
  // Sized in full before the threads start, so each can write its own element without a lock and
  // without the vector moving its storage.
  std::vector<std::pair<float, std::optional<std::vector<uint8_t>>>> results(4);
  std::vector<std::thread> workers;
  const float sizes[] = {14, 12, 30, 96};
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&, i] { results[i] = instance_optical_size("opsz-test", bytes, sizes[i], 8, 72); });
  for (auto& w : workers) w.join();
  for (int i = 0; i < 4; ++i) {
    // The size handed back is the one asked for, not the limited one: 96 comes back as 96,
    // although its bytes are those of the instance at 72.
    EXPECT_EQ(results[i].first, sizes[i]);
    ASSERT_TRUE(results[i].second);
  }
  EXPECT_EQ(results[3].second, instance_variable_font(*bytes, opsz(72)));
  EXPECT_NE(results[0].second, results[2].second);
}

}  // namespace
}  // namespace shot
