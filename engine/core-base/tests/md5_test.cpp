/*
 * Compares md5_hex with known digests, then with message lengths around the 64-byte block where
 * padding changes shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/md5.h"

TEST(Md5, MatchesTheRfc1321TestSuite) {
  EXPECT_EQ(base::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(base::md5_hex("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(base::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(base::md5_hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(base::md5_hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
  EXPECT_EQ(base::md5_hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            "d174ab98d277d9f5a5611c2c9f419d9f");
  std::string digits;
  // Eight rounds of ten digits make 80 bytes, one full block and 16 bytes of a second.
  for (int i = 0; i < 8; ++i) digits += "1234567890";
  EXPECT_EQ(base::md5_hex(digits), "57edf4a22be3c955ac49da2e2107b67a");
}

// Padding adds one marker byte and an 8-byte length: 56 + 1 + 8 = 65, one more than a block holds.
TEST(Md5, PadsAcrossABlockBoundary) {
  // 56..63 bytes of message leave no room for the length in the last block.
  EXPECT_EQ(base::md5_hex(std::string(56, 'x')), "668a72d5ba17f08e62dabcafad6db14b");
  // A message that fills its block exactly gets a second block made of padding alone.
  EXPECT_EQ(base::md5_hex(std::string(64, 'x')), "c1bb4f81d892b2d57947682aeb252456");
}
