// Tokenizer behaviour the public suite does not reach: raw-text switching and
// foreign-content tracking, character references, input normalisation.
#include <gtest/gtest.h>

#include <string>

#include "html/char_refs.h"
#include "html/tokenizer.h"

namespace {

// Compact text of a token run: <tag a="v">, </tag>, <!--c-->, "text", <!DOCTYPE n>.
std::string describe(std::string_view input, bool tracking = true, bool scripting = true) {
  // Starts in the data state with no previous start tag. Tracking and scripting are parameters
  // because both change how the content of some elements is read.
  auto tokens = html::HtmlTokenizer(input, html::TokenizerState::Data, std::nullopt, tracking, scripting).run();
  std::string out;
  for (const auto& token : tokens) {
    if (auto* s = std::get_if<html::StartTagToken>(&token)) {
      out += "<" + s->name;
      for (auto& a : s->attributes) out += " " + a.name + "=\"" + a.value + "\"";
      out += s->self_closing ? "/>" : ">";
    } else if (auto* e = std::get_if<html::EndTagToken>(&token)) {
      out += "</" + e->name + ">";
    } else if (auto* c = std::get_if<html::CommentToken>(&token)) {
      out += "<!--" + c->data + "-->";
    } else if (auto* t = std::get_if<html::CharactersToken>(&token)) {
      // Text is not escaped, but each character token gets its own quotes, so a run split into two
      // tokens would show as "a""b" and fail a comparison with "ab".
      out += "\"" + t->text + "\"";
    } else if (auto* p = std::get_if<std::unique_ptr<html::DoctypeToken>>(&token)) {
      // This token is held through a unique_ptr, so the variant is asked for the pointer type and
      // not for the token itself.
      const html::DoctypeToken* d = p->get();
      // A missing name prints as ?, which keeps it apart from an empty one.
      out += "<!DOCTYPE " + d->name.value_or("?") + (d->force_quirks ? " quirks>" : ">");
    } else {
      out += "EOF";
    }
  }
  return out;
}

// Both fields are C strings and end at the first NUL, so input containing that character needs a
// std::string and is tested separately below.
struct Case {
  const char* input;
  const char* expected;
};

TEST(Tokenizer, TracksRawTextAndForeignContent) {
  // Each row pairs an input with its described tokens. The short rows fix edge cases: "a<b" loses
  // the unfinished tag at the end of input, while "a<" keeps its "<" as text; in "<A HREF=x
  // Href=y>" names are lowered and the first of the duplicate attributes wins. The rows with svg
  // or math check that title, style and script switch to raw text only where they count as HTML
  // elements.
  const Case cases[] = {
      {"", "EOF"},
      {"<!DOCTYPE html><p class=a>Hi &amp; bye</p>", "<!DOCTYPE html><p class=\"a\">\"Hi & bye\"</p>EOF"},
      {"a<!--c-->b", "\"a\"<!--c-->\"b\"EOF"},
      {"a<b", "\"a\"EOF"},
      {"a<", "\"a<\"EOF"},
      {"<A HREF=x Href=y>", "<a href=\"x\">EOF"},
      {"</p class=\"x\"/>", "</p>EOF"},
      {"<title>a</b></title>", "<title>\"a</b>\"</title>EOF"},
      {"<script/>x</script>", "<script/>\"x\"</script>EOF"},
      // A self-closing flag does not stop raw text on an HTML element.
      {"<script src=x /><i>a</script>", "<script src=\"x\"/>\"<i>a\"</script>EOF"},
      {"<textarea x=y /><b>", "<textarea x=\"y\"/>\"<b>\"EOF"},
      {"<svg><script/><b>", "<svg><script/><b>EOF"},
      {"<noscript><p></noscript>", "<noscript>\"<p>\"</noscript>EOF"},
      {"<svg><![CDATA[a<b]]></svg>", "<svg>\"a<b\"</svg>EOF"},
      {"<![CDATA[x]]>", "<!--[CDATA[x]]-->EOF"},
      {"<svg><foreignObject><style>a<b</style>", "<svg><foreignobject><style>\"a<b\"</style>EOF"},
      {"<svg><style>a<b></style>", "<svg><style>\"a\"<b></style>EOF"},
      {"<math></math><textarea><b>", "<math></math><textarea>\"<b>\"EOF"},
      // Foreign content ends where the tree builder leaves it.
      {"<svg><p><script>a<b</script>", "<svg><p><script>\"a<b\"</script>EOF"},
      {"<svg><font color=red><title>a<b", "<svg><font color=\"red\"><title>\"a<b\"EOF"},
      {"<svg><font><title><b>", "<svg><font><title><b>EOF"},
      {"<math><svg></math><style>a<b", "<math><svg></math><style>\"a<b\"EOF"},
      {"<svg><p><![CDATA[x]]>", "<svg><p><!--[CDATA[x]]-->EOF"},
      {"<svg><foreignObject><math><p><![CDATA[x]]>", "<svg><foreignobject><math><p><!--[CDATA[x]]-->EOF"},
      {"<svg><desc><p><style>a<b", "<svg><desc><p><style>\"a<b\"EOF"},
      {"<svg><g/><![CDATA[x]]>", "<svg><g/>\"x\"EOF"},
      // MathML text integration points take HTML start tags; CDATA stays a section there.
      {"<math><mi><style>a<b</style><![CDATA[c]]>", "<math><mi><style>\"a<b\"</style>\"c\"EOF"},
      {"<math><annotation-xml encoding=\"TEXT/HTML\"><style>a<b",
       "<math><annotation-xml encoding=\"TEXT/HTML\"><style>\"a<b\"EOF"},
      {"<math><annotation-xml><style><b>", "<math><annotation-xml><style><b>EOF"},
      // Character references in text and attributes.
      {"&notin; &notit; &copy=2 &xyz; & &#x41; &#65 &#; &#x;", "\"∉ ¬it; ©=2 &xyz; & A A &#; &#x;\"EOF"},
      {"<a href=\"?x=1&copy=2\" title=\"&copy\" alt=\"&copy;=\">",
       "<a href=\"?x=1&copy=2\" title=\"©\" alt=\"©=\">EOF"},
      {"&#0;&#xD800;&#x110000;&#99999999999;&#x80;&#x81;&#xFFFF;",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD€\xC2\x81\xEF\xBF\xBF\"EOF"},
      {"&NotEqualTilde;&AMP;&amp", "\"\xE2\x89\x82\xCC\xB8&&\"EOF"},
      {"<style>&amp;</style><xmp>&lt;</xmp>", "<style>\"&amp;\"</style><xmp>\"&lt;\"</xmp>EOF"},
      // Newlines, NUL and ill-formed UTF-8.
      {"a\r\nb\rc\n", "\"a\nb\nc\n\"EOF"},
      {"<!-->x<!--a--!>", "<!---->\"x\"<!--a-->EOF"},
      {"<!DOCTYPE><!DOCTYP", "<!DOCTYPE ? quirks><!--DOCTYP-->EOF"},
      {"\xFF<p \xC3>", "\"\xEF\xBF\xBD\"<p \xEF\xBF\xBD=\"\">EOF"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.input), c.expected) << c.input;
  // With scripting off, the content of noscript is tokenized as markup, so the p becomes a tag;
  // the table above has it as text.
  EXPECT_EQ(describe("<noscript><p>", true, false), "<noscript><p>EOF");
  // Without tracking, title does not switch the state, so the b after it is a tag.
  EXPECT_EQ(describe("<title>a<b>", false), "<title>\"a\"<b>EOF");
}

TEST(Tokenizer, KeepsNulInDataAndReplacesItElsewhere) {
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal; a plain C string would be cut at the first NUL.
  // The NUL survives in ordinary data but becomes U+FFFD inside title.
  EXPECT_EQ(describe("a\0b<title>\0</title>"s), "\"a\0b\"<title>\"\xEF\xBF\xBD\"</title>EOF"s);
}

TEST(Tokenizer, FragmentStatesFollowTheContext) {
  // Returns the text of the first token, or a marker when that token is not text. Reading front()
  // needs at least one token, which the end-of-file token provides.
  auto first_text = [](std::string_view ctx, bool foreign, std::string_view text) {
    auto tokens = html::HtmlTokenizer::for_fragment(text, ctx, foreign, true).run();
    auto* t = std::get_if<html::CharactersToken>(&tokens.front());
    return t ? t->text : std::string("not text");
  };
  // In a title context references are decoded, and the closing tag stays text because no start tag
  // has been seen that it could match. In the script context below, the reference stays as written
  // too.
  EXPECT_EQ(first_text("title", false, "<b>&amp;</title>"), "<b>&</title>");
  EXPECT_EQ(first_text("script", false, "<b>&amp;"), "<b>&amp;");
  // A foreign context lets a CDATA section be read as text.
  EXPECT_EQ(first_text("svg", true, "<![CDATA[<b>]]>"), "<b>");
  EXPECT_EQ(first_text("foreignObject", true, "<style><b>"), "not text");
  auto raw = html::HtmlTokenizer::for_fragment("<style><b>", "foreignObject", true, true).run();
  // The three tokens are the style start tag, its raw text and the end of file. That the b is text
  // shows that style counts as an HTML element inside foreignObject.
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(std::get<html::CharactersToken>(raw[1]).text, "<b>");
}

// Repeats openings that are mostly left unfinished, where rescanning from each one would make the
// work grow with the square of the input. No time is measured: the assertion covers only that the
// run reaches its end-of-file token, so a slowdown shows as a very long test.
TEST(Tokenizer, HostileInputStaysLinear) {
  for (std::string_view unit : {"<", "&", "<a ", "<!--", "&#x", "<svg>", "</", "<a b=\"&amp"}) {
    std::string input;
    for (int i = 0; i < 100000; ++i) input += unit;
    auto tokens = html::HtmlTokenizer(input, html::TokenizerState::Data, std::nullopt, true, true).run();
    EXPECT_TRUE(std::holds_alternative<html::EofToken>(tokens.back())) << unit;
  }
}

// The input is decoded a window of 65,536 characters at a time: whatever
// straddles a window's edge must tokenize as it does anywhere else.
TEST(Tokenizer, WindowEdgesDoNotChangeTokens) {
  const std::string_view snippets[] = {
      "&CounterClockwiseContourIntegral;x", "<a href='a&ampb&notit;' title=\"&#x1F600;\">", "&notin; &not",
      "<!-- a -- comment -->", "caf\xC3\xA9\r\n\xE2\x82\xAC\r", "<!DOCTYPE html>", "<svg><![CDATA[x]]></svg>",
      "<script>if (a<b) x();</script>", "<TITLE>a&amp;b</TITLE>", "\xF0\x9F\x98\x80<p>",
  };
  for (std::string_view snippet : snippets) {
    // The snippet's own result is the reference; the padded input must give the same tokens after
    // the pad and the br.
    std::string alone = describe(snippet);
    for (size_t back = 0; back < 40; ++back) {
      // The br takes 4 characters, so the snippet starts at 65536 - back: at 0 it begins exactly
      // on the edge, and at 39 the edge falls 39 characters into it. The pad is ASCII, which makes
      // bytes and characters equal. The br also keeps the pad from merging with a snippet that
      // starts with text.
      std::string pad(65536 - 4 - back, 'x');
      std::string input = pad + "<br>" + std::string(snippet);
      EXPECT_EQ(describe(input), "\"" + pad + "\"<br>" + alone) << snippet << " at " << back;
    }
  }
  // Runs far longer than a window, with characters of every UTF-8 length.
  std::string text, decoded;
  // One unit is 6 characters before newlines are normalised and 5 after, as CR LF becomes a single
  // LF. 60,000 units make 360,000 characters, more than five windows.
  for (int i = 0; i < 60000; ++i) {
    text += "a\xC3\xA9\r\n\xE2\x82\xAC\xF0\x9F\x98\x80";
    decoded += "a\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80";
  }
  // The same run is used as an attribute value, a comment and text, and each must come out whole,
  // in a single token.
  EXPECT_EQ(describe("<p title='" + text + "'><!--" + text + "-->" + text),
            "<p title=\"" + decoded + "\"><!--" + decoded + "-->\"" + decoded + "\"EOF");
}

TEST(CharRefs, TableIsCompleteAndSorted) {
  EXPECT_EQ(html::NAMED_CHAR_REFS[0].key(), "AElig");
  EXPECT_EQ(html::NAMED_CHAR_REFS[0].replacement(), "\xC3\x86");
  // Strict ordering also rules out duplicate keys. The loop starts at 1 because each key is
  // compared with the one before it.
  for (size_t i = 1; i < html::kNamedCharRefCount; ++i)
    ASSERT_LT(html::NAMED_CHAR_REFS[i - 1].key(), html::NAMED_CHAR_REFS[i].key());
  EXPECT_EQ(html::named_char_ref("amp;"), "&");
  EXPECT_EQ(html::named_char_ref("CounterClockwiseContourIntegral;"), "\xE2\x88\xB3");
  // The exact lookup rejects trailing characters, while the longest-match lookup below accepts
  // them: "notit;" matches "not", a length of 3.
  EXPECT_FALSE(html::named_char_ref("amp;x"));
  auto m = html::longest_named_char_ref("notit;");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->length, 3u);
  // 0x9F is remapped to U+0178 as in windows-1252, but 0x9D has no character there and comes back
  // unchanged, as does 13, a carriage return.
  EXPECT_EQ(html::numeric_char_ref(0x9D), 0x9Du);
  EXPECT_EQ(html::numeric_char_ref(0x9F), 0x178u);
  EXPECT_EQ(html::numeric_char_ref(13), 13u);
}

}  // namespace
