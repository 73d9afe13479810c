// Host parsing and serialisation, domain to ASCII and punycode.
#include <gtest/gtest.h>

#include <random>

#include "base/utf8.h"
#include "url/domain.h"
#include "url/host.h"

namespace {

// A failed parse becomes nullopt, so one EXPECT_EQ can check both that the host parsed and what it
// reads as. With `not_special` set the text goes through as an opaque host, apart from the
// bracketed IPv6 form, which is parsed either way.
std::optional<std::string> host_text(std::string_view text, bool not_special = false) {
  std::optional<url::Host> h = url::parse_host(text, not_special);
  if (!h) return std::nullopt;
  return h->serialize();
}

TEST(Host, Ipv6SerialisesWithTheFirstLongestZeroRun) {
  // Only the first of the longest runs of two or more zero pieces becomes "::". In
  // "[1:0:0:2::3:0]" six pieces are written, so "::" stands for two zeros and the address is
  // 1,0,0,2,0,0,3,0; the two runs tie at length two and the first one wins. A lone zero is written
  // out, even where the input had "::" for it, as in the last case.
  const std::pair<const char*, const char*> cases[] = {
      {"[::1]", "[::1]"},
      {"[::]", "[::]"},
      {"[1::]", "[1::]"},
      {"[1:0:0:2::3:0]", "[1::2:0:0:3:0]"},
      {"[0:0:1:0:0:0:1:0]", "[0:0:1::1:0]"},
      {"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"},
      {"[::FFFF:192.168.0.1]", "[::ffff:c0a8:1]"},
      {"[0001:0:0:0:0:0:0:0]", "[1::]"},
      {"[1:2:3:4:5:6:7::]", "[1:2:3:4:5:6:7:0]"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(host_text(in), out) << in;
}

TEST(Host, Ipv6Failures) {
  for (const char* in : {"[:1]", "[1:]", "[1::2::3]", "[1:2:3:4:5:6:7:8:9]", "[12345::]", "[::1.2.3]",
                         "[::01.2.3.4]", "[::1.2.3.256]", "[]", "[::1", "[", "[::1.2.3.4.5]", "[1:2:3:4:5:6:7:1.2.3.4]",
                         "[::1.]", "[::.1.2.3]", "[1:2:3:4:5:6:7]"})
    EXPECT_FALSE(url::parse_host(in, false).has_value()) << in;
}

TEST(Host, Ipv4NumberForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.1", "127.0.0.1"},           {"0x7f.1", "127.0.0.1"},     {"4294967295", "255.255.255.255"},
      {"1.2.3.4.", "1.2.3.4"},          {"0x", "0.0.0.0"},           {"0300.0250.0.01", "192.168.0.1"},
      {"0X7F.0.0.1", "127.0.0.1"},      {"a.b.c", "a.b.c"},          {"1.2.3.0x4", "1.2.3.4"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(host_text(in), out) << in;
  for (const char* in : {"4294967296", "1.2.3.4.5", "1.2.3.256", "08", "foo.0x", "1.2.3.09", "256.1.1.1",
                         "999999999999999999999999999", "1..2"})
    EXPECT_FALSE(url::parse_host(in, false).has_value()) << in;
  EXPECT_EQ(url::parse_host("127.1", false)->kind, url::Host::Kind::Ipv4);
}

TEST(Host, Ipv4Steps) {
  EXPECT_TRUE(url::ends_in_a_number("a.1"));
  EXPECT_TRUE(url::ends_in_a_number("a.0x"));
  // One trailing dot is ignored before the last label is examined, but "." alone leaves nothing
  // that could be a number.
  EXPECT_TRUE(url::ends_in_a_number("a.1."));
  EXPECT_FALSE(url::ends_in_a_number("a.b"));
  EXPECT_FALSE(url::ends_in_a_number("1a"));
  EXPECT_FALSE(url::ends_in_a_number("."));
  auto n = url::parse_ipv4_number("0x1F");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->value, 31u);
  EXPECT_TRUE(n->had_prefix);
  EXPECT_EQ(url::parse_ipv4_number("0")->value, 0u);
  EXPECT_FALSE(url::parse_ipv4_number("0")->had_prefix);
  // Too many digits saturate at UINT64_MAX instead of wrapping, since a wrapped value could land
  // within the range of an address.
  EXPECT_EQ(url::parse_ipv4_number("99999999999999999999999")->value, UINT64_MAX);
  EXPECT_FALSE(url::parse_ipv4_number("0x1g"));
  EXPECT_FALSE(url::parse_ipv4_number(""));
}

TEST(Host, SpecialDomains) {
  // Percent-decoding comes before mapping and splitting, so "%41.b" is first "A.b" and then "a.b",
  // and an encoded dot separates labels like a plain one.
  const std::pair<const char*, const char*> cases[] = {
      {"AB.C", "ab.c"}, {"%41.b", "a.b"}, {"a%2eb", "a.b"}, {"a%2Eb", "a.b"}, {"xn--Zca", "xn--zca"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(host_text(in), out) << in;
  // Decoding happens once: "a%25b" becomes "a%b", and the remaining "%" is forbidden in a domain.
  // The soft hyphen "\xC2\xAD" maps to nothing and leaves an empty host, and "%FF" is not valid
  // UTF-8.
  for (const char* in : {"a b", "a%20b", "a<b", "a%25b", "", "\xC2\xAD", "%FF", "a%00b", "a%b"})
    EXPECT_FALSE(url::parse_host(in, false).has_value()) << in;
  EXPECT_EQ(url::parse_host("AB.C", false)->kind, url::Host::Kind::Domain);
}

TEST(Host, OpaqueHosts) {
  EXPECT_EQ(host_text("a%20b", true), "a%20b");
  EXPECT_EQ(host_text("\xC3\xBC", true), "%C3%BC");
  EXPECT_EQ(host_text("AbC", true), "AbC");
  EXPECT_EQ(host_text("%zz", true), "%zz");
  EXPECT_EQ(host_text("", true), "");
  EXPECT_EQ(url::parse_host("1.2.3.4", true)->kind, url::Host::Kind::Opaque);
  EXPECT_FALSE(url::parse_host("a b", true));
  EXPECT_FALSE(url::parse_host("a<b", true));
  EXPECT_EQ(host_text("[::1]", true), "[::1]");
}

TEST(Host, PercentCoding) {
  // An escape without two hex digits is copied through unchanged, so decoding has no failure case.
  EXPECT_EQ(url::percent_decode("%41%4a%zz%4"), "AJ%zz%4");
  EXPECT_EQ(url::percent_decode("%"), "%");
  EXPECT_EQ(url::percent_encode_c0("a\x01\xC3\xA9"), "a%01%C3%A9");
}

// Lets the cases below be written as code points, while domain_to_ascii receives UTF-8.
std::optional<std::string> to_ascii(std::u32string_view text) {
  return url::domain_to_ascii(base::utf32_to_utf8(text));
}

TEST(DomainToAscii, MappingLowerCasingAndPunycode) {
  // Empty labels, a trailing dot and even an empty domain pass at this step, though parse_host
  // refuses "". "a" followed by U+0301 is not composed into one letter first, so its label keeps
  // the "a", and an existing "xn--" label is passed on even when it does not decode.
  const std::pair<std::u32string_view, const char*> cases[] = {
      {U"AB.C", "ab.c"},
      {U"\uFF21\uFF22", "ab"},
      {U"a\u3002b\uFF61c", "a.b.c"},
      {U"a\u00ADb", "ab"},
      {U"B\u00FCcher.x", "xn--bcher-kva.x"},
      {U"\u00DCBER", "xn--ber-goa"},
      {U"\u00E9", "xn--9ca"},
      {U"a\u0301", "xn--a-xbb"},
      {U"\U0001D400", "a"},
      {U"\U0001D41A", "a"},
      {U"\U0001D7CE", "0"},
      {U"a..\u00DC", "a..xn--tda"},
      {U"a.", "a."},
      {U"\u212A", "k"},
      {U"xn--invalid", "xn--invalid"},
      {U"\u00DF", "xn--zca"},
      {U"\u039F\u03A3", "xn--0xag"},  // final sigma: "ος"
      {U"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(to_ascii(in), out) << base::utf32_to_utf8(in);
  // These code points make the whole conversion fail; they are not dropped as the soft hyphen is
  // above.
  for (std::u32string_view in : {U"a\u00A0b", U"\u3000", U"\uFFFD", U"\uFDD0", U"\uFFFF", U"\U0001FFFE", U"a\u2005"})
    EXPECT_FALSE(to_ascii(in).has_value()) << base::utf32_to_utf8(in);
}

// The RFC 3492 §6.3 loop as written, one pass over the label per code point.
std::optional<std::string> reference_punycode(std::u32string_view label) {
  // Bias adaptation: the first delta is damped by 700 and later ones are halved, then the share
  // for the longer label is added. The bound 455 is (36 - 1) * 26 / 2.
  auto adapt = [](uint32_t delta, uint32_t numpoints, bool first) {
    delta = first ? delta / 700 : delta / 2;
    delta += delta / numpoints;
    uint32_t k = 0;
    for (; delta > 455; k += 36) delta /= 35;
    return k + 36 * delta / (delta + 38);
  };
  std::string out;
  for (char32_t c : label)
    if (c < 0x80) out.push_back(static_cast<char>(c));
  // Taken before the delimiter is added, because `b` has to count the ASCII code points alone; it
  // seeds `h` and later identifies the first insertion.
  const uint32_t b = static_cast<uint32_t>(out.size());
  if (b) out.push_back('-');
  // Trace for U+00FC alone: delta is (252 - 128) * 1 = 124. The first digit has threshold 1,
  // giving 1 + 123 % 35 = 19, "t", and q = 3; the second gives 1 + 2 % 35 = 3, "d", and q = 0;
  // that is under the third threshold, so "a" ends it: "tda".
  uint64_t n = 128, delta = 0, bias = 72, h = b;
  while (h < label.size()) {
    // The smallest code point not yet handled. One exists whenever `h` is below the label's
    // length, so `m` is replaced before it is used.
    uint64_t m = UINT64_MAX;
    for (char32_t c : label)
      if (c >= n && c < m) m = c;
    // Skipping from n to m passes h + 1 insertion points for each value skipped. The 64-bit type
    // holds the product for these labels, so the 32-bit limit can be tested afterwards.
    delta += (m - n) * (h + 1);
    if (delta > UINT32_MAX) return std::nullopt;
    n = m;
    for (char32_t c : label) {
      // The increment runs only for code points below n: each one already placed is one more
      // position to step over.
      if (c < n && ++delta > UINT32_MAX) return std::nullopt;
      if (c == n) {
        uint64_t q = delta;
        for (uint64_t k = 36;; k += 36) {
          // The threshold is held between 1 and 26. Testing k <= bias first also keeps the
          // unsigned k - bias from wrapping.
          uint64_t t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
          if (q < t) break;
          uint64_t d = t + (q - t) % (36 - t);
          out.push_back(static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26));
          q = (q - t) / (36 - t);
        }
        out.push_back(static_cast<char>(q < 26 ? 'a' + q : '0' + q - 26));
        // Must run before `h` is incremented: h == b is true only for the first insertion, and h +
        // 1 already counts the code point being inserted.
        bias = adapt(static_cast<uint32_t>(delta), static_cast<uint32_t>(h + 1), h == b);
        delta = 0;
        ++h;
      }
    }
    if (++delta > UINT32_MAX) return std::nullopt;
    ++n;
  }
  return out;
}

TEST(Punycode, AgreesWithTheRfcLoop) {
  std::mt19937 rng(5);
  const char32_t pools[][4] = {{U'a', U'\u00FC', U'\u00E9', U'-'}, {U'\u4E00', U'\u4E01', U'x', U'\U0001F600'},
                               {U'\U0010FFFF', U'\u0080', U'b', U'\u0100'}};
  // The fixed seed gives the same labels on each run. Two thirds of the code points come from a
  // pool of four, which forces duplicates and large jumps; the others lie in 0x80 to 0x307F, below
  // the surrogates. Comparing optionals means both sides must also agree on failure.
  for (int trial = 0; trial < 3000; ++trial) {
    std::u32string label;
    const auto& pool = pools[trial % 3];
    const size_t length = 1 + rng() % 40;
    for (size_t i = 0; i < length; ++i)
      label.push_back(rng() % 3 ? pool[rng() % 4] : static_cast<char32_t>(0x80 + rng() % 0x3000));
    ASSERT_EQ(url::punycode_encode(label), reference_punycode(label)) << base::utf32_to_utf8(label);
  }
}

TEST(Punycode, LongLabelsStayFast) {
  std::u32string label;
  // The range crosses the surrogate values, so this label is not valid text; the encoder is still
  // expected to return a result.
  for (char32_t c = 0x4E00; c < 0x4E00 + 60000; ++c) label.push_back(c);
  // 60,000 distinct code points: the RFC's loop would make 60,000 passes over them.
  EXPECT_TRUE(url::punycode_encode(label).has_value());
  // The opposite extreme: one distinct code point, with all the cost in its repetitions.
  std::u32string repeated(200000, U'\u00FC');
  EXPECT_TRUE(url::punycode_encode(repeated).has_value());
}

TEST(Punycode, Rfc3492Samples) {
  // RFC 3492 §7.1 (A) Arabic (Egyptian) and (L) a Japanese sample, lower-cased.
  EXPECT_EQ(url::punycode_encode(U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634"
                                 U"\u0639\u0631\u0628\u064A\u061F"),
            "egbpdaj6bu4bxfgehfvwxn");
  // The ASCII code points "3" and "b" come first in their original order, then the delimiter; the
  // digits after it say where the others are inserted.
  EXPECT_EQ(url::punycode_encode(U"3\u5E74b\u7D44\u91D1\u516B\u5148\u751F"), "3b-ww4c5e180e575a65lsy2b");
  EXPECT_EQ(url::punycode_encode(U"\u00FC"), "tda");
  // Deltas past 32 bits fail instead of wrapping.
  std::u32string overflow(5000, U'\u0080');
  // After 5,000 code points the jump from 0x81 to 0x10FFFF is multiplied by 5,001, about 5.57
  // billion, which is past the 32-bit limit of 4,294,967,295.
  overflow += U'\U0010FFFF';
  EXPECT_FALSE(url::punycode_encode(overflow).has_value());
}

}  // namespace
