/*
 * Checks the base helpers against fixed expected values: text conversion, number casts, hashing,
 * borrowing, threads, environment switches and memory advice. The cases sit mostly at the edges,
 * such as malformed bytes, integer limits and unaligned ranges. The thread tests recurse deeply
 * enough to need the stack they ask for, and one test expects its process to die.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "base/ascii.h"
#include "base/env.h"
#include "base/float_text.h"
#include "base/hash.h"
#include "base/memory_advice.h"
#include "base/numeric.h"
#include "base/thread.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "base/utf8.h"

TEST(Utf8, DecodesWithMaximalSubpartReplacement) {
  struct Case {
    std::string bytes;
    std::u32string want;
  };
  const Case cases[] = {
      {"a\xC3\xA9", U"a\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},  // overlong: each byte replaced
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xE2\x82", U"\uFFFD"},                  // truncated sequence is one replacement
      {"\xE2\x82x", U"\uFFFDx"},
      {"\xFF", U"\uFFFD"},
  };
  // In the overlong and surrogate cases the second byte is out of bounds for its lead, so the lead
  // is replaced alone; the remaining continuation bytes can't start a sequence and are replaced
  // one by one.
  for (const Case& c : cases) EXPECT_EQ(base::utf8_to_utf32(c.bytes), c.want) << c.bytes;
  // A U+FFFD really present in the text must pass, although the decoder returns the same value for
  // errors.
  EXPECT_TRUE(base::utf8_valid("plain \xEF\xBF\xBD ok"));
  EXPECT_FALSE(base::utf8_valid("\xC0\xAF"));
}

TEST(Utf8, Utf16RoundTripAndLoneSurrogates) {
  // The emoji lies above U+FFFF, so the round trip has to build a surrogate pair and join it
  // again.
  std::string text = "x\U0001F600y";
  EXPECT_EQ(base::utf16_to_utf8(base::utf8_to_utf16(text)), text);
  std::u16string lone = {u'a', 0xD800, u'b'};
  // The literal is split because a hex escape would otherwise take in the following b as another
  // digit.
  EXPECT_EQ(base::utf16_to_utf8(lone), "a\xEF\xBF\xBD" "b");
}

TEST(Unicode, CaseMappingAndProperties) {
  // One letter becomes two, which only the full mapping can do.
  EXPECT_EQ(base::to_upper_full("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_EQ(base::to_lower_full("\xC4\xB0"), "i\xCC\x87");  // U+0130 lower-cases to i + dot
  EXPECT_TRUE(base::is_white_space(0x3000));
  // The zero width space lacks the White_Space property despite its name.
  EXPECT_FALSE(base::is_white_space(0x200B));
  EXPECT_TRUE(base::is_numeric(U'\u0663') && base::is_numeric(U'\u00BD') && base::is_numeric(U'\u2163'));  // Nd, No, Nl
  EXPECT_FALSE(base::is_numeric(U'x') || base::is_numeric(U'-'));
  EXPECT_TRUE(base::is_id_start(U'\u00E9'));
  // The text starts with U+3000, a non-ASCII space, so the ASCII shortcut doesn't apply; the inner
  // space must stay.
  EXPECT_EQ(base::trim_white_space("\xE3\x80\x80 x y\n"), "x y");
  bool known = false;
  EXPECT_TRUE(base::has_property("Script", "Greek", U'\u03B1', known));
  EXPECT_TRUE(known);
  EXPECT_TRUE(base::has_property("Lu", "", U'A', known));
  // The result is ignored here: only known matters for a name that doesn't exist.
  base::has_property("NoSuchProperty", "", U'A', known);
  EXPECT_FALSE(known);
}

TEST(Numeric, SaturatingCastsAndWrappingArithmetic) {
  EXPECT_EQ(base::saturating_cast<int32_t>(std::nan("")), 0);
  EXPECT_EQ(base::saturating_cast<int32_t>(1e20), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(base::saturating_cast<int32_t>(-1e20), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(base::saturating_cast<uint8_t>(-3.5), 0);
  // 9.3e18 is just above the int64_t maximum of about 9.22e18.
  EXPECT_EQ(base::saturating_cast<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
  // The fraction is dropped towards zero, not rounded down to -3.
  EXPECT_EQ(base::saturating_cast<int32_t>(-2.7), -2);
  EXPECT_EQ(base::wrapping_add<int32_t>(std::numeric_limits<int32_t>::max(), 1),
            std::numeric_limits<int32_t>::min());
  // 65535 squared is 4294836225, which leaves 1 modulo 65536. Plain uint16_t operands would be
  // promoted to int, where this product overflows.
  EXPECT_EQ(base::wrapping_mul<uint16_t>(0xFFFF, 0xFFFF), 1);
  // The minimum has no positive counterpart, so negation wraps back to it.
  EXPECT_EQ(base::wrapping_neg<int64_t>(std::numeric_limits<int64_t>::min()),
            std::numeric_limits<int64_t>::min());
  // 2^32 + 1 wraps to 1.
  EXPECT_EQ(base::to_int32(4294967297.0), 1);
  EXPECT_EQ(base::to_int32(-1.5), -1);
  EXPECT_EQ(base::to_uint32(-1.0), 4294967295u);
  EXPECT_EQ(base::to_int32(INFINITY), 0);
}

// The in-range shortcut and the general path agree on either side of every
// boundary where the conversion changes behaviour.
TEST(Numeric, ToUint32AcrossRanges) {
  struct Case {
    double in;
    uint32_t out;
  };
  // Negative inputs are truncated first and wrapped second: -4294967297.5 becomes -(2^32 + 1),
  // then -1, then 4294967295.
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {std::nan(""), 0},
      {INFINITY, 0},
      {-INFINITY, 0},
      {0.9, 0},
      {-0.9, 0},
      {2147483647.5, 2147483647u},
      {2147483648.0, 2147483648u},
      {-2147483648.0, 2147483648u},
      {-2147483649.0, 2147483647u},
      {4294967295.0, 4294967295u},
      {4294967296.0, 0},
      {-4294967296.0, 0},
      {-4294967297.5, 4294967295u},
      {9007199254740993.0, 0},           // 2^53 + 1 rounds to 2^53
      {9007199254740991.0, 4294967295u},  // 2^53 - 1
      {-9007199254740991.0, 1},
      {9223372036854774784.0, 4294966272u},   // largest double below 2^63
      {-9223372036854775808.0, 0},            // -2^63
      {9223372036854775808.0, 0},             // 2^63
      {18446744073709555712.0, 4096},         // 2^64 + 2^12
      {-18446744073709555712.0, 4294963200u},
      {1e300, 0},
      {-1e300, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::to_uint32(c.in), c.out) << c.in;
    EXPECT_EQ(base::to_uint32_general(c.in), c.out) << c.in;
    // The signed conversion must give the same 32 bits, only read as int32_t.
    EXPECT_EQ(base::to_int32(c.in), static_cast<int32_t>(c.out)) << c.in;
  }
}

TEST(FloatText, ShortestPlainDecimal) {
  // The output is the shortest decimal for the float, not its exact value, and it uses no exponent
  // at either extreme.
  EXPECT_EQ(base::format_f32(0.1f), "0.1");
  EXPECT_EQ(base::format_f32(16.0f), "16");
  EXPECT_EQ(base::format_f32(1e-7f), "0.0000001");
  EXPECT_EQ(base::format_f64(1e21), "1000000000000000000000");
  EXPECT_EQ(base::format_f64(-2.5), "-2.5");
  // Negative zero loses its sign.
  EXPECT_EQ(base::format_f32(-0.0f), "0");
}

TEST(Hash, FastHashIsTheMultiplicativeStep) {
  // One word: (rotl(0,5) ^ w) * K.
  EXPECT_EQ(base::FxHash{}(uint64_t{7}), 7 * base::kFxSeed);
  // The explicit length keeps the NUL in the view, so a trailing zero byte has to change the hash.
  EXPECT_NE(base::fx_hash_bytes("a"), base::fx_hash_bytes(std::string_view("a\0", 2)));
  std::unordered_map<std::string, int, base::RandomHash, base::StringEq> m;
  m["key"] = 1;
  // Looking up by string_view compiles only because both the hash and the equality type are
  // transparent; no std::string key is built.
  EXPECT_EQ(m.find(std::string_view("key"))->second, 1);
  // Equal input must hash equally on repeated calls in one process.
  EXPECT_EQ(base::keyed_hash_bytes("abc"), base::keyed_hash_bytes("abc"));
}

TEST(ThreadCell, SharedBorrowsCoexist) {
  base::ThreadCell<int> cell;
  {
    // The writer's borrow ends with this scope, before the shared ones begin.
    auto w = cell.borrow_mut();
    *w = 5;
  }
  auto a = cell.borrow();
  // Both borrows are alive at once and see the same 5, hence 10.
  auto b = cell.borrow();
  EXPECT_EQ(*a + *b, 10);
}

TEST(ThreadCellDeathTest, ConflictingBorrowStops) {
  base::ThreadCell<int> cell;
  // The statement runs in a child process, so its death doesn't end the test run; the text is
  // matched against the child's error output.
  EXPECT_DEATH(
      {
        auto r = cell.borrow();
        auto w = cell.borrow_mut();
      },
      "already borrowed");
}

TEST(Thread, RunsBodyWithLargeStack) {
  int depth = 0;
  std::function<int(int)> recurse = [&](int n) -> int {
    // volatile keeps the array in the frame, so each level really uses at least 1 KiB.
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    // pad[0] is 0 at the bottom, so the result equals the number of levels.
    return n == 0 ? pad[0] : 1 + recurse(n - 1);
  };
  base::run_with_stack(size_t{64} << 20, [&] { depth = recurse(20000); });  // ~20+ MiB of frames
  EXPECT_EQ(depth, 20000);
}

// The body runs once, on the calling thread (its thread-local state is the
// caller's), deep recursion fits the stack it was given, and an exception that
// leaves the body reaches the caller, after which the thread runs on as before.
TEST(Thread, RunsBodyOnOwnStackOfThisThread) {
  // A thread_local isn't captured: the lambda below reads the copy of whichever thread runs it,
  // and another thread would see 0 instead of 7.
  thread_local int marker = 0;
  marker = 7;
  const pthread_t caller = pthread_self();
  std::function<int(int)> recurse = [&](int n) -> int {
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    return n == 0 ? pad[0] : 1 + recurse(n - 1);
  };
  int depth = 0, seen_marker = 0, runs = 0;
  bool same_thread = false;
  base::run_on_own_stack(size_t{64} << 20, [&] {
    ++runs;
    same_thread = pthread_equal(pthread_self(), caller) != 0;
    seen_marker = marker;
    depth = recurse(20000);  // ~20+ MiB of frames
  });
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // those builds take a thread
  EXPECT_TRUE(same_thread);
  EXPECT_EQ(seen_marker, 7);
#endif
  EXPECT_EQ(depth, 20000);
  // Guards against the body running again through the fallback after it has already run.
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(base::run_on_own_stack(size_t{1} << 20, [] { throw std::runtime_error("from the body"); }),
               std::runtime_error);
  // After the exception the caller must be back on its own stack and able to recurse there.
  EXPECT_EQ(recurse(100), 100);
}

TEST(Env, AbsentAndNonUtf8AreOff) {
  // The byte FF can't occur in UTF-8, so the switch reads as off although it is set.
  setenv("OMBRIX_TEST_SWITCH_BAD", "\xFF", 1);
  EXPECT_FALSE(base::env_flag("OMBRIX_TEST_SWITCH_BAD"));
  EXPECT_FALSE(base::env_flag("OMBRIX_TEST_SWITCH_ABSENT"));
  setenv("OMBRIX_TEST_SWITCH_KEPT", "1", 1);
  EXPECT_EQ(base::env_value("OMBRIX_TEST_SWITCH_KEPT"), "1");
  setenv("OMBRIX_TEST_SWITCH_KEPT", "2", 1);
  EXPECT_EQ(base::env_value("OMBRIX_TEST_SWITCH_KEPT"), "1");  // read once and kept
  EXPECT_EQ(base::env_value_now("OMBRIX_TEST_SWITCH_KEPT"), "2");
}

TEST(Ascii, CaseFoldingIsAsciiOnly) {
  // The accented letter is kept because its bytes lie outside ASCII.
  EXPECT_EQ(base::to_ascii_lower("ÀbC"), "Àbc");
  EXPECT_TRUE(base::equals_ignore_ascii_case("DiV", "div"));
  // Tab and form feed count as space, and inner spaces stay.
  EXPECT_EQ(base::trim_ascii_space("\t a b \f"), "a b");
}

TEST(MemoryAdvice, PrefaultingKeepsWhatTheMemoryHolds) {
  // Written pages, an unaligned range and an empty one: nothing changes.
  std::vector<std::uint8_t> bytes(3 * 4096 + 123);
  // The varying pattern would reveal pages that had been zeroed or replaced.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const auto before = bytes;
  // An offset of 5 makes the start unaligned, so the call has to round it up to a page boundary.
  base::prefault_for_writing(bytes.data() + 5, bytes.size() - 5);
  base::prefault_for_writing(bytes.data(), 0);
  EXPECT_EQ(bytes, before);
}
