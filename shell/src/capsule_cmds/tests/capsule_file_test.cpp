/*
 * Checks strict base64 decoding, the record of dialog-chosen paths, saving, replaying and the
 * built-in font set. The save and replay tests work on real files in a directory of their own and
 * remove it as their last step. Error texts are compared as whole strings, so rewording a message
 * or changing its prefix fails here.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capsule_cmds/capsule_commands.h"
#include "capsule_cmds/capsule_file.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps parallel runs apart and the name keeps the tests of one process apart.
// Clearing first matters because the save test counts directory entries.
fs::path fresh_capsule_dir(std::string_view name) {
  auto dir = fs::temp_directory_path() / ("ombrix-capfile-" + std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A file that cannot be opened also reads as empty text. In the save test the entry count is what
// shows that the emptied capsule still exists.
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// QQ== holds the eight bits of "A" and then four zero bits. QR== differs only in those spare bits,
// so a lenient decoder would give "A" for both; here it must be refused, as QUJ= must for its two
// spare bits.
TEST(CanonicalBase64, AcceptsOnlyTheCanonicalForm) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> bytes;
  } cases[] = {
      {"", ""},         {"QUJD", "ABC"},  {"QUI=", "AB"},  {"QQ==", "A"},   {"+/8=", "\xfb\xff"},
      {"QUI", {}},      {"QQ", {}},       {"QQ=", {}},     {"QQ===", {}},   {"QUJD\n", {}},
      {"QU JD", {}},    {"QR==", {}},     {"QUJ=", {}},    {"Q===", {}},    {"QQ==QUJD", {}},
      {"QUJ-", {}},     {"QU=D", {}},     {"====", {}},
  };
  for (const Case& c : cases) {
    auto got = capsule_cmds::decode_canonical_base64(c.text);
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    if (got) EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes) << c.text;
  }
}

TEST(ChosenPaths, OnlyADialogsOmcapPathForThatWindow) {
  capsule_cmds::ChosenPaths chosen;
  chosen.remember("main", "/home/u/a.omcap");
  chosen.remember("main", "/home/u/notes.txt");
  EXPECT_TRUE(chosen.check("main", "/home/u/a.omcap").has_value());
  // Paths are compared as text: /home/u/./a.omcap names the chosen file and is still refused.
  // notes.txt was remembered above, yet its extension keeps it out.
  for (auto [window, path] : {std::pair{"main", "/home/u/b.omcap"}, {"win-2", "/home/u/a.omcap"},
                              {"main", "/home/u/notes.txt"}, {"main", "/home/u/./a.omcap"},
                              {"main", "/home/u/.bashrc"}})
    EXPECT_EQ(chosen.check(window, path).error(), "path not chosen in a dialog") << window << " " << path;
  chosen.forget_window("main");
  EXPECT_FALSE(chosen.check("main", "/home/u/a.omcap").has_value());
}

TEST(CapsuleSave, WritesAtomicallyAndReplacesASymlinkRatherThanFollowingIt) {
  const fs::path dir = fresh_capsule_dir("save");
  const fs::path target = dir / "x.omcap";
  const fs::path victim = dir / "victim.txt";
  { std::ofstream(victim) << "keep"; }
  // A save that opened the target for writing would go through this link and overwrite victim.txt.
  fs::create_symlink(victim, target);
  ASSERT_TRUE(capsule_cmds::save_capsule(target.string(), "QUJD").has_value());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(file_text(target), "ABC");
  EXPECT_EQ(file_text(victim), "keep");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(capsule_cmds::save_capsule(target.string(), "").has_value());
  EXPECT_EQ(file_text(target), "");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  // The two entries are the target and the victim, counted after two saves.
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";

  EXPECT_EQ(capsule_cmds::save_capsule(target.string(), "QUI").error(), "capsule payload was not valid base64");
  EXPECT_EQ(capsule_cmds::save_capsule(target.string(), "QU\nJD").error(), "capsule payload was not valid base64");
  // A save does not create the parent directory.
  EXPECT_EQ(capsule_cmds::save_capsule((dir / "missing" / "y.omcap").string(), "QUJD").error(),
            "could not write capsule: No such file or directory");
  fs::remove_all(dir);
}

TEST(CapsuleReplay, ReadErrorsCarryTheSystemsTextAndBadBytesTheDecoders) {
  const fs::path dir = fresh_capsule_dir("replay");
  EXPECT_EQ(capsule_cmds::replay_capsule_file((dir / "none.omcap").string()).error(),
            "could not read capsule: No such file or directory");
  EXPECT_EQ(capsule_cmds::replay_capsule_file(dir.string()).error(), "could not read capsule: Is a directory");
  { std::ofstream(dir / "bad.omcap") << "not a capsule at all"; }
  auto bad = capsule_cmds::replay_capsule_file((dir / "bad.omcap").string());
  ASSERT_FALSE(bad.has_value());
  // The decoder's text arrives without the "could not read capsule" prefix, which belongs to
  // system errors.
  EXPECT_EQ(bad.error(), "not a Ombrix capsule");
  fs::remove_all(dir);
}

TEST(BuiltinFonts, TheTwoEmbeddedFacesInOrder) {
  const shot::FontSet fonts = capsule_cmds::builtin_fonts();
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0], shot::builtin_text_font());
  EXPECT_EQ(fonts[1], shot::builtin_mono_font());
  EXPECT_NE(fonts[0], fonts[1]);
}

}  // namespace
