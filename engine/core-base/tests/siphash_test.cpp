/*
 * Checks that SipHasher13 gives the reference hash however the same bytes are divided among write
 * calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/siphash.h"

namespace {

// Reference values: CPython's bytes hash, which is SipHash-1-3 and uses a zero
// key when PYTHONHASHSEED=0.
TEST(SipHasher13, ZeroKeyReferenceValuesInAnyChunking) {
  struct Case {
    std::string text;
    uint64_t hash;
  };
  const Case cases[] = {{"abc", 13851880170939887858ULL}, {"0123456789abcdefXYZ", 2899885535711926331ULL}};
  for (const Case& c : cases) {
    // Both ends are included, so the first and last rounds also make an empty write. The 19-byte
    // text covers two 8-byte words and a 3-byte tail, with splits inside and between them.
    for (size_t split = 0; split <= c.text.size(); ++split) {
      base::SipHasher13 h(0, 0);
      h.write(std::string_view(c.text).substr(0, split));
      h.write(std::string_view(c.text).substr(split));
      EXPECT_EQ(h.finish(), c.hash) << c.text << " split at " << split;
    }
    base::SipHasher13 bytewise(0, 0);
    for (char ch : c.text) bytewise.write(&ch, 1);
    EXPECT_EQ(bytewise.finish(), c.hash) << c.text << " a byte at a time";
  }
}

}  // namespace
