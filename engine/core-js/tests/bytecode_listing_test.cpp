// Golden listings of the compiler: each program under tests/bytecode shows one
// layout rule; its listing is kept beside it. OMBRIX_UPDATE_GOLDEN=1 rewrites
// the listings after an intended change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "js/bytecode.h"
#include "js/vm.h"

namespace {

std::filesystem::path listing_dir() {
  // The fixtures are used in the source tree itself, so an update run overwrites the listings
  // there.
  return std::filesystem::path(OMBRIX_SOURCE_DIR) / "engine/core-js/tests/bytecode";
}

// Binary mode keeps the comparison byte for byte, line endings included. A file that can't be
// opened reads as empty text, so a program without its golden fails the comparison, not the read.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(BytecodeListing, GoldenPrograms) {
  // Only the variable's presence counts: setting it to 0 still rewrites.
  bool update = std::getenv("OMBRIX_UPDATE_GOLDEN") != nullptr;
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(listing_dir())) {
    if (entry.path().extension() != ".js") continue;
    ++seen;
    // A fixture named module_* is a module's text.
    const bool module = entry.path().filename().string().starts_with("module_");
    auto listing = js::dump_bytecode(read_text(entry.path()), module);
    // A program that doesn't compile ends the whole test here, so an update run may leave some
    // listings unwritten.
    ASSERT_TRUE(listing) << entry.path() << ": " << listing.error();
    auto golden = entry.path();
    golden.replace_extension(".listing");
    if (update) {
      std::ofstream(golden, std::ios::binary) << *listing;
      continue;
    }
    EXPECT_EQ(*listing, read_text(golden)) << "listing of " << entry.path().filename();
  }
  // Without this count, a directory holding no programs would pass with nothing compared.
  EXPECT_GT(seen, 0u);
}

TEST(BytecodeListing, InstructionRecordIsFixedSize) {
  static_assert(sizeof(js::Op) == 32);
  js::Op big(js::OpCode::PushBigInt);
  // The value needs more than 64 bits: its low 64 bits hold just 7, so a copy that dropped the
  // high half would give 7.
  big.set_big(-(static_cast<js::i128>(1) << 100) + 7);
  js::Op copy = big;
  EXPECT_EQ(copy.big(), -(static_cast<js::i128>(1) << 100) + 7);
  js::Op num(js::OpCode::PushNum);
  num.set_num(-0.5);
  EXPECT_EQ(num.num(), -0.5);
}

TEST(BytecodeListing, OperatorPunctuators) {
  // Position is the expected result, from 0 for "+" to 19 for ">>>", so the order here must follow
  // the operator numbering.
  const char* ops[] = {"+", "-", "*", "/", "%", "**", "<", ">", "<=", ">=",
                       "==", "!=", "===", "!==", "&", "|", "^", "<<", ">>", ">>>"};
  for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(js::binop_from_punctuator(ops[i]), i) << ops[i];
  for (const char* other : {"&&", "||", "??", ",", "in", "instanceof", "", "+++", "=>"})
    EXPECT_EQ(js::binop_from_punctuator(other), js::kNoBinOp) << other;
}

TEST(BytecodeListing, IdentifierTexts) {
  // The escapes are UTF-8 bytes: "\xC3\xA9" is one accented letter, not two characters.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"a", true},       {"$_x9", true},       {"", false},         {"9a", false},
               {"a b", false},    {"a-b", false},       {"\xC2\xAA", true},  {"x\xC2\xB2", true},
               {"\xC3\xA9t\xC3\xA9", true}, {"\xC2\xA9", false}, {"\xE2\x80\x94", false},
               {"\xD9\xA3", true}};
  for (const Case& c : cases) EXPECT_EQ(js::is_identifier(c.text), c.ok) << c.text;
}

TEST(BytecodeListing, CallTexts) {
  // The number after the opcode is the argument count, and the quoted text names the callee: a
  // comma expression goes by its last operand, and a["ok"] becomes a.ok while "x y" keeps its
  // brackets.
  struct Case {
    const char* source;
    const char* want;
  } cases[] = {{"(a, b)()", "Call 0 \"b\""},
               {"a.b.c()", "CallMethod 0 \"a.b.c\""},
               {"a[0]()", "CallMethod 0 \"a[0]\""},
               {"a[\"x y\"]()", "CallMethod 0 \"a[\\\"x y\\\"]\""},
               {"a[\"ok\"]()", "CallMethod 0 \"a.ok\""},
               {"new f.g(1)", "New 1 \"f.g\""}};
  for (const Case& c : cases) {
    auto listing = js::dump_bytecode(c.source);
    ASSERT_TRUE(listing);
    // A substring match leaves the rest of the listing free to change.
    EXPECT_NE(listing->find(c.want), std::string::npos) << c.source << "\n" << *listing;
  }
}

}  // namespace
