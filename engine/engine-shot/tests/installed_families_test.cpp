// Families found by the names their font files carry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fonts/installed_families.h"

namespace {

namespace fs = std::filesystem;

// Lets the name parser run on bytes built in the test instead of a file on disk.
class MemoryReader final : public shot::FontFileReader {
 public:
  explicit MemoryReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::vector<uint8_t>> read(uint64_t offset, uint32_t length) override {
    // The offset is tested first, so the subtraction cannot wrap below zero. With 10 bytes, offset
    // 8 and length 3 give nullopt (3 > 2), not a short read.
    if (offset > bytes_.size() || length > bytes_.size() - offset) return std::nullopt;
    return std::vector<uint8_t>(bytes_.begin() + static_cast<ptrdiff_t>(offset),
                                bytes_.begin() + static_cast<ptrdiff_t>(offset + length));
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Big-endian, as font tables store numbers: 0x0409 becomes 04 09.
void u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void u32(std::vector<uint8_t>& out, uint32_t v) {
  u16(out, static_cast<uint16_t>(v >> 16));
  u16(out, static_cast<uint16_t>(v));
}

struct NameRecord {
  uint16_t platform, encoding, language, id;
  std::vector<uint8_t> text;
};

// A one-table font file: its directory and a `name` table of the records.
std::vector<uint8_t> font_with_names(const std::vector<NameRecord>& records, bool truncate = false) {
  std::vector<uint8_t> name;
  u16(name, 0);
  u16(name, static_cast<uint16_t>(records.size()));
  // Where the strings begin, counted from the table's start: a 6-byte header plus 12 bytes a
  // record, so 30 for two records.
  u16(name, static_cast<uint16_t>(6 + 12 * records.size()));
  std::vector<uint8_t> strings;
  for (const NameRecord& r : records) {
    u16(name, r.platform), u16(name, r.encoding), u16(name, r.language), u16(name, r.id);
    // The offset is the storage size before this text is appended, so the append has to follow.
    // "Inter Light" and "Inter" give length 22 at 0, then length 10 at 22.
    u16(name, static_cast<uint16_t>(r.text.size())), u16(name, static_cast<uint16_t>(strings.size()));
    strings.insert(strings.end(), r.text.begin(), r.text.end());
  }
  name.insert(name.end(), strings.begin(), strings.end());
  std::vector<uint8_t> file;
  u32(file, 0x00010000), u16(file, 1), u16(file, 16), u16(file, 0), u16(file, 0);
  file.insert(file.end(), {'n', 'a', 'm', 'e'});
  // The table starts at 28, after the 12-byte file header and this single 16-byte directory entry.
  u32(file, 0), u32(file, 28), u32(file, static_cast<uint32_t>(name.size()));
  file.insert(file.end(), name.begin(), name.end());
  // Shortens the last string while the directory and record keep their full lengths. With the one
  // record "Name" the file goes from 54 bytes to 51, yet its text is still said to end at 54.
  if (truncate) file.resize(file.size() - 3);
  return file;
}

std::vector<uint8_t> utf16(std::u16string_view text) {
  std::vector<uint8_t> out;
  for (char16_t c : text) u16(out, static_cast<uint16_t>(c));
  return out;
}
std::vector<uint8_t> ascii(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FontFamilyName, PrefersTheTypographicFamilyInWindowsRecords) {
  struct Case {
    const char* what;
    std::vector<NameRecord> records;
    std::optional<std::string> family;
    bool truncated = false;
  };
  // The preferred record comes second in the first two cases, so taking the first one found would
  // fail. The lone surrogate 0xD800 has to come out as U+FFFD (EF BF BD), and the expected literal
  // is split before "B" because B would be read as another hex digit.
  const Case cases[] = {
      {"typographic family over family",
       {{3, 1, 0x409, 1, utf16(u"Inter Light")}, {3, 1, 0x409, 16, utf16(u"Inter")}}, "Inter"},
      {"Windows over Macintosh", {{1, 0, 0, 1, ascii("Mac Name")}, {3, 1, 0x407, 1, utf16(u"Win Name")}}, "Win Name"},
      {"Macintosh Roman alone", {{1, 0, 0, 1, ascii("Mac Name")}}, "Mac Name"},
      {"surrogate pairs and a lone one",
       {{3, 10, 0x409, 1, utf16(u"A\U0001F600B\xD800")}}, "A\xF0\x9F\x98\x80" "B\xEF\xBF\xBD"},
      {"no family record", {{3, 1, 0x409, 4, utf16(u"Full Name")}}, std::nullopt},
      {"a record past the file's end", {{3, 1, 0x409, 1, utf16(u"Name")}}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    MemoryReader reader(font_with_names(c.records, c.truncated));
    EXPECT_EQ(shot::font_family_name(reader), c.family) << c.what;
  }
  MemoryReader empty({});
  EXPECT_EQ(shot::font_family_name(empty), std::nullopt);
}

TEST(InstalledFamilies, FindsAVariableFamilyByItsOwnName) {
  const fs::path installed = "/usr/share/fonts/truetype/inter-vf";
  if (!fs::exists(installed / "Inter-roman.var.ttf") || !fs::exists(installed / "Inter-italic.var.ttf"))
    GTEST_SKIP() << "fonts-inter-variable is not installed (scripts/install-deps.sh)";
  // The process id keeps test processes running at the same time out of each other's directories.
  const fs::path root = fs::temp_directory_path() / ("ombrix-families-" + std::to_string(::getpid()));
  fs::create_directories(root / "inter");
  fs::create_directories(root / "other");
  fs::copy_file(installed / "Inter-roman.var.ttf", root / "inter" / "Inter-roman.var.ttf");
  fs::copy_file(installed / "Inter-italic.var.ttf", root / "inter" / "Inter-italic.var.ttf");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // lookups below scan the tree.
  std::ofstream(root / "other" / "broken.ttf") << "not a font";

  // Case is ignored in the match, but the answer has the font's own spelling; a mere prefix such
  // as "Int" finds nothing.
  EXPECT_EQ(shot::installed_family_name("INTER", root.string()), "Inter");
  EXPECT_EQ(shot::installed_family_name("Int", root.string()), std::nullopt);
  const auto files = shot::installed_family_files("inter", root.string());
  ASSERT_TRUE(files);
  // The upright file is the candidate, with its full path, while the italic is listed by its bare
  // file name.
  EXPECT_EQ(files->candidates, std::vector<std::string>{(root / "inter" / "Inter-roman.var.ttf").string()});
  EXPECT_EQ(files->style_files, std::vector<std::string>{"Inter-italic.var.ttf"});
  EXPECT_EQ(shot::installed_family_files("broken", root.string()), std::nullopt);
  fs::remove_all(root);
}

}  // namespace
