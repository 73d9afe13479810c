// The document charset: labels, the Content-Type parameter, the <meta>
// prescan and the decoders.
#include "shot/document_charset.h"

#include <gtest/gtest.h>

namespace document_charset_test {

using shot::DocumentCharset;

// Makes a view, not a copy, so the text must outlive the span. The size comes from the
// string_view, which keeps NUL bytes inside UTF-16 input.
std::span<const uint8_t> charset_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(DocumentCharset, LabelsAndContentTypes) {
  // Labels are matched without regard to case or surrounding blanks. Latin-1 and ASCII labels all
  // give windows-1252, as in the web's encoding rules, and an unknown label gives no value instead
  // of a default.
  EXPECT_EQ(shot::charset_for_label(" Latin1 "), DocumentCharset::kWindows1252);
  EXPECT_EQ(shot::charset_for_label("ISO-8859-1"), DocumentCharset::kWindows1252);
  EXPECT_EQ(shot::charset_for_label("us-ascii"), DocumentCharset::kWindows1252);
  EXPECT_EQ(shot::charset_for_label("utf8"), DocumentCharset::kUtf8);
  EXPECT_EQ(shot::charset_for_label("UTF-16"), DocumentCharset::kUtf16Le);
  EXPECT_EQ(shot::charset_for_label("utf-16be"), DocumentCharset::kUtf16Be);
  EXPECT_EQ(shot::charset_for_label("shift_jis"), std::nullopt);
  // The value comes back without its quotes but in its own case; turning it into a charset is left
  // to charset_for_label. The parameter name matches in any case, with blanks around the equals
  // sign.
  EXPECT_EQ(shot::content_type_charset("text/html; charset=\"ISO-8859-1\""), "ISO-8859-1");
  EXPECT_EQ(shot::content_type_charset("text/html;foo=bar; Charset = utf-8 "), "utf-8");
  EXPECT_EQ(shot::content_type_charset("text/html"), std::nullopt);
}

TEST(DocumentCharset, DecidesInOrderBomHeaderMetaDefault) {
  struct Case {
    const char* name;
    // A std::string, because the UTF-16 cases hold NUL bytes and are built with an explicit
    // length.
    std::string body;
    std::optional<std::string_view> content_type;
    DocumentCharset charset;
    std::string text;
  };
  // A byte order mark decides first and is dropped from the text. In the utf-16le case, E9 00
  // gives é, and the pair D83D DE00 gives U+1F600, four bytes in UTF-8. A single byte left at the
  // end becomes U+FFFD. Under windows-1252, 0x80 is the euro sign and the unmapped 0x81 becomes
  // U+0081. Unknown labels in both header and meta fall through to UTF-8.
  const Case cases[] = {
      {"default utf-8", "caf\xC3\xA9 \xFF", std::nullopt, DocumentCharset::kUtf8, "caf\xC3\xA9 \xEF\xBF\xBD"},
      {"header", "caf\xE9", "text/html; charset=windows-1252", DocumentCharset::kWindows1252, "caf\xC3\xA9"},
      {"c1 row and an unmapped byte", "\x80\x9F\x81", "text/html;charset=iso-8859-1", DocumentCharset::kWindows1252,
       "\xE2\x82\xAC\xC5\xB8\xC2\x81"},
      {"utf-8 bom over the header", "\xEF\xBB\xBF\xC3\xA9", "text/html; charset=windows-1252",
       DocumentCharset::kUtf8, "\xC3\xA9"},
      {"utf-16le bom", std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE", 8), std::nullopt, DocumentCharset::kUtf16Le,
       "\xC3\xA9\xF0\x9F\x98\x80"},
      {"utf-16be bom, odd tail", std::string("\xFE\xFF\x00\xE9\x00", 5), std::nullopt, DocumentCharset::kUtf16Be,
       "\xC3\xA9\xEF\xBF\xBD"},
      {"meta charset", "<!doctype html><meta charset=latin1><p>\xE9", std::nullopt, DocumentCharset::kWindows1252,
       "<!doctype html><meta charset=latin1><p>\xC3\xA9"},
      {"header over meta", "<meta charset=latin1>\xC3\xA9", "text/html; charset=utf-8", DocumentCharset::kUtf8,
       "<meta charset=latin1>\xC3\xA9"},
      {"http-equiv", "<META HTTP-EQUIV='content-type' CONTENT='text/html; charset=windows-1252'>",
       std::nullopt, DocumentCharset::kWindows1252, "<META HTTP-EQUIV='content-type' CONTENT='text/html; charset=windows-1252'>"},
      {"content without http-equiv", "<meta content='text/html; charset=windows-1252'>", std::nullopt,
       DocumentCharset::kUtf8, "<meta content='text/html; charset=windows-1252'>"},
      {"meta inside a comment", "<!-- <meta charset=latin1> -->", std::nullopt, DocumentCharset::kUtf8,
       "<!-- <meta charset=latin1> -->"},
      {"meta utf-16 reads as utf-8", "<meta charset=utf-16>", std::nullopt, DocumentCharset::kUtf8,
       "<meta charset=utf-16>"},
      {"meta in an attribute value", "<div title='<meta charset=latin1>'>", std::nullopt, DocumentCharset::kUtf8,
       "<div title='<meta charset=latin1>'>"},
      {"unknown label", "<meta charset=koi8-r>", "text/html; charset=bogus", DocumentCharset::kUtf8,
       "<meta charset=koi8-r>"},
  };
  for (const Case& c : cases) {
    const shot::DecodedDocument decoded = shot::decode_document(charset_bytes(c.body), c.content_type);
    EXPECT_EQ(decoded.charset, c.charset) << c.name;
    EXPECT_EQ(decoded.text, c.text) << c.name;
  }
}

TEST(DocumentCharset, MetaOnlyInTheFirst1024Bytes) {
  // The tag starts at byte 1020, so just its first four bytes lie within the limit and it is not
  // found.
  const std::string late = std::string(1020, ' ') + "<meta charset=latin1>";
  EXPECT_EQ(shot::meta_charset(charset_bytes(late)), std::nullopt);
  // The tag is 21 bytes long and ends at byte 1021, just inside the 1024.
  const std::string early = std::string(1000, ' ') + "<meta charset=latin1>";
  EXPECT_EQ(shot::meta_charset(charset_bytes(early)), DocumentCharset::kWindows1252);
}

}  // namespace document_charset_test
