// The tokenizer's state machine, HTML §13.2.5.1–69.
#include "html/tokenizer.h"

#include <iterator>
#include <utility>

#include "input_stream.h"
#include "text_append.h"

namespace html {

namespace {

using S = TokenizerState;

// CR is missing because the input decoder has already turned it into LF.
constexpr bool is_space(char32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }
constexpr bool is_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends the characters from `position` up to the first that `stop` accepts
// (or the end of the decoded window) and moves `position` past them. A run cut
// at the window's end goes on in the next step: every caller reaches here for
// any character its stop set does not take.
template <bool kLower = false, class Stop>
void consume_run(const InputWindow& input, size_t& position, std::string& out, Stop stop) {
  // These pointers go straight into the window's buffer, so they hold only until the window
  // slides. step_until slides it between steps, not during one.
  const char32_t* begin = input.at(position);
  const char32_t* end = input.at(input.window_end());
  const char32_t* p = begin;
  while (p < end && !stop(*p)) ++p;
  append_range<kLower>(out, begin, p);
  position += static_cast<size_t>(p - begin);
}

// The farthest any state reads ahead of the current character: the longest
// named character reference and the character after it, with room to spare.
constexpr size_t kLookahead = 64;

}  // namespace

// Names are compared exactly, case included; anything else gives nullopt, so the caller must
// handle an unknown state.
std::optional<TokenizerState> initial_state_named(std::string_view name) {
  if (name == "Data state") return S::Data;
  if (name == "PLAINTEXT state") return S::Plaintext;
  if (name == "RCDATA state") return S::Rcdata;
  if (name == "RAWTEXT state") return S::Rawtext;
  if (name == "Script data state") return S::ScriptData;
  if (name == "CDATA section state") return S::CdataSection;
  return std::nullopt;
}

// last_start_tag lets a tokenizer that begins inside raw text recognise its end tag: with Rcdata
// and "title", "</title>" closes. With nullopt no end tag is appropriate until a start tag has
// been emitted, and it stays text.
HtmlTokenizer::HtmlTokenizer(std::string_view text, TokenizerState initial_state,
                             std::optional<std::string> last_start_tag, bool tracking, bool scripting)
    : input_(text),
      last_start_tag_(std::move(last_start_tag)),
      tracking_(tracking),
      scripting_(scripting),
      state_(initial_state) {}

// Can overshoot token_count, since one step may emit several tokens: for "hi<b>" the ">" emits
// both the text and the start tag.
void HtmlTokenizer::step_until(size_t token_count) {
  while (!done_ && tokens_.size() < token_count) {
    // Must come before any read in the step. The states index the input from position_ onward, and
    // this call keeps the characters they may look at in the window.
    input_.ensure(position_, kLookahead);
    // kEof is not a character in the input, so no state may advance past it. States either finish
    // with emit_eof or pass it on to another state that does.
    char32_t c = position_ < input_.size() ? input_[position_] : kEof;
    // Relies on the enum's order: the character reference states must be declared from
    // CharacterReference onward, and all the others before it.
    if (state_ >= S::CharacterReference)
      step_char_ref(c);
    else
      step(c);
  }
}

std::vector<HtmlToken> HtmlTokenizer::run() && {
  // About one token per dozen characters in real pages.
  tokens_.reserve(input_.size() / 12 + 4);
  // A count that is out of reach, so the loop ends when emit_eof sets done_.
  step_until(SIZE_MAX);
  return std::move(tokens_);
}

// Clearing `out` and swapping hands its storage back to the tokenizer for the next batch. A batch
// can hold more than min_tokens, and the last one fewer. After the EOF token has been delivered,
// the next call returns false; so does a call with min_tokens of 0.
bool HtmlTokenizer::next_batch(std::vector<HtmlToken>& out, size_t min_tokens) {
  out.clear();
  step_until(min_tokens);
  std::swap(out, tokens_);
  return !out.empty();
}

// Text from several states collects in pending_text_ and leaves as one token: "a&amp;b" is a
// single "a&b". The clear is needed because a moved-from string has unspecified contents.
void HtmlTokenizer::emit_pending_text() {
  if (!pending_text_.empty()) tokens_.emplace_back(CharactersToken{std::move(pending_text_)});
  pending_text_.clear();
}

// Flushing the text first keeps tokens in document order.
void HtmlTokenizer::emit(HtmlToken token) {
  emit_pending_text();
  tokens_.push_back(std::move(token));
}

// Text still pending goes out before the EOF token, but a tag still being built is dropped.
void HtmlTokenizer::emit_eof() {
  emit(EofToken{});
  done_ = true;
}

void HtmlTokenizer::emit_comment() { emit(CommentToken{std::exchange(comment_, {})}); }

// An unset optional means the part is missing, which differs from an empty one: PUBLIC "" gives an
// empty public identifier, a plain "<!DOCTYPE html>" gives none.
void HtmlTokenizer::new_doctype() {
  doctype_name_.reset();
  doctype_public_id_.reset();
  doctype_system_id_.reset();
  force_quirks_ = false;
}

void HtmlTokenizer::emit_doctype() {
  emit(std::make_unique<DoctypeToken>(DoctypeToken{std::exchange(doctype_name_, std::nullopt),
                                                   std::exchange(doctype_public_id_, std::nullopt),
                                                   std::exchange(doctype_system_id_, std::nullopt), force_quirks_}));
  force_quirks_ = false;
}

// Called with the first letter still unread. It has to clear everything because an abandoned tag
// leaves its parts behind: "</ti" in raw text that turns out to be plain text leaves "ti" in
// tag_name_.
void HtmlTokenizer::start_tag(bool is_end) {
  tag_name_.clear();
  tag_attributes_.clear();
  attr_name_.clear();
  attr_value_.clear();
  self_closing_ = false;
  attr_duplicate_ = false;
  attr_pending_ = false;
  is_end_tag_ = is_end;
}

// An attribute stays in attr_name_ and attr_value_ until the next one starts or the tag ends, and
// is stored at that point. A duplicate is dropped there, so the first value wins: "<a x=1 X=2>"
// keeps x=1.
void HtmlTokenizer::start_attribute() {
  if (attr_pending_ && !attr_duplicate_)
    tag_attributes_.push_back(TokenAttribute{std::move(attr_name_), std::move(attr_value_)});
  attr_name_.clear();
  attr_value_.clear();
  attr_duplicate_ = false;
  attr_pending_ = true;
}

// Runs once the name is complete and before its value is read. The value of a duplicate must still
// be parsed to find where it ends, so only a flag is set here.
void HtmlTokenizer::check_duplicate_attribute() {
  for (const TokenAttribute& a : tag_attributes_)
    if (a.name == attr_name_) {
      attr_duplicate_ = true;
      return;
    }
}

// Callers set state_ to Data before calling, because track_start_tag may replace it with a
// raw-text state; setting Data afterwards would undo that switch.
void HtmlTokenizer::emit_current_tag() {
  if (attr_pending_ && !attr_duplicate_)
    tag_attributes_.push_back(TokenAttribute{std::move(attr_name_), std::move(attr_value_)});
  attr_name_.clear();
  attr_value_.clear();
  attr_pending_ = false;
  attr_duplicate_ = false;
  std::string name = std::exchange(tag_name_, {});
  if (is_end_tag_) {
    // End tags carry neither attributes nor the self-closing flag into their token.
    tag_attributes_.clear();
    if (tracking_) track_end_tag(name);
    emit(EndTagToken{std::move(name)});
  } else {
    // Copied before the name is moved into the token. raw_end_tag_name later compares end tags
    // with it.
    last_start_tag_ = name;
    // The attributes move into a vector of their own size; the buffer stays for the next tag.
    StartTagToken tag{std::move(name),
                      std::vector<TokenAttribute>(std::make_move_iterator(tag_attributes_.begin()),
                                                  std::make_move_iterator(tag_attributes_.end())),
                      self_closing_};
    tag_attributes_.clear();
    // Has to come before emit, which moves the tag away.
    if (tracking_) track_start_tag(tag);
    emit(std::move(tag));
  }
  self_closing_ = false;
}

bool HtmlTokenizer::appropriate_end_tag() const { return last_start_tag_ && *last_start_tag_ == tag_name_; }

// HTML §13.2.5.11, .14, .17 and .24: the end tag name states of raw text.
// Returns true when the character was consumed.
bool HtmlTokenizer::raw_end_tag_name(char32_t c, TokenizerState return_state) {
  // Only a space, "/" or ">" right after the matching name ends the raw text. After "<title>",
  // "</titlex>" collects "titlex", matches nothing and becomes text.
  if (is_space(c) && appropriate_end_tag()) {
    state_ = S::BeforeAttributeName;
    return true;
  }
  if (c == '/' && appropriate_end_tag()) {
    state_ = S::SelfClosingStartTag;
    return true;
  }
  // The ">" is not consumed here; the caller advances when this returns true.
  if (c == '>' && appropriate_end_tag()) {
    state_ = S::Data;
    emit_current_tag();
    return true;
  }
  if (is_alpha(c)) {
    // tag_name_ is lowercased for the comparison, while temp_buffer_ keeps the original letters,
    // so that a rejected "</B" goes back into the text unchanged.
    tag_name_.push_back(static_cast<char>(to_ascii_lower(c)));
    temp_buffer_.push_back(static_cast<char>(c));
    return true;
  }
  // Not the awaited end tag: everything held back since the "<" becomes text, and the current
  // character is read again in return_state.
  pending_text_ += "</";
  pending_text_ += temp_buffer_;
  temp_buffer_.clear();
  state_ = return_state;
  return false;
}

// Looks ahead without consuming. With ignore_case only the input is lowercased, so the keyword
// must be given in lower case. position_ must not be past the end, or the unsigned subtraction
// would wrap.
bool HtmlTokenizer::next_matches(std::string_view keyword, bool ignore_case) const {
  if (input_.size() - position_ < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    char32_t c = input_[position_ + i];
    if (ignore_case) c = to_ascii_lower(c);
    // The cast keeps a keyword byte from being sign-extended before it is compared with a
    // char32_t.
    if (c != static_cast<unsigned char>(keyword[i])) return false;
  }
  return true;
}

// HTML §13.2.5.42.
void HtmlTokenizer::markup_declaration_open() {
  if (next_matches("--", false)) {
    position_ += 2;
    comment_.clear();
    state_ = S::CommentStart;
  } else if (next_matches("doctype", true)) {
    position_ += 7;
    state_ = S::Doctype;
  } else if (next_matches("[CDATA[", false)) {
    position_ += 7;
    // CDATA exists just in SVG and MathML content. Elsewhere "<![CDATA[x]]>" becomes a comment
    // with the text "[CDATA[x]]", which is why the consumed prefix is put back.
    if (in_foreign_content()) {
      state_ = S::CdataSection;
    } else {
      comment_ = "[CDATA[";
      state_ = S::BogusComment;
    }
  } else {
    // Nothing is consumed here, so "<!x>" gives the comment "x".
    comment_.clear();
    state_ = S::BogusComment;
  }
}

void HtmlTokenizer::step(char32_t c) {
  // Every branch either consumes (++position_) or switches state and reconsumes.
  switch (state_) {
    case S::Data:
      if (c == '&') {
        // Set before the switch, since the reference states use it both to choose the buffer and
        // to come back.
        return_state_ = S::Data;
        state_ = S::CharacterReference;
        ++position_;
      } else if (c == '<') {
        state_ = S::TagOpen;
        ++position_;
      } else if (c == kEof) {
        emit_eof();
      } else {
        // A NUL is passed through as text here, unlike in the RCDATA and raw-text states, which
        // replace it with U+FFFD.
        consume_run(input_, position_, pending_text_, [](char32_t x) { return x == '<' || x == '&'; });
      }
      return;
    case S::Rcdata:
      if (c == '&') {
        return_state_ = S::Rcdata;
        state_ = S::CharacterReference;
        ++position_;
      } else if (c == '<') {
        state_ = S::RcdataLessThanSign;
        ++position_;
      } else if (c == 0) {
        append_char(pending_text_, 0xFFFD);
        ++position_;
      } else if (c == kEof) {
        emit_eof();
      } else {
        consume_run(input_, position_, pending_text_, [](char32_t x) { return x == '<' || x == '&' || x == 0; });
      }
      return;
    case S::Rawtext:
    case S::ScriptData:
    case S::Plaintext:
      // Plaintext has no way out: "<" is ordinary text there and the state lasts until the end of
      // input.
      if (c == '<' && state_ != S::Plaintext) {
        state_ = state_ == S::Rawtext ? S::RawtextLessThanSign : S::ScriptDataLessThanSign;
        ++position_;
      } else if (c == 0) {
        append_char(pending_text_, 0xFFFD);
        ++position_;
      } else if (c == kEof) {
        emit_eof();
      } else {
        bool plain = state_ == S::Plaintext;
        consume_run(input_, position_, pending_text_, [plain](char32_t x) { return (x == '<' && !plain) || x == 0; });
      }
      return;
    case S::TagOpen:
      if (c == '!') {
        state_ = S::MarkupDeclarationOpen;
        ++position_;
      } else if (c == '/') {
        state_ = S::EndTagOpen;
        ++position_;
      } else if (is_alpha(c)) {
        // The letter is left unread, so that TagName lowercases it together with the rest of the
        // name.
        start_tag(false);
        state_ = S::TagName;
      } else if (c == '?') {
        // The "?" is left unread and becomes part of the comment: "<?xml?>" gives "?xml?".
        comment_.clear();
        state_ = S::BogusComment;
      } else if (c == kEof) {
        pending_text_.push_back('<');
        emit_eof();
      } else {
        // The "<" was plain text, as in "a < b"; the current character is read again as data.
        pending_text_.push_back('<');
        state_ = S::Data;
      }
      return;
    case S::EndTagOpen:
      if (is_alpha(c)) {
        start_tag(true);
        state_ = S::TagName;
      } else if (c == '>') {
        // "</>" produces no token at all.
        state_ = S::Data;
        ++position_;
      } else if (c == kEof) {
        pending_text_ += "</";
        emit_eof();
      } else {
        comment_.clear();
        state_ = S::BogusComment;
      }
      return;
    case S::TagName:
      if (is_space(c)) {
        state_ = S::BeforeAttributeName;
        ++position_;
      } else if (c == '/') {
        state_ = S::SelfClosingStartTag;
        ++position_;
      } else if (c == '>') {
        // Data goes in before the tag is emitted, because a start tag such as "<style>" then
        // overrides it with its raw-text state. The other branches that emit a tag keep this
        // order.
        state_ = S::Data;
        ++position_;
        emit_current_tag();
      } else if (c == 0) {
        append_char(tag_name_, 0xFFFD);
        ++position_;
      } else if (c == kEof) {
        // The unfinished tag is dropped: "a<div cl" gives the text "a" and the EOF token.
        emit_eof();
      } else {
        consume_run<true>(input_, position_, tag_name_,
                          [](char32_t x) { return is_space(x) || x == '/' || x == '>' || x == 0; });
      }
      return;
    case S::RcdataLessThanSign:
    case S::RawtextLessThanSign:
      if (c == '/') {
        // Emptied here because raw_end_tag_name collects the original letters in it.
        temp_buffer_.clear();
        state_ = state_ == S::RcdataLessThanSign ? S::RcdataEndTagOpen : S::RawtextEndTagOpen;
        ++position_;
      } else {
        pending_text_.push_back('<');
        state_ = state_ == S::RcdataLessThanSign ? S::Rcdata : S::Rawtext;
      }
      return;
    case S::RcdataEndTagOpen:
    case S::RawtextEndTagOpen:
    case S::ScriptDataEndTagOpen:
    case S::ScriptDataEscapedEndTagOpen: {
      const bool rc = state_ == S::RcdataEndTagOpen, raw = state_ == S::RawtextEndTagOpen,
                 script = state_ == S::ScriptDataEndTagOpen;
      if (is_alpha(c)) {
        start_tag(true);
        state_ = rc ? S::RcdataEndTagName
                    : raw ? S::RawtextEndTagName
                          : script ? S::ScriptDataEndTagName : S::ScriptDataEscapedEndTagName;
      } else {
        pending_text_ += "</";
        state_ = rc ? S::Rcdata : raw ? S::Rawtext : script ? S::ScriptData : S::ScriptDataEscaped;
      }
      return;
    }
    case S::RcdataEndTagName:
      // False means the character was not consumed and the return state has to read it again.
      if (raw_end_tag_name(c, S::Rcdata)) ++position_;
      return;
    case S::RawtextEndTagName:
      if (raw_end_tag_name(c, S::Rawtext)) ++position_;
      return;
    case S::ScriptDataEndTagName:
      if (raw_end_tag_name(c, S::ScriptData)) ++position_;
      return;
    case S::ScriptDataEscapedEndTagName:
      if (raw_end_tag_name(c, S::ScriptDataEscaped)) ++position_;
      return;
    case S::ScriptDataLessThanSign:
      if (c == '/') {
        temp_buffer_.clear();
        state_ = S::ScriptDataEndTagOpen;
        ++position_;
      } else if (c == '!') {
        state_ = S::ScriptDataEscapeStart;
        // The characters of a script's "<!--" are all text; the escape states record only how a
        // later "</script>" is to be read.
        pending_text_ += "<!";
        ++position_;
      } else {
        pending_text_.push_back('<');
        state_ = S::ScriptData;
      }
      return;
    case S::ScriptDataEscapeStart:
    case S::ScriptDataEscapeStartDash:
      if (c == '-') {
        // The second dash leads straight to the dash-dash state, so the ">" in "<!-->" ends the
        // escaped part at once.
        state_ = state_ == S::ScriptDataEscapeStart ? S::ScriptDataEscapeStartDash : S::ScriptDataEscapedDashDash;
        pending_text_.push_back('-');
        ++position_;
      } else {
        state_ = S::ScriptData;
      }
      return;
    case S::ScriptDataEscaped:
    case S::ScriptDataEscapedDash:
    case S::ScriptDataEscapedDashDash:
      if (c == '-') {
        state_ = state_ == S::ScriptDataEscaped ? S::ScriptDataEscapedDash : S::ScriptDataEscapedDashDash;
        pending_text_.push_back('-');
      } else if (c == '<') {
        // The "<" is held back, because it may begin an end tag that closes the script.
        state_ = S::ScriptDataEscapedLessThanSign;
      } else if (c == '>' && state_ == S::ScriptDataEscapedDashDash) {
        state_ = S::ScriptData;
        pending_text_.push_back('>');
      } else if (c == kEof) {
        emit_eof();
        return;
      } else {
        state_ = S::ScriptDataEscaped;
        append_char(pending_text_, c == 0 ? 0xFFFD : c);
      }
      ++position_;
      return;
    case S::ScriptDataEscapedLessThanSign:
      if (c == '/') {
        temp_buffer_.clear();
        state_ = S::ScriptDataEscapedEndTagOpen;
        ++position_;
      } else if (is_alpha(c)) {
        // temp_buffer_ now gathers the name after "<", to find out whether it is "script".
        temp_buffer_.clear();
        pending_text_.push_back('<');
        state_ = S::ScriptDataDoubleEscapeStart;
      } else {
        pending_text_.push_back('<');
        state_ = S::ScriptDataEscaped;
      }
      return;
    case S::ScriptDataDoubleEscapeStart:
    case S::ScriptDataDoubleEscapeEnd: {
      const bool start = state_ == S::ScriptDataDoubleEscapeStart;
      if (is_space(c) || c == '/' || c == '>') {
        bool script = temp_buffer_ == "script";
        // At the start, "<script" enters the double-escaped state and other names stay escaped. At
        // the end it is reversed: "</script" returns to escaped and other names stay
        // double-escaped. Comparing the two flags covers all four cases.
        state_ = (script == start) ? S::ScriptDataDoubleEscaped : S::ScriptDataEscaped;
        pending_text_.push_back(static_cast<char>(c));
        ++position_;
      } else if (is_alpha(c)) {
        // Lowercased for the comparison with "script", while the text keeps the letters as
        // written.
        temp_buffer_.push_back(static_cast<char>(to_ascii_lower(c)));
        pending_text_.push_back(static_cast<char>(c));
        ++position_;
      } else {
        state_ = start ? S::ScriptDataEscaped : S::ScriptDataDoubleEscaped;
      }
      return;
    }
    case S::ScriptDataDoubleEscaped:
    case S::ScriptDataDoubleEscapedDash:
    case S::ScriptDataDoubleEscapedDashDash:
      if (c == '-') {
        state_ = state_ == S::ScriptDataDoubleEscaped ? S::ScriptDataDoubleEscapedDash
                                                      : S::ScriptDataDoubleEscapedDashDash;
        pending_text_.push_back('-');
      } else if (c == '<') {
        state_ = S::ScriptDataDoubleEscapedLessThanSign;
        // Added to the text at once, unlike in the escaped state: a "</script>" here only leaves
        // the double escape and emits no tag. The less-than state therefore adds no "<" of its
        // own.
        pending_text_.push_back('<');
      } else if (c == '>' && state_ == S::ScriptDataDoubleEscapedDashDash) {
        state_ = S::ScriptData;
        pending_text_.push_back('>');
      } else if (c == kEof) {
        emit_eof();
        return;
      } else {
        state_ = S::ScriptDataDoubleEscaped;
        append_char(pending_text_, c == 0 ? 0xFFFD : c);
      }
      ++position_;
      return;
    case S::ScriptDataDoubleEscapedLessThanSign:
      if (c == '/') {
        temp_buffer_.clear();
        state_ = S::ScriptDataDoubleEscapeEnd;
        pending_text_.push_back('/');
        ++position_;
      } else {
        state_ = S::ScriptDataDoubleEscaped;
      }
      return;
    case S::BeforeAttributeName:
      if (is_space(c)) {
        ++position_;
      } else if (c == '/' || c == '>' || c == kEof) {
        // Left unread, so that "/", ">" and the end of input are handled in AfterAttributeName.
        state_ = S::AfterAttributeName;
      } else if (c == '=') {
        start_attribute();
        // A leading "=" belongs to the name: "<a =x>" has one attribute named "=x" with an empty
        // value.
        attr_name_ = "=";
        state_ = S::AttributeName;
        ++position_;
      } else {
        start_attribute();
        state_ = S::AttributeName;
      }
      return;
    case S::AttributeName:
      if (is_space(c) || c == '/' || c == '>' || c == kEof) {
        // The name ends here whatever comes next, so this and the "=" branch are where duplicates
        // are detected.
        check_duplicate_attribute();
        state_ = S::AfterAttributeName;
      } else if (c == '=') {
        check_duplicate_attribute();
        state_ = S::BeforeAttributeValue;
        ++position_;
      } else if (c == 0) {
        append_char(attr_name_, 0xFFFD);
        ++position_;
      } else {
        consume_run<true>(input_, position_, attr_name_, [](char32_t x) {
          return is_space(x) || x == '/' || x == '>' || x == '=' || x == 0;
        });
      }
      return;
    case S::AfterAttributeName:
      if (is_space(c)) {
        ++position_;
      } else if (c == '/') {
        state_ = S::SelfClosingStartTag;
        ++position_;
      } else if (c == '=') {
        // Reached after spaces, so "x = 1" still gives x the value "1".
        state_ = S::BeforeAttributeValue;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_current_tag();
      } else if (c == kEof) {
        emit_eof();
      } else {
        // The previous attribute had no value and is stored with an empty one, as "disabled" is in
        // "<input disabled checked>".
        start_attribute();
        state_ = S::AttributeName;
      }
      return;
    case S::BeforeAttributeValue:
      if (is_space(c)) {
        ++position_;
      } else if (c == '"') {
        state_ = S::AttributeValueDoubleQuoted;
        ++position_;
      } else if (c == '\'') {
        state_ = S::AttributeValueSingleQuoted;
        ++position_;
      } else if (c == '>') {
        // "<a x=>" ends the tag and leaves x with an empty value.
        state_ = S::Data;
        ++position_;
        emit_current_tag();
      } else {
        // The end of input also goes this way; the unquoted state then emits the EOF token.
        state_ = S::AttributeValueUnquoted;
      }
      return;
    case S::AttributeValueDoubleQuoted:
    case S::AttributeValueSingleQuoted: {
      const char32_t quote = state_ == S::AttributeValueDoubleQuoted ? '"' : '\'';
      if (c == quote) {
        state_ = S::AfterAttributeValueQuoted;
        ++position_;
      } else if (c == '&') {
        // Remembers which quote is open, so that the value goes on with the same closing quote
        // after the reference.
        return_state_ = state_;
        state_ = S::CharacterReference;
        ++position_;
      } else if (c == 0) {
        append_char(attr_value_, 0xFFFD);
        ++position_;
      } else if (c == kEof) {
        emit_eof();
      } else {
        // Spaces and ">" are part of a quoted value; only the matching quote ends it.
        consume_run(input_, position_, attr_value_, [quote](char32_t x) { return x == quote || x == '&' || x == 0; });
      }
      return;
    }
    case S::AttributeValueUnquoted:
      if (is_space(c)) {
        state_ = S::BeforeAttributeName;
        ++position_;
      } else if (c == '&') {
        return_state_ = S::AttributeValueUnquoted;
        state_ = S::CharacterReference;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_current_tag();
      } else if (c == kEof) {
        emit_eof();
      } else if (c == 0) {
        append_char(attr_value_, 0xFFFD);
        ++position_;
      } else {
        // "/" does not stop the run: "<a href=x/>" has the value "x/" and is not self-closing.
        consume_run(input_, position_, attr_value_,
                    [](char32_t x) { return is_space(x) || x == '&' || x == '>' || x == 0; });
      }
      return;
    case S::AfterAttributeValueQuoted:
      if (is_space(c)) {
        state_ = S::BeforeAttributeName;
        ++position_;
      } else if (c == '/') {
        state_ = S::SelfClosingStartTag;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_current_tag();
      } else if (c == kEof) {
        emit_eof();
      } else {
        // A missing space is tolerated: in <a x="1"y="2"> the "y" is read again as the start of a
        // new attribute.
        state_ = S::BeforeAttributeName;
      }
      return;
    case S::SelfClosingStartTag:
      if (c == '>') {
        // Must be set before emit_current_tag, which copies it into the token and then resets it.
        self_closing_ = true;
        state_ = S::Data;
        ++position_;
        emit_current_tag();  // a raw-text element still switches the state
      } else if (c == kEof) {
        emit_eof();
      } else {
        // A "/" not followed by ">" is ignored, so "<a /x>" simply has the attribute x.
        state_ = S::BeforeAttributeName;
      }
      return;
    case S::BogusComment:
      if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_comment();
      } else if (c == kEof) {
        // The comment is kept even when it is unfinished, and goes out before the EOF token.
        emit_comment();
        emit_eof();
      } else if (c == 0) {
        append_char(comment_, 0xFFFD);
        ++position_;
      } else {
        consume_run(input_, position_, comment_, [](char32_t x) { return x == '>' || x == 0; });
      }
      return;
    case S::MarkupDeclarationOpen:
      markup_declaration_open();
      return;
    case S::CommentStart:
      if (c == '-') {
        state_ = S::CommentStartDash;
        ++position_;
      } else if (c == '>') {
        // "<!-->" is a complete, empty comment, and so is "<!--->" in the next state.
        state_ = S::Data;
        ++position_;
        emit_comment();
      } else {
        state_ = S::Comment;
      }
      return;
    case S::CommentStartDash:
      if (c == '-') {
        state_ = S::CommentEnd;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_comment();
      } else if (c == kEof) {
        emit_comment();
        emit_eof();
      } else {
        comment_.push_back('-');
        state_ = S::Comment;
      }
      return;
    case S::Comment:
      if (c == '<') {
        comment_.push_back('<');
        state_ = S::CommentLessThanSign;
        ++position_;
      } else if (c == '-') {
        // Dashes are held back until it is clear whether they close the comment; the states that
        // follow put them back if they do not.
        state_ = S::CommentEndDash;
        ++position_;
      } else if (c == 0) {
        append_char(comment_, 0xFFFD);
        ++position_;
      } else if (c == kEof) {
        emit_comment();
        emit_eof();
      } else {
        consume_run(input_, position_, comment_, [](char32_t x) { return x == '<' || x == '-' || x == 0; });
      }
      return;
    case S::CommentLessThanSign:
      if (c == '!') {
        // "<" and "!" are already in the comment at this point, but dashes after them are not.
        // "<!--a<!-->" therefore gives the comment "a<!".
        comment_.push_back('!');
        state_ = S::CommentLessThanSignBang;
        ++position_;
      } else if (c == '<') {
        comment_.push_back('<');
        ++position_;
      } else {
        state_ = S::Comment;
      }
      return;
    case S::CommentLessThanSignBang:
      if (c == '-') {
        state_ = S::CommentLessThanSignBangDash;
        ++position_;
      } else {
        state_ = S::Comment;
      }
      return;
    case S::CommentLessThanSignBangDash:
      if (c == '-') {
        state_ = S::CommentLessThanSignBangDashDash;
        ++position_;
      } else {
        // One dash has been read and not stored, which is just what CommentEndDash expects, so it
        // can restore the dash or complete the end.
        state_ = S::CommentEndDash;
      }
      return;
    case S::CommentLessThanSignBangDashDash:
      state_ = S::CommentEnd;
      return;
    case S::CommentEndDash:
      if (c == '-') {
        state_ = S::CommentEnd;
        ++position_;
      } else if (c == kEof) {
        emit_comment();
        emit_eof();
      } else {
        comment_.push_back('-');
        state_ = S::Comment;
      }
      return;
    case S::CommentEnd:
      if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_comment();
      } else if (c == '!') {
        state_ = S::CommentEndBang;
        ++position_;
      } else if (c == '-') {
        // With three or more dashes the last two are the ones held back: "<!--a--->" gives "a-".
        comment_.push_back('-');
        ++position_;
      } else if (c == kEof) {
        emit_comment();
        emit_eof();
      } else {
        comment_ += "--";
        state_ = S::Comment;
      }
      return;
    case S::CommentEndBang:
      if (c == '-') {
        // The earlier "--!" turned out to be content, while this new dash may begin the real end
        // and is held back in turn.
        comment_ += "--!";
        state_ = S::CommentEndDash;
        ++position_;
      } else if (c == '>') {
        // "--!>" closes the comment like "-->", and the "!" is not stored.
        state_ = S::Data;
        ++position_;
        emit_comment();
      } else if (c == kEof) {
        emit_comment();
        emit_eof();
      } else {
        comment_ += "--!";
        state_ = S::Comment;
      }
      return;
    case S::Doctype:
      if (is_space(c)) {
        state_ = S::BeforeDoctypeName;
        ++position_;
      } else if (c == kEof) {
        new_doctype();
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        // No space is required: "<!DOCTYPEhtml>" still gets the name "html".
        state_ = S::BeforeDoctypeName;
      }
      return;
    case S::BeforeDoctypeName:
      if (is_space(c)) {
        ++position_;
      } else if (c == '>') {
        new_doctype();
        force_quirks_ = true;
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        new_doctype();
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        new_doctype();
        // The name must be set before DoctypeName runs, which dereferences the optional to append
        // to it.
        doctype_name_.emplace();
        append_char(*doctype_name_, c == 0 ? 0xFFFD : to_ascii_lower(c));
        state_ = S::DoctypeName;
        ++position_;
      }
      return;
    case S::DoctypeName:
      if (is_space(c)) {
        state_ = S::AfterDoctypeName;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        append_char(*doctype_name_, c == 0 ? 0xFFFD : to_ascii_lower(c));
        ++position_;
      }
      return;
    case S::AfterDoctypeName:
      if (is_space(c)) {
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        // Tested from the current character, before anything is consumed, so all six letters are
        // skipped together on a match.
        emit_eof();
      } else if (next_matches("public", true)) {
        position_ += 6;
        state_ = S::AfterDoctypePublicKeyword;
      } else if (next_matches("system", true)) {
        position_ += 6;
        state_ = S::AfterDoctypeSystemKeyword;
      } else {
        force_quirks_ = true;
        state_ = S::BogusDoctype;
      }
      return;
    case S::AfterDoctypePublicKeyword:
    case S::BeforeDoctypePublicIdentifier:
    case S::AfterDoctypeSystemKeyword:
    case S::BeforeDoctypeSystemIdentifier: {
      const bool is_public = state_ == S::AfterDoctypePublicKeyword || state_ == S::BeforeDoctypePublicIdentifier;
      const bool after_keyword = state_ == S::AfterDoctypePublicKeyword || state_ == S::AfterDoctypeSystemKeyword;
      // One piece of code serves both identifiers; the reference picks the one being read.
      std::optional<std::string>& id = is_public ? doctype_public_id_ : doctype_system_id_;
      if (is_space(c)) {
        if (after_keyword)
          state_ = is_public ? S::BeforeDoctypePublicIdentifier : S::BeforeDoctypeSystemIdentifier;
        ++position_;
      } else if (c == '"' || c == '\'') {
        // Makes the identifier present even if nothing stands between the quotes, and lets the
        // quoted states dereference it.
        id.emplace();
        if (is_public)
          state_ = c == '"' ? S::DoctypePublicIdentifierDoubleQuoted : S::DoctypePublicIdentifierSingleQuoted;
        else
          state_ = c == '"' ? S::DoctypeSystemIdentifierDoubleQuoted : S::DoctypeSystemIdentifierSingleQuoted;
        ++position_;
      } else if (c == '>') {
        // A keyword without an identifier, as in "<!DOCTYPE html PUBLIC>", forces quirks mode.
        force_quirks_ = true;
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        force_quirks_ = true;
        state_ = S::BogusDoctype;
      }
      return;
    }
    case S::DoctypePublicIdentifierDoubleQuoted:
    case S::DoctypePublicIdentifierSingleQuoted:
    case S::DoctypeSystemIdentifierDoubleQuoted:
    case S::DoctypeSystemIdentifierSingleQuoted: {
      const bool is_public = state_ == S::DoctypePublicIdentifierDoubleQuoted ||
                             state_ == S::DoctypePublicIdentifierSingleQuoted;
      const char32_t quote = (state_ == S::DoctypePublicIdentifierDoubleQuoted ||
                              state_ == S::DoctypeSystemIdentifierDoubleQuoted)
                                 ? '"'
                                 : '\'';
      std::string& id = is_public ? *doctype_public_id_ : *doctype_system_id_;
      if (c == quote) {
        state_ = is_public ? S::AfterDoctypePublicIdentifier : S::AfterDoctypeSystemIdentifier;
        ++position_;
      } else if (c == '>') {
        // ">" ends the doctype even inside the quotes; the part of the identifier read so far is
        // kept.
        force_quirks_ = true;
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        append_char(id, c == 0 ? 0xFFFD : c);
        ++position_;
      }
      return;
    }
    case S::AfterDoctypePublicIdentifier:
    case S::BetweenDoctypePublicAndSystemIdentifiers:
      if (is_space(c)) {
        state_ = S::BetweenDoctypePublicAndSystemIdentifiers;
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == '"' || c == '\'') {
        // The system identifier may follow the public one directly, with or without a space.
        doctype_system_id_.emplace();
        state_ = c == '"' ? S::DoctypeSystemIdentifierDoubleQuoted : S::DoctypeSystemIdentifierSingleQuoted;
        ++position_;
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        force_quirks_ = true;
        state_ = S::BogusDoctype;
      }
      return;
    case S::AfterDoctypeSystemIdentifier:
      if (is_space(c)) {
        ++position_;
      } else if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        force_quirks_ = true;
        emit_doctype();
        emit_eof();
      } else {
        // Unlike the other ways into BogusDoctype, this one leaves force_quirks_ alone: extra
        // characters after a complete system identifier do not force quirks mode.
        state_ = S::BogusDoctype;
      }
      return;
    case S::BogusDoctype:
      if (c == '>') {
        state_ = S::Data;
        ++position_;
        emit_doctype();
      } else if (c == kEof) {
        // The flag was settled by the state that led here, so it is not changed at the end of
        // input.
        emit_doctype();
        emit_eof();
      } else {
        ++position_;
      }
      return;
    case S::CdataSection:
      if (c == ']') {
        state_ = S::CdataSectionBracket;
        ++position_;
      } else if (c == kEof) {
        emit_eof();
      } else {
        // "<" and "&" are plain text here, and a NUL passes through unchanged. Only "]" needs a
        // closer look.
        consume_run(input_, position_, pending_text_, [](char32_t x) { return x == ']'; });
      }
      return;
    case S::CdataSectionBracket:
      if (c == ']') {
        state_ = S::CdataSectionEnd;
        ++position_;
      } else {
        // The held-back bracket was text. The end of input comes this way too, so a trailing "]"
        // is not lost.
        pending_text_.push_back(']');
        state_ = S::CdataSection;
      }
      return;
    case S::CdataSectionEnd:
      if (c == ']') {
        // Of three or more brackets the last two are held back: "]]]>" adds one "]" to the text
        // and ends the section.
        pending_text_.push_back(']');
        ++position_;
      } else if (c == '>') {
        // No token is emitted here, so the section's text joins the text around it.
        state_ = S::Data;
        ++position_;
      } else {
        pending_text_ += "]]";
        state_ = S::CdataSection;
      }
      return;
    default:
      step_char_ref(c);
      return;
  }
}

}  // namespace html
