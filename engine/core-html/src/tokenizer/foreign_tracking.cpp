// What the tokenizer knows of tree construction: the raw-text switches after
// start tags (HTML §13.2.6.4.4, .4.7) and whether the adjusted current node is
// an SVG/MathML element (HTML §13.2.6.5), kept as a stack of the open svg and
// math elements and the integration points inside them.
#include <algorithm>

#include "base/ascii.h"
#include "html/parser.h"
#include "html/tokenizer.h"
#include "tree/foreign_names.h"

namespace html {

namespace {

using S = TokenizerState;

bool is_breakout(const StartTagToken& tag) {
  return is_breakout_tag(tag.name) || (tag.name == "font" && has_font_breakout_attribute(tag.attributes));
}

}  // namespace

size_t HtmlTokenizer::foreign_depth() const {
  return std::count_if(foreign_frames_.begin(), foreign_frames_.end(),
                       [](const ForeignFrame& f) { return f.kind == FrameKind::Svg || f.kind == FrameKind::Math; });
}

size_t HtmlTokenizer::integration_depth() const { return foreign_frames_.size() - foreign_depth(); }

// The adjusted current node is an SVG/MathML element that is no HTML
// integration point (MathML text integration points are foreign too).
bool HtmlTokenizer::in_foreign_content() const {
  return !foreign_frames_.empty() && foreign_frames_.back().kind != FrameKind::HtmlIntegration;
}

// A start tag is handled by the HTML rules (and so may switch to raw text)
// outside foreign content, at an HTML integration point, and at a MathML text
// integration point unless it is mglyph or malignmark.
bool HtmlTokenizer::raw_text_allowed(std::string_view start_tag) const {
  if (foreign_frames_.empty()) return true;
  switch (foreign_frames_.back().kind) {
    case FrameKind::HtmlIntegration:
      return true;
    case FrameKind::MathText:
      return start_tag != "mglyph" && start_tag != "malignmark";
    default:
      return false;
  }
}

void HtmlTokenizer::switch_to_raw_text(std::string_view name) {
  if (name == "title" || name == "textarea")
    state_ = S::Rcdata;
  else if (name == "xmp" || name == "style" || name == "iframe" || name == "noembed" || name == "noframes" ||
           (name == "noscript" && scripting_))
    state_ = S::Rawtext;
  else if (name == "script")
    state_ = S::ScriptData;
  else if (name == "plaintext")
    state_ = S::Plaintext;
}

void HtmlTokenizer::track_start_tag(const StartTagToken& tag) {
  const std::string& name = tag.name;
  if (in_foreign_content() && !raw_text_allowed(name) && is_breakout(tag)) {
    // The tree builder pops the foreign elements up to the nearest integration
    // point or HTML element and handles the tag as HTML.
    while (!foreign_frames_.empty() && (foreign_frames_.back().kind == FrameKind::Svg ||
                                        foreign_frames_.back().kind == FrameKind::Math))
      foreign_frames_.pop_back();
  }
  const bool html_rules = raw_text_allowed(name);
  // HTML ignores the self-closing flag of a non-void HTML element (§13.2.5.40:
  // "<script/>" still opens script data); foreign elements close at once.
  if (html_rules) switch_to_raw_text(name);
  if (tag.self_closing) return;
  // The tree builder's stack stops growing at its cap by closing the current
  // node; the frames follow, which also bounds the end tag search below.
  auto push = [&](FrameKind kind) {
    if (foreign_frames_.size() >= kMaxOpenElements) foreign_frames_.pop_back();
    foreign_frames_.push_back({kind, name});
  };
  if (name == "svg") {
    push(FrameKind::Svg);
  } else if (name == "math") {
    push(FrameKind::Math);
  } else if (!html_rules && !foreign_frames_.empty()) {
    // A foreign element: SVG desc/title/foreignObject and MathML annotation-xml
    // with an HTML encoding are HTML integration points, MathML mi/mo/mn/ms/mtext
    // text integration points.
    FrameKind parent = foreign_frames_.back().kind;
    bool svg = parent == FrameKind::Svg;
    bool math = parent == FrameKind::Math || parent == FrameKind::MathText;
    if (svg && (name == "desc" || name == "title" || name == "foreignobject")) {
      push(FrameKind::HtmlIntegration);
    } else if (math && name == "annotation-xml") {
      bool html = std::any_of(tag.attributes.begin(), tag.attributes.end(), [](const TokenAttribute& a) {
        return a.name == "encoding" && is_html_encoding(a.value);
      });
      if (html) push(FrameKind::HtmlIntegration);
    } else if (math && (name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext")) {
      push(FrameKind::MathText);
    }
  }
}

void HtmlTokenizer::track_end_tag(std::string_view name) {
  // An end tag closes the innermost open element of its name with everything
  // opened after it (HTML §13.2.6.5, "any other end tag"). Frames only ever
  // carry these names.
  static constexpr std::string_view kFrameNames[] = {"svg",   "math",  "desc", "title", "foreignobject",
                                                     "annotation-xml", "mi", "mo", "mn", "ms", "mtext"};
  if (foreign_frames_.empty() ||
      std::find(std::begin(kFrameNames), std::end(kFrameNames), name) == std::end(kFrameNames))
    return;
  for (size_t i = foreign_frames_.size(); i-- > 0;) {
    if (foreign_frames_[i].name == name) {
      foreign_frames_.resize(i);
      return;
    }
  }
}

HtmlTokenizer HtmlTokenizer::for_fragment(std::string_view text, std::string_view context_tag, bool foreign,
                                          bool scripting) {
  S initial = S::Data;
  if (!foreign) {
    if (context_tag == "title" || context_tag == "textarea")
      initial = S::Rcdata;
    else if (context_tag == "style" || context_tag == "xmp" || context_tag == "iframe" ||
             context_tag == "noembed" || context_tag == "noframes" || (context_tag == "noscript" && scripting))
      initial = S::Rawtext;
    else if (context_tag == "script")
      initial = S::ScriptData;
    else if (context_tag == "plaintext")
      initial = S::Plaintext;
  }
  HtmlTokenizer tokenizer(text, initial, std::nullopt, true, scripting);
  if (foreign) {
    tokenizer.foreign_frames_.push_back({FrameKind::Svg, std::string()});
    // The context tag is passed as stored, so an SVG foreignObject arrives in mixed case.
    if (context_tag == "desc" || base::equals_ignore_ascii_case(context_tag, "foreignobject") ||
        context_tag == "annotation-xml")
      tokenizer.foreign_frames_.push_back({FrameKind::HtmlIntegration, std::string()});
    else if (context_tag == "mi" || context_tag == "mo" || context_tag == "mn" || context_tag == "ms" ||
             context_tag == "mtext")
      tokenizer.foreign_frames_.push_back({FrameKind::MathText, std::string()});
  }
  return tokenizer;
}

}  // namespace html
