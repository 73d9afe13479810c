// The HTTP/1.1 response reader: head, framing and content coding.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/response_reader.h"

namespace response_reader_test {

namespace fs = std::filesystem;

const url::Url kUrl = *url::parse("https://example.test/page");

// The span only points into the text, so the text must outlive it.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
std::string text_of(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A temporary string may be passed, because it lives until the call is over and the response owns
// its body.
base::Result<net::FetchResponse> read(std::string_view raw) { return net::read_response(bytes_of(raw), kUrl); }

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Compresses with the system zlib: window_bits 15 gives a zlib stream, -15 raw
// DEFLATE and 31 a gzip member.
std::string zlib_compress(std::string_view data, int window_bits) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound plus some spare room lets a single deflate call with Z_FINISH take in everything;
  // the Z_STREAM_END check below confirms that it did.
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  // zlib declares next_in without const by default but does not write through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Without this cut the unused zero bytes would follow the stream and become part of the test
  // body.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Each header passed in must bring its own CR LF; the one added here is the blank line that ends
// the head.
std::string with_body(std::string_view headers, std::string_view body) {
  return "HTTP/1.1 200 OK\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

TEST(ResponseHead, StatusLines) {
  struct Case {
    const char* status_line;
    int status;  // -1: fails with "bad status line " + the line
  };
  // The status is the second field, after any run of blanks, and the first field is not checked,
  // so "FOO 404" passes. A plus sign is accepted and the range is that of 16 bits: 65535 passes
  // and 65536 fails. 18446744073709551617 is 2^64 + 1 and must fail, not wrap round to 1.
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 200},   {"HTTP/1.1 +200 OK", 200}, {"FOO 404", 404},
      {"HTTP/1.1  \t 301", 301},  {"HTTP/1.1 0", 0},         {"HTTP/1.1 65535 Max", 65535},
      {"HTTP/1.1 2OO OK", -1},    {"HTTP/1.1", -1},          {"HTTP/1.1 99999 Big", -1},
      {"HTTP/1.1 65536", -1},     {"HTTP/1.1 -1", -1},       {"HTTP/1.1 +", -1},
      {"", -1},                   {"HTTP/1.1 18446744073709551617", -1},
  };
  for (const Case& c : cases) {
    auto r = read(std::string(c.status_line) + "\r\n\r\n");
    if (c.status < 0) {
      ASSERT_FALSE(r) << c.status_line;
      EXPECT_EQ(r.error(), std::string("bad status line ") + c.status_line);
    } else {
      ASSERT_TRUE(r) << c.status_line << ": " << r.error();
      EXPECT_EQ(r->status, c.status) << c.status_line;
    }
  }
}

TEST(ResponseHead, TerminatorAndHeaders) {
  // None of these contains CR LF CR LF, the only sequence that ends a head; a CR LF followed by a
  // bare LF is not enough.
  for (const char* raw : {"", "\r\n\r", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nA: b\r\n\n"}) {
    auto r = read(raw);
    ASSERT_FALSE(r) << raw;
    EXPECT_EQ(r.error(), "no header terminator");
  }

  auto bare = read("HTTP/1.1 200 OK\r\n\r\n");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 200);
  EXPECT_TRUE(bare->headers.empty());
  EXPECT_TRUE(bare->body.empty());
  EXPECT_EQ(bare->url, kUrl);

  // Lines are split at the first colon, so "a:b" stays whole as a value. Blanks round a value are
  // trimmed, a line without a colon is dropped, and an empty name is kept. The byte 0xff is not
  // valid UTF-8 and becomes the replacement character U+FFFD.
  auto r = read(
      "HTTP/1.1 200 OK\r\nX-A:  b c \r\ngarbage\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n"
      ": empty name\r\nX-Colon: a:b\r\nX-Bad: \xff\r\n\r\nbody");
  ASSERT_TRUE(r) << r.error();
  // Order, letter case and repeated names are kept, because each Set-Cookie is a value of its own.
  const net::HeaderList expected = {{"X-A", "b c"},       {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"},
                                    {"", "empty name"},   {"X-Colon", "a:b"},    {"X-Bad", "\xEF\xBF\xBD"}};
  EXPECT_EQ(r->headers, expected);
  EXPECT_EQ(text_of(r->body), "body");
}

// Content-Length can only shorten a body: a larger value takes what is there, and one that does
// not parse or overflows is ignored. The largest 64-bit value must not wrap when it is added to an
// offset. When chunked coding is present the length has no say, not even to cut the chunks first.
TEST(ResponseFraming, Table) {
  struct Case {
    const char* name;
    std::string raw;
    const char* body;   // expected body, or nullptr
    const char* error;  // expected error when body is nullptr
  };
  // Chunk data may be cut off, but the next size line may not be missing: "A" announces ten bytes
  // and the four that came are accepted, while "5" with a complete "hello" and nothing after it
  // fails. Sizes are trimmed hex with an optional plus, so " +a " is 10. Blanks before a semicolon
  // are not trimmed, and " 5 ;x" fails with the whole line in the message. Sixteen hex digits fit
  // in 64 bits and seventeen do not.
  const Case cases[] = {
      {"to the end", with_body("", "abc"), "abc", nullptr},
      {"short body", with_body("Content-Length: 5\r\n", "abc"), "abc", nullptr},
      {"long body", with_body("Content-Length: 3\r\n", "abcdefghij"), "abc", nullptr},
      {"plus length", with_body("content-length: +2\r\n", "abcdefghij"), "ab", nullptr},
      {"bad length", with_body("Content-Length: abc\r\n", "abcdefghij"), "abcdefghij", nullptr},
      {"first length counts", with_body("Content-Length: 1\r\nContent-Length: 4\r\n", "abcdef"), "a", nullptr},
      {"overflowing length", with_body("Content-Length: 18446744073709551616\r\n", "abc"), "abc", nullptr},
      {"largest length", with_body("Content-Length: 18446744073709551615\r\n", "abc"), "abc", nullptr},
      {"chunked", with_body("Transfer-Encoding: chunked\r\n", "5;ext=1\r\nhello\r\n0\r\n\r\n"), "hello", nullptr},
      {"two chunks and trailers",
       with_body("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n2\r\nde\r\n0\r\nX-T: 1\r\n\r\njunk"), "abcde",
       nullptr},
      {"chunked in a list", with_body("Transfer-Encoding: gzip, Chunked\r\n", "1\r\nx\r\n0\r\n"), "x", nullptr},
      {"second transfer-encoding",
       with_body("Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n", "1\r\nx\r\n0\r\n"), "x", nullptr},
      {"chunked wins over length",
       with_body("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n", "4\r\nabcd\r\n0\r\n"), "abcd", nullptr},
      {"cut chunk", with_body("Transfer-Encoding: chunked\r\n", "A\r\nabcd"), "abcd", nullptr},
      {"cut chunk after length cut",
       with_body("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", "A\r\nabcdefghij\r\n0\r\n"), "abcdefghij",
       nullptr},
      {"hex sizes", with_body("Transfer-Encoding: chunked\r\n", " +a \r\n0123456789\r\n0\r\n"), "0123456789",
       nullptr},
      {"chunk without its CR LF", with_body("Transfer-Encoding: chunked\r\n", "2\r\nab0\r\n"), "ab", nullptr},
      {"16 hex digits", with_body("Transfer-Encoding: chunked\r\n", "ffffffffffffffff\r\nxyz"), "xyz", nullptr},
      {"16 hex digits with zeros", with_body("Transfer-Encoding: chunked\r\n", "0000000000000003\r\nxyz\r\n0\r\n"),
       "xyz", nullptr},
      {"no last size line", with_body("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n"), nullptr,
       "chunk size line missing"},
      {"ends after data", with_body("Transfer-Encoding: chunked\r\n", "5\r\nhello"), nullptr,
       "chunk size line missing"},
      {"empty chunked body", with_body("Transfer-Encoding: chunked\r\n", ""), nullptr, "chunk size line missing"},
      {"bad size", with_body("Transfer-Encoding: chunked\r\n", "zz\r\n"), nullptr, "bad chunk size zz"},
      {"size line kept untrimmed", with_body("Transfer-Encoding: chunked\r\n", " 5 ;x\r\nhello"), nullptr,
       "bad chunk size  5 ;x"},
      {"17 hex digits", with_body("Transfer-Encoding: chunked\r\n", "10000000000000000\r\nx"), nullptr,
       "bad chunk size 10000000000000000"},
      {"empty size", with_body("Transfer-Encoding: chunked\r\n", ";ext\r\nx"), nullptr, "bad chunk size ;ext"},
  };
  for (const Case& c : cases) {
    auto r = read(c.raw);
    if (c.body) {
      ASSERT_TRUE(r) << c.name << ": " << r.error();
      EXPECT_EQ(text_of(r->body), c.body) << c.name;
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
}

TEST(ResponseFraming, HeadersStayAfterDecoding) {
  const std::string page = "<p>compressed</p>";
  // The length of 999 exceeds the body and "x" is not chunked, so the gzip member is read to the
  // end. The headers are then kept as received, so Content-Length need not match the decoded body.
  auto r = read(with_body("Content-Encoding: gzip\r\nContent-Length: 999\r\nTransfer-Encoding: x\r\n",
                          zlib_compress(page, 31)));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(text_of(r->body), page);
  EXPECT_EQ(r->headers.size(), 3u);
  EXPECT_EQ(r->header("content-encoding"), "gzip");
}

class ContentCoding : public ::testing::Test {
 protected:
  // The lines repeat after 37 numbers, so the page compresses well and the decoded result is much
  // larger than the input.
  std::string page_ = [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "line " + std::to_string(i % 37) + " of a compressible page\n";
    return s;
  }();
};

TEST_F(ContentCoding, DecodesEveryCoding) {
  const fs::path brotli = fs::path(OMBRIX_TESTDATA_DIR) / "brotli";
  struct Case {
    const char* coding;
    std::string body;
    std::string expected;
  };
  // The coding name is trimmed and compared without case. "deflate" has to take both a zlib stream
  // and raw DEFLATE data, since both are sent under that name. An unknown coding, or a list such
  // as "gzip, br", leaves the body as it came, still compressed.
  const Case cases[] = {
      {"gzip", zlib_compress(page_, 31), page_},
      {"GZIP ", zlib_compress(page_, 31), page_},
      {"x-gzip", zlib_compress(page_, 31), page_},
      {"deflate", zlib_compress(page_, 15), page_},
      {"deflate", zlib_compress(page_, -15), page_},
      {"br", slurp(brotli / "alice29.txt.compressed"), slurp(brotli / "alice29.txt")},
      {"Br", slurp(brotli / "quickfox.compressed"), slurp(brotli / "quickfox")},
      {"identity", "raw bytes", "raw bytes"},
      {"compress", "raw bytes", "raw bytes"},
      {"gzip, br", zlib_compress(page_, 31), zlib_compress(page_, 31)},
  };
  for (const Case& c : cases) {
    auto r = read(with_body(std::string("Content-Encoding: ") + c.coding + "\r\n", c.body));
    ASSERT_TRUE(r) << c.coding << ": " << r.error();
    EXPECT_EQ(text_of(r->body), c.expected) << c.coding;
  }
}

TEST_F(ContentCoding, GzipHeaderFields) {
  // FEXTRA, FNAME, FCOMMENT and FHCRC all set, the member built by hand around
  // zlib's raw DEFLATE data.
  std::string member = {'\x1f', '\x8b', '\x08', '\x1e', 0, 0, 0, 0, 0, '\x03'};
  // The explicit lengths keep the NUL bytes, which a plain literal would end at. The extra field
  // starts with its size, 3, in two bytes with the low one first; name and comment each end with a
  // NUL, and "cc" fills the two bytes of the header checksum.
  member += std::string("\x03\x00xyz", 5) + std::string("name\0", 5) + std::string("comment\0", 8) + "cc";
  // "crc!size" fills the eight trailer bytes, where checksum and length go; decoding has to
  // succeed although they do not match the page.
  member += zlib_compress(page_, -15) + "crc!size";
  auto decoded = net::decode_content("gzip", bytes_of(member));
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_TRUE(*decoded);
  EXPECT_EQ(text_of(**decoded), page_);
}

TEST_F(ContentCoding, UndecodableBodiesFail) {
  std::string gz = zlib_compress(page_, 31);
  std::string broken_gz = gz;
  // The gzip header that zlib writes is ten bytes long, so index 10 is the first byte of the
  // DEFLATE data.
  broken_gz[10] = static_cast<char>(0xff);  // block type 3 does not exist
  // Flag 0x08 announces a name, but no NUL follows, so the search for its end must stop at the end
  // of the body.
  std::string unterminated_name = {'\x1f', '\x8b', '\x08', '\x08', 0, 0, 0, 0, 0, 3};
  unterminated_name += std::string(20, 'n');
  // Flag 0x04 announces an extra field, here of 0x0010 = 16 bytes. It takes up everything that
  // follows and leaves no room for data or the trailer.
  std::string header_past_data = {'\x1f', '\x8b', '\x08', '\x04', 0, 0, 0, 0, 0, 3, '\x10', 0};
  header_past_data += std::string(16, 'x');
  std::string bad_zlib = zlib_compress(page_, 15);
  // Half a stream decodes without a bad byte but never reaches its end, which must count as a
  // failure and not as a shorter page.
  bad_zlib.resize(bad_zlib.size() / 2);
  struct Case {
    const char* coding;
    std::string body;
    std::string error_prefix;
  };
  // Only the start of each message is compared, with the coding named as the header gave it. The
  // 17-byte input is one short of the smallest frame, a ten-byte header plus an eight-byte
  // trailer.
  const Case cases[] = {
      {"gzip", "not gzip at all, but long enough", "content decoding gzip: bad gzip header"},
      {"gzip", gz.substr(0, 17), "content decoding gzip: bad gzip header"},
      {"x-gzip", unterminated_name, "content decoding x-gzip: bad gzip header"},
      {"gzip", header_past_data, "content decoding gzip: bad gzip header"},
      {"gzip", broken_gz, "content decoding gzip: "},
      {"deflate", bad_zlib, "content decoding deflate: "},
      {"deflate", "\xff\xff\xff", "content decoding deflate: "},
      {"br", slurp(fs::path(OMBRIX_TESTDATA_DIR) / "brotli" / "alice29.txt.compressed").substr(0, 200),
       "content decoding br: brotli"},
  };
  for (const Case& c : cases) {
    auto r = read(with_body("Content-Encoding: " + std::string(c.coding) + "\r\n", c.body));
    ASSERT_FALSE(r) << c.coding << " decoded " << r->body.size() << " bytes";
    EXPECT_EQ(r.error().substr(0, c.error_prefix.size()), c.error_prefix) << r.error();
  }
}

TEST_F(ContentCoding, EmptyBodiesAreNotDecoded) {
  // An empty body is not a valid gzip member, so it has to be let through before a decoder sees
  // it. In the 204 the length of 0 cuts off "junk" first, which leaves that body empty too.
  for (const char* raw : {"HTTP/1.1 304 Not Modified\r\nContent-Encoding: gzip\r\n\r\n",
                          "HTTP/1.1 204 No Content\r\nContent-Encoding: br\r\nContent-Length: 0\r\n\r\njunk"}) {
    auto r = read(raw);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->body.empty());
  }
}

TEST(FetchRecords, HeaderTextAndCookies) {
  net::FetchResponse r;
  r.headers = {{"content-type", "text/html"}, {"Set-Cookie", "a=1"}, {"Content-Type", "text/plain"},
               {"SET-COOKIE", "b=2"},         {"set-cookie", "c=3"}, {"Content-Typ", "x"}};
  r.body = {0x61, 0xff, 0x62};
  // The first match wins and case is ignored, but the whole name must agree: "Content-Typ" finds
  // its own entry, and "Content-Types" finds none.
  EXPECT_EQ(r.header("Content-Type"), "text/html");
  EXPECT_EQ(r.header("content-typ"), "x");
  EXPECT_FALSE(r.header("Content-Types"));
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(r.text(), "a\xEF\xBF\xBD" "b");
  // Cookies are collected from each matching header in order and not joined, since header() alone
  // would return just the first.
  EXPECT_EQ(net::set_cookie_values(r), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
}

}  // namespace response_reader_test
