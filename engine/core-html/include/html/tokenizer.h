#pragma once
// The HTML tokenizer (HTML §13.2.5): turns a whole text into tokens, in one run
// or a batch at a time.
// Tree construction never talks back to it, so it chooses the raw-text states
// after start tags and follows SVG/MathML nesting itself (`tracking`).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/input_window.h"

namespace html {

// The standard's tokenizer states in its order; the ambiguous ampersand state is
// left out (a name that matches no reference is handed back to the return state).
enum class TokenizerState : uint8_t {
  Data, Rcdata, Rawtext, ScriptData, Plaintext, TagOpen, EndTagOpen, TagName,
  RcdataLessThanSign, RcdataEndTagOpen, RcdataEndTagName,
  RawtextLessThanSign, RawtextEndTagOpen, RawtextEndTagName,
  ScriptDataLessThanSign, ScriptDataEndTagOpen, ScriptDataEndTagName,
  ScriptDataEscapeStart, ScriptDataEscapeStartDash, ScriptDataEscaped, ScriptDataEscapedDash,
  ScriptDataEscapedDashDash, ScriptDataEscapedLessThanSign, ScriptDataEscapedEndTagOpen,
  ScriptDataEscapedEndTagName, ScriptDataDoubleEscapeStart, ScriptDataDoubleEscaped,
  ScriptDataDoubleEscapedDash, ScriptDataDoubleEscapedDashDash, ScriptDataDoubleEscapedLessThanSign,
  ScriptDataDoubleEscapeEnd,
  BeforeAttributeName, AttributeName, AfterAttributeName, BeforeAttributeValue,
  AttributeValueDoubleQuoted, AttributeValueSingleQuoted, AttributeValueUnquoted,
  AfterAttributeValueQuoted, SelfClosingStartTag,
  BogusComment, MarkupDeclarationOpen, CommentStart, CommentStartDash, Comment,
  CommentLessThanSign, CommentLessThanSignBang, CommentLessThanSignBangDash,
  CommentLessThanSignBangDashDash, CommentEndDash, CommentEnd, CommentEndBang,
  Doctype, BeforeDoctypeName, DoctypeName, AfterDoctypeName, AfterDoctypePublicKeyword,
  BeforeDoctypePublicIdentifier, DoctypePublicIdentifierDoubleQuoted,
  DoctypePublicIdentifierSingleQuoted, AfterDoctypePublicIdentifier,
  BetweenDoctypePublicAndSystemIdentifiers, AfterDoctypeSystemKeyword,
  BeforeDoctypeSystemIdentifier, DoctypeSystemIdentifierDoubleQuoted,
  DoctypeSystemIdentifierSingleQuoted, AfterDoctypeSystemIdentifier, BogusDoctype,
  CdataSection, CdataSectionBracket, CdataSectionEnd,
  CharacterReference, NamedCharacterReference, NumericCharacterReference,
  HexadecimalCharacterReferenceStart, DecimalCharacterReferenceStart,
  HexadecimalCharacterReference, DecimalCharacterReference, NumericCharacterReferenceEnd,
};
static_assert(static_cast<int>(TokenizerState::NumericCharacterReferenceEnd) == 78);

struct TokenAttribute {
  std::string name;
  std::string value;
  bool operator==(const TokenAttribute&) const = default;
};

struct DoctypeToken {
  std::optional<std::string> name, public_id, system_id;
  bool force_quirks = false;
};
struct StartTagToken {
  std::string name;
  std::vector<TokenAttribute> attributes;  // source order, names unique
  bool self_closing = false;
};
struct EndTagToken {
  std::string name;
};
struct CommentToken {
  std::string data;
};
struct CharactersToken {
  std::string text;  // one maximal run of character data, never empty
};
struct EofToken {};

// DOCTYPE tokens are rare and large, so they live behind a pointer and every
// token stays the size of a start tag.
using HtmlToken = std::variant<std::unique_ptr<DoctypeToken>, StartTagToken, EndTagToken, CommentToken,
                               CharactersToken, EofToken>;

// The state of the name used by the public tokenizer tests and tools: "Data
// state", "PLAINTEXT state", "RCDATA state", "RAWTEXT state", "Script data
// state", "CDATA section state".
std::optional<TokenizerState> initial_state_named(std::string_view name);

class HtmlTokenizer {
 public:
  // Normalises newlines (CR LF and lone CR become LF) and decodes the UTF-8
  // text (ill-formed sequences become U+FFFD).
  HtmlTokenizer(std::string_view text, TokenizerState initial_state,
                std::optional<std::string> last_start_tag, bool tracking, bool scripting);

  // The tokenizer for markup parsed in the context of an element (HTML §13.4):
  // raw-text context elements choose the initial state; a foreign context
  // starts inside SVG/MathML (at an HTML integration point for desc,
  // foreignObject and annotation-xml).
  static HtmlTokenizer for_fragment(std::string_view text, std::string_view context_tag, bool foreign,
                                    bool scripting);

  // Runs to the end of the input; the last token is always EofToken.
  std::vector<HtmlToken> run() &&;
  // Tokenizes on until at least `min_tokens` tokens are ready or the input
  // ends, and hands them over in `out` (replacing its contents), so a parse
  // holds only a small window of tokens. False once everything, the EofToken
  // included, has been handed over.
  bool next_batch(std::vector<HtmlToken>& out, size_t min_tokens);

  // Open svg/math elements and integration points as the tracking sees them.
  size_t foreign_depth() const;
  size_t integration_depth() const;

 private:
  enum class FrameKind : uint8_t { Svg, Math, HtmlIntegration, MathText };
  struct ForeignFrame {
    FrameKind kind;
    std::string name;
  };

  void step_until(size_t token_count);
  void step(char32_t c);
  void step_char_ref(char32_t c);
  void emit(HtmlToken token);
  void emit_pending_text();
  void emit_current_tag();
  void emit_comment();
  void emit_doctype();
  void emit_eof();
  void start_tag(bool is_end);
  void start_attribute();
  void check_duplicate_attribute();
  void flush_char_ref();
  bool raw_end_tag_name(char32_t c, TokenizerState return_state);
  bool appropriate_end_tag() const;
  void markup_declaration_open();
  bool next_matches(std::string_view keyword, bool ignore_case) const;
  void new_doctype();
  void named_char_ref_state();
  bool in_attribute_value() const;

  // Foreign-content tracking (what the tree builder would decide; HTML §13.2.6).
  bool in_foreign_content() const;
  bool raw_text_allowed(std::string_view start_tag) const;
  void track_start_tag(const StartTagToken& tag);
  void track_end_tag(std::string_view name);
  void switch_to_raw_text(std::string_view name);

  InputWindow input_;
  std::vector<HtmlToken> tokens_;
  std::string tag_name_;
  std::vector<TokenAttribute> tag_attributes_;
  std::string attr_name_, attr_value_;
  std::string comment_;
  std::string pending_text_;
  std::string temp_buffer_;
  std::optional<std::string> doctype_name_, doctype_public_id_, doctype_system_id_;
  std::optional<std::string> last_start_tag_;
  size_t position_ = 0;
  std::vector<ForeignFrame> foreign_frames_;
  uint32_t char_ref_code_ = 0;
  bool tracking_ = false;
  bool scripting_ = false;
  bool is_end_tag_ = false;
  bool self_closing_ = false;
  bool attr_duplicate_ = false;
  bool attr_pending_ = false;
  bool force_quirks_ = false;
  bool done_ = false;
  TokenizerState state_ = TokenizerState::Data;
  TokenizerState return_state_ = TokenizerState::Data;
};

}  // namespace html
