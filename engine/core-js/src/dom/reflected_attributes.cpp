// The rows follow HTML's element definitions (each IDL attribute "must
// reflect" its content attribute, with the kind, keywords and defaults the
// standard names). Reads answer only when no earlier member answered, so
// the members with behaviour of their own keep it.
#include "dom/reflected_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ascii.h"
#include "builtins/argument_conversions.h"
#include "dom/element_queries.h"
#include "dom/mutation_bookkeeping.h"
#include "dom/node_limits.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "dom/text_walk.h"
#include "dom/tree_natives.h"
#include "url/setters.h"
#include "url/url.h"

namespace js {

namespace {

// Chooses how a member is read and written: read_reflected_attribute and write_reflected_attribute
// both switch on it, so a new kind needs a case in each. The kinds differ mainly on reading, where
// absent, unparsable and out-of-range text get their meaning. Writes mostly store text and leave
// checks of keywords and ranges to the next read.
enum class Reflect : uint8_t {
  Text,          // DOMString
  TextNullEmpty, // [LegacyNullToEmptyString] DOMString
  Url,           // USVString holding a URL
  Enum,          // limited to only known values
  NullableEnum,  // nullable, limited to only known values
  Boolean,
  Long,
  UnsignedLong,
  PositiveLong,  // unsigned long limited to only positive numbers with fallback
  StrictPositiveLong,  // the same without fallback: 0 throws
  LengthLimit,   // long limited to only non-negative numbers
  Clamped,       // unsigned long clamped to [least, most]
  FormAction,    // a URL, the document's URL when missing or empty
  Autofill,      // autocomplete of a control: its tokens, ASCII-lowercased
  OptionLabel,   // the attribute, else the option's collapsed text
  OptionText,    // the option's collapsed text; a write replaces its children
  ImageSize,     // img width/height: the attribute, else the natural size
  TrueFalse,     // a boolean written as "true" or "false" (spellcheck): false only for "false"
  InputImageSize,  // input width/height: the image's size, none shown here: 0
};

// One reflected member for a set of tags. The table fills rows by position, so the field order is
// part of its format: a row that needs a late field passes {} or 0 for those before it.
struct ReflectedRow {
  std::string_view tags;  // space-separated local names; "*" every HTML element
  // `idl` is compared exactly, case included. `attribute` must be in lower case, because
  // set_content_attribute hands it to an exact-match exchange.
  std::string_view idl, attribute;
  Reflect kind;
  std::string_view keywords = {};  // space-separated, canonical spelling
  // What an enumeration reads as when the attribute is absent, and when its text matches no
  // keyword. Left out, both read as empty text. A nullable enumeration ignores `missing` and reads
  // null.
  std::string_view missing = {}, invalid = {};
  // The answer when a numeric attribute is absent or unusable. A write uses it too: an unsigned
  // value above 2147483647 is replaced by it, and so is a 0 written to a PositiveLong.
  int64_t number_default = 0;
  // What the empty text means for an enumeration (none: invalid).
  std::optional<std::string_view> empty_means = std::nullopt;
  // Applied on reading alone; a write stores the number without clamping it.
  int64_t least = 0, most = 0;  // the range of a clamped number
};

// The pieces are joined into one literal, so the space that ends a piece matters: without it the
// last word of one line and the first of the next would fuse into a keyword that nothing matches.
constexpr std::string_view kReferrerPolicies =
    "no-referrer no-referrer-when-downgrade same-origin origin strict-origin origin-when-cross-origin "
    "strict-origin-when-cross-origin unsafe-url";
// Shared by the form's enctype and encoding, which reflect the same content attribute, and by
// formEnctype on input and button.
constexpr std::string_view kEnctypes = "application/x-www-form-urlencoded multipart/form-data text/plain";
constexpr std::string_view kInputTypes =
    "hidden text search tel url email password date month week time datetime-local number range color checkbox "
    "radio file submit image reset button";
constexpr std::string_view kLinkDestinations =
    "fetch audio audioworklet document embed font image manifest object paintworklet report script serviceworker "
    "sharedworker style track video webidentity worker xslt";

using R = Reflect;
// An IDL name may have many rows, such as width with a different kind for canvas, img, td and pre.
// The first row that names the tag wins and a "*" row is the fallback, so order matters only
// between rows that share both a name and a tag.
constexpr ReflectedRow kReflectedRows[] = {
    // HTMLElement (HTML §3.2.6, §6.6.3, §6.8).
    {"*", "lang", "lang", R::Text},
    {"*", "dir", "dir", R::Enum, "ltr rtl auto"},
    {"*", "accessKey", "accesskey", R::Text},
    {"*", "enterKeyHint", "enterkeyhint", R::Enum, "enter done go next previous search send"},
    {"*", "inputMode", "inputmode", R::Enum, "none text tel url email numeric decimal search"},
    {"*", "tabIndex", "tabindex", R::Long, {}, {}, {}, -1},
    {"*", "autocapitalize", "autocapitalize", R::Text},
    {"*", "spellcheck", "spellcheck", R::TrueFalse},
    // Links and embedded content.
    {"a area", "target", "target", R::Text},
    {"a area", "download", "download", R::Text},
    {"a area", "ping", "ping", R::Text},
    {"a area link", "rel", "rel", R::Text},
    {"a link", "hreflang", "hreflang", R::Text},
    {"a link", "type", "type", R::Text},
    {"a area link script img iframe", "referrerPolicy", "referrerpolicy", R::Enum, kReferrerPolicies, {}, {}, 0, ""},
    {"a area", "coords", "coords", R::Text},
    {"a area", "shape", "shape", R::Text},
    {"a link script", "charset", "charset", R::Text},
    {"a link", "rev", "rev", R::Text},
    {"a embed iframe img object map param slot fieldset output button input select textarea form meta", "name",
     "name", R::Text},
    {"a area link base", "href", "href", R::Url},
    {"area", "alt", "alt", R::Text},
    {"area", "noHref", "nohref", R::Boolean},
    {"link script img video audio", "crossOrigin", "crossorigin", R::NullableEnum, "anonymous use-credentials", {},
     "anonymous", 0, "anonymous"},
    {"link", "as", "as", R::Enum, kLinkDestinations},
    {"link style meta source", "media", "media", R::Text},
    {"link script", "integrity", "integrity", R::Text},
    {"link", "target", "target", R::Text},
    {"link", "imageSrcset", "imagesrcset", R::Text},
    {"link", "imageSizes", "imagesizes", R::Text},
    {"link", "disabled", "disabled", R::Boolean},
    {"link script img", "fetchPriority", "fetchpriority", R::Enum, "high low auto", "auto", "auto"},
    {"meta", "httpEquiv", "http-equiv", R::Text},
    {"meta", "content", "content", R::Text},
    {"meta", "scheme", "scheme", R::Text},
    {"base form", "target", "target", R::Text},
    {"style script embed object source", "type", "type", R::Text},
    {"script img iframe embed video audio source track input", "src", "src", R::Url},
    {"script", "noModule", "nomodule", R::Boolean},
    {"script", "event", "event", R::Text},
    {"script label", "htmlFor", "for", R::Text},
    {"img input", "alt", "alt", R::Text},
    {"input textarea", "placeholder", "placeholder", R::Text},
    {"img source", "srcset", "srcset", R::Text},
    {"img source", "sizes", "sizes", R::Text},
    {"img input object", "useMap", "usemap", R::Text},
    {"img", "isMap", "ismap", R::Boolean},
    {"img", "decoding", "decoding", R::Enum, "sync async auto", "auto", "auto"},
    {"img iframe", "loading", "loading", R::Enum, "lazy eager", "eager", "eager"},
    {"img", "lowsrc", "lowsrc", R::Url},
    {"img iframe embed object input legend caption div p h1 h2 h3 h4 h5 h6 hr table tbody thead tfoot tr td th col "
     "colgroup",
     "align", "align", R::Text},
    {"img object", "hspace", "hspace", R::UnsignedLong},
    {"img object", "vspace", "vspace", R::UnsignedLong},
    {"img iframe", "longDesc", "longdesc", R::Url},
    {"img object", "border", "border", R::TextNullEmpty},
    {"iframe", "srcdoc", "srcdoc", R::Text},
    {"iframe", "allow", "allow", R::Text},
    // HTML §4.10.5.1.18: an input's size is its image's; setting writes
    // the dimension attributes.
    {"input", "width", "width", R::InputImageSize},
    {"input", "height", "height", R::InputImageSize},
    // HTML §4.12.5: the canvas's size, 300 by 150 when absent or invalid.
    {"canvas", "width", "width", R::UnsignedLong, {}, {}, {}, 300},
    {"canvas", "height", "height", R::UnsignedLong, {}, {}, {}, 150},
    {"iframe embed object td th table col colgroup hr", "width", "width", R::Text},
    {"iframe embed object td th", "height", "height", R::Text},
    {"iframe", "allowFullscreen", "allowfullscreen", R::Boolean},
    {"iframe", "scrolling", "scrolling", R::Text},
    {"iframe", "frameBorder", "frameborder", R::Text},
    {"iframe", "marginHeight", "marginheight", R::TextNullEmpty},
    {"iframe", "marginWidth", "marginwidth", R::TextNullEmpty},
    {"object", "data", "data", R::Url},
    {"object", "archive", "archive", R::Text},
    {"object", "code", "code", R::Text},
    {"object", "declare", "declare", R::Boolean},
    {"object", "standby", "standby", R::Text},
    {"object", "codeBase", "codebase", R::Url},
    {"object", "codeType", "codetype", R::Text},
    {"video audio", "preload", "preload", R::Enum, "none metadata auto", "metadata", "auto", 0, "auto"},
    {"video audio", "autoplay", "autoplay", R::Boolean},
    {"video audio", "loop", "loop", R::Boolean},
    {"video audio", "controls", "controls", R::Boolean},
    {"video audio", "defaultMuted", "muted", R::Boolean},
    {"video", "poster", "poster", R::Url},
    {"video", "playsInline", "playsinline", R::Boolean},
    {"track", "kind", "kind", R::Enum, "subtitles captions descriptions chapters metadata", "subtitles", "metadata"},
    {"track", "srclang", "srclang", R::Text},
    {"track optgroup", "label", "label", R::Text},
    {"option", "label", "label", R::OptionLabel},
    {"option", "text", "", R::OptionText},
    // HTML §4.8.4.4: an image not being rendered answers its natural size; the
    // attribute stands for the rendered size the page will lay out.
    {"img", "width", "width", R::ImageSize},
    {"img", "height", "height", R::ImageSize},
    {"track", "default", "default", R::Boolean},
    // Forms.
    {"form", "acceptCharset", "accept-charset", R::Text},
    {"form", "autocomplete", "autocomplete", R::Enum, "on off", "on", "on"},
    {"input select textarea", "autocomplete", "autocomplete", R::Autofill},
    {"form", "enctype", "enctype", R::Enum, kEnctypes, "application/x-www-form-urlencoded",
     "application/x-www-form-urlencoded"},
    {"form", "encoding", "enctype", R::Enum, kEnctypes, "application/x-www-form-urlencoded",
     "application/x-www-form-urlencoded"},
    {"form", "method", "method", R::Enum, "get post dialog", "get", "get"},
    {"form", "rel", "rel", R::Text},
    {"input", "accept", "accept", R::Text},
    {"input", "defaultChecked", "checked", R::Boolean},
    {"input textarea", "dirName", "dirname", R::Text},
    {"input button", "formEnctype", "formenctype", R::Enum, kEnctypes, {}, "application/x-www-form-urlencoded"},
    {"input button", "formMethod", "formmethod", R::Enum, "get post dialog", {}, "get"},
    {"input button", "formNoValidate", "formnovalidate", R::Boolean},
    {"input button", "formTarget", "formtarget", R::Text},
    {"input", "max", "max", R::Text},
    {"input", "min", "min", R::Text},
    {"input", "pattern", "pattern", R::Text},
    {"input", "step", "step", R::Text},
    {"input textarea", "maxLength", "maxlength", R::LengthLimit, {}, {}, {}, -1},
    {"input textarea", "minLength", "minlength", R::LengthLimit, {}, {}, {}, -1},
    {"input", "size", "size", R::StrictPositiveLong, {}, {}, {}, 20},
    {"input", "type", "type", R::Enum, kInputTypes, "text", "text"},
    {"input", "defaultValue", "value", R::Text},
    {"button", "type", "type", R::Enum, "submit reset button", "submit", "submit"},
    {"select", "size", "size", R::UnsignedLong},
    {"textarea", "cols", "cols", R::PositiveLong, {}, {}, {}, 20},
    {"textarea", "rows", "rows", R::PositiveLong, {}, {}, {}, 2},
    {"textarea", "wrap", "wrap", R::Text},
    {"option optgroup fieldset", "disabled", "disabled", R::Boolean},
    {"option", "defaultSelected", "selected", R::Boolean},
    // Lists, tables, edits and the rest.
    {"ol", "reversed", "reversed", R::Boolean},
    {"ol", "start", "start", R::Long, {}, {}, {}, 1},
    {"ol ul li param", "type", "type", R::Text},
    {"ul ol dl menu dir", "compact", "compact", R::Boolean},
    {"td th", "headers", "headers", R::Text},
    {"td th", "abbr", "abbr", R::Text},
    {"td th", "axis", "axis", R::Text},
    {"td th tbody thead tfoot tr col colgroup", "ch", "char", R::Text},
    {"td th tbody thead tfoot tr col colgroup", "chOff", "charoff", R::Text},
    {"td th tbody thead tfoot tr col colgroup", "vAlign", "valign", R::Text},
    {"td th", "noWrap", "nowrap", R::Boolean},
    {"td th tr table body", "bgColor", "bgcolor", R::TextNullEmpty},
    {"td th", "scope", "scope", R::Enum, "row col rowgroup colgroup"},
    {"td th", "colSpan", "colspan", R::Clamped, {}, {}, {}, 1, std::nullopt, 1, 1000},
    {"td th", "rowSpan", "rowspan", R::Clamped, {}, {}, {}, 1, std::nullopt, 0, 65534},
    {"col colgroup", "span", "span", R::Clamped, {}, {}, {}, 1, std::nullopt, 1, 1000},
    {"table", "border", "border", R::Text},
    {"table", "frame", "frame", R::Text},
    {"table", "rules", "rules", R::Text},
    {"table", "summary", "summary", R::Text},
    {"table", "cellPadding", "cellpadding", R::TextNullEmpty},
    {"table", "cellSpacing", "cellspacing", R::TextNullEmpty},
    {"q blockquote del ins", "cite", "cite", R::Url},
    {"del ins time", "dateTime", "datetime", R::Text},
    {"details dialog", "open", "open", R::Boolean},
    {"video", "width", "width", R::UnsignedLong},
    {"video", "height", "height", R::UnsignedLong},
    {"object", "typeMustMatch", "typemustmatch", R::Boolean},
    {"html", "version", "version", R::Text},
    {"body", "text", "text", R::TextNullEmpty},
    {"body", "link", "link", R::TextNullEmpty},
    {"body", "vLink", "vlink", R::TextNullEmpty},
    {"body", "aLink", "alink", R::TextNullEmpty},
    {"body", "background", "background", R::Text},
    {"br", "clear", "clear", R::Text},
    {"font", "color", "color", R::TextNullEmpty},
    {"font", "face", "face", R::Text},
    {"font", "size", "size", R::Text},
    {"hr", "color", "color", R::Text},
    {"hr", "noShade", "noshade", R::Boolean},
    {"hr", "size", "size", R::Text},
    {"pre", "width", "width", R::Long},
    {"li", "value", "value", R::Long},
    {"param", "valueType", "valuetype", R::Text},
    {"form", "action", "action", R::FormAction},
    {"input button", "formAction", "formaction", R::FormAction},
    // Obsolete but conforming-for-browsers elements (HTML §16.3).
    {"marquee", "behavior", "behavior", R::Text},
    {"marquee", "bgColor", "bgcolor", R::Text},
    {"marquee", "direction", "direction", R::Text},
    {"marquee", "height", "height", R::Text},
    {"marquee", "width", "width", R::Text},
    {"marquee", "hspace", "hspace", R::UnsignedLong},
    {"marquee", "vspace", "vspace", R::UnsignedLong},
    {"marquee", "scrollAmount", "scrollamount", R::UnsignedLong, {}, {}, {}, 6},
    {"marquee", "scrollDelay", "scrolldelay", R::UnsignedLong, {}, {}, {}, 85},
    {"marquee", "trueSpeed", "truespeed", R::Boolean},
    {"frameset", "cols", "cols", R::Text},
    {"frameset", "rows", "rows", R::Text},
    {"frame", "name", "name", R::Text},
    {"frame", "scrolling", "scrolling", R::Text},
    {"frame", "src", "src", R::Url},
    {"frame", "frameBorder", "frameborder", R::Text},
    {"frame", "longDesc", "longdesc", R::Url},
    {"frame", "noResize", "noresize", R::Boolean},
    {"frame", "marginHeight", "marginheight", R::TextNullEmpty},
    {"frame", "marginWidth", "marginwidth", R::TextNullEmpty},
};

// The word of a space-separated list equal to `word` under `equal`.
template <typename Equal>
std::optional<std::string_view> find_word(std::string_view list, std::string_view word, Equal equal) {
  // Compares whole words, so "a" does not match inside "area". For "a area link" and "area", the
  // first word spans 0 to 1, the next starts at 2 and ends at 6, and it matches. The view returned
  // points into `list`, not `word`, which is how callers get the canonical spelling.
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find(' ', pos);
    if (end == std::string_view::npos) end = list.size();
    if (equal(list.substr(pos, end - pos), word)) return list.substr(pos, end - pos);
    pos = end + 1;
  }
  return std::nullopt;
}

bool lists(std::string_view list, std::string_view word) {
  // Tags are compared with case, unlike keywords, so the table's lower-case names match lower-case
  // tags only.
  return list == "*" || find_word(list, word, [](std::string_view a, std::string_view b) { return a == b; });
}

// The rows of each IDL name in table order, indexed once: every member
// write of a node that no earlier row took asks here.
const std::vector<const ReflectedRow*>& rows_named(std::string_view idl) {
  // Built on the first call and deliberately not destroyed, so references handed out stay valid
  // until the process ends. The keys are views of the table's literals and the values point into
  // the constant table, so nothing is copied and nothing dangles.
  static const auto* index = [] {
    auto* made = new std::unordered_map<std::string_view, std::vector<const ReflectedRow*>>();
    for (const ReflectedRow& row : kReflectedRows) (*made)[row.idl].push_back(&row);
    return made;
  }();
  // Lets an unknown name return a reference like a known one; callers just loop over nothing.
  static const std::vector<const ReflectedRow*> none;
  auto it = index->find(idl);
  return it == index->end() ? none : it->second;
}

// The row of an HTML element's IDL attribute: a row naming the tag before
// one for every element.
const ReflectedRow* row_for(const dom::Document& doc, size_t node, std::string_view idl) {
  // A node id that the document does not hold, a node that is not an element and an element of
  // another namespace all get no row, which callers take as "not a reflected member".
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  if (!e || e->ns != dom::kHtmlNamespace) return nullptr;
  const ReflectedRow* global = nullptr;
  for (const ReflectedRow* row : rows_named(idl)) {
    // A "*" row is only remembered, because a later row may still name the tag and must win over
    // it.
    if (row->tags == "*") global = global ? global : row;
    else if (lists(row->tags, e->tag)) return row;
  }
  return global;
}

// HTML §2.3.4.1 "rules for parsing integers"; none on failure or outside
// the 32-bit signed range, or with `saturate` the bound passed.
std::optional<int64_t> parse_html_integer(std::string_view s, bool saturate = false) {
  // Leading whitespace and one sign are skipped, and text after the digits is ignored: " +12px"
  // gives 12, while "-", "px" and empty text give none.
  size_t i = 0;
  while (i < s.size() && base::is_ascii_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i >= s.size() || !base::is_ascii_digit(s[i])) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size() && base::is_ascii_digit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // The limit is one above the largest positive value because the sign is applied later and
    // -2147483648 is valid. Stopping here also keeps `v` far below the 64-bit limit however many
    // digits follow.
    if (v > 2147483648) {
      if (!saturate) return std::nullopt;
      return negative ? -2147483648LL : 2147483647;
    }
  }
  v = negative ? -v : v;
  // Only a positive 2147483648 still fails here, since the loop lets it through for the sake of
  // its negative twin.
  if (v > 2147483647 || v < -2147483648LL) return saturate ? std::optional<int64_t>(2147483647) : std::nullopt;
  return v;
}

// Empty text never reaches the keyword search: the row says what it means, and none there makes
// the caller use `invalid`. Other text matches in any ASCII case and comes back as the table
// spells it, so "GET" on a form's method gives "get".
std::optional<std::string_view> canonical_keyword(const ReflectedRow& row, std::string_view text) {
  if (text.empty()) return row.empty_means;
  return find_word(row.keywords, text, base::equals_ignore_ascii_case);
}

// ECMA-262 ToInt32 and ToUint32 of a number.
double wrap_to_32_bits(double n, bool is_signed) {
  // NaN and the infinities become 0, so a value that converts to no number is written as 0, or
  // rejected or replaced where the kind refuses 0.
  if (!std::isfinite(n)) return 0;
  double m = std::fmod(std::trunc(n), 4294967296.0);
  // fmod keeps the sign of its left operand, so a negative remainder is moved up into 0 to
  // 4294967295 first. For -1 that gives 4294967295; the signed case then subtracts 2^32 and gets
  // -1 back, the unsigned case keeps it.
  if (m < 0) m += 4294967296.0;
  if (is_signed && m >= 2147483648.0) m -= 4294967296.0;
  return m;
}

// The cast makes the text a plain integer: std::to_string of a double would add decimals. It
// expects a value already reduced by wrap_to_32_bits, which always fits.
std::string integer_text(double n) { return std::to_string(static_cast<int64_t>(n)); }

Completion index_size_error() {
  return Completion::thrown_value(new_dom_exception("IndexSizeError", "the value is out of range"));
}

// HTML "strip and collapse ASCII whitespace" of the element's text.
std::string collapsed_text(const dom::Document& doc, size_t node) {
  std::string out;
  bool gap = false;
  for (char c : text_content_of(doc, node)) {
    if (base::is_ascii_space(c)) {
      // A space is only noted here and written when the next visible character arrives. Leading
      // whitespace leaves the flag false because `out` is still empty, and trailing whitespace is
      // never written: "  Red \n wine " gives "Red wine".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// HTMLHyperlinkElementUtils getters of a and area (HTML §4.6.4): a part of
// the href resolved against the page; "" without a href or when it does
// not parse.
std::optional<Value> hyperlink_part(const dom::Document& doc, size_t node, std::string_view name) {
  // None means the name is not a hyperlink part, or the node is not an HTML a or area, and the
  // read goes on to the table. Empty text is a real answer and ends the search. "origin" is tested
  // apart because it is computed from the whole URL rather than fetched as a component.
  const std::optional<url::Component> which = url::component_named(name);
  if (!which && name != "origin") return std::nullopt;
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  if (!e || e->ns != dom::kHtmlNamespace || (e->tag != "a" && e->tag != "area")) return std::nullopt;
  const std::optional<std::string_view> href = doc.get_attribute(node, "href");
  if (!href) return Value::from_str("");
  const std::optional<url::Url> base = url::parse(document_url());
  // The page's URL is the base for a relative href. If the page's URL does not parse, the href
  // must stand on its own.
  const std::optional<url::Url> parsed = url::parse(*href, base ? &*base : nullptr);
  if (!parsed) return Value::from_str("");
  return Value::from_string(which ? url::get_component(*parsed, *which) : parsed->origin());
}

// HTML §16.3.10: the document's fgColor, linkColor, vlinkColor, alinkColor
// and bgColor are the body element's text, link, vlink, alink and bgcolor
// attributes (an empty text without a body; a write then does nothing).
struct DocumentColor {
  // None when the document has no body. The member is still recognised then, which differs from
  // document_color returning none for a name that is no colour or a node that is not the root.
  std::optional<size_t> body;
  std::string_view attribute;
};
std::optional<DocumentColor> document_color(const dom::Document& doc, size_t node, std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kColors[] = {
      {"fgColor", "text"}, {"linkColor", "link"}, {"vlinkColor", "vlink"}, {"alinkColor", "alink"},
      {"bgColor", "bgcolor"}};
  if (node != doc.root()) return std::nullopt;
  for (const auto& [idl, attribute] : kColors) {
    if (idl != name) continue;
    // The body is looked up on each access and not remembered, so a replaced body is picked up by
    // the next read or write.
    std::optional<size_t> body = first_element_by_tag(doc, doc.root(), "body");
    return DocumentColor{body, attribute};
  }
  return std::nullopt;
}

// HTML §3.1.3: document.dir is the document element's dir.
std::optional<size_t> document_dir_target(const dom::Document& doc, size_t node, std::string_view name) {
  // None has two meanings here, another member or a document without an element child. Callers
  // therefore test for the root and "dir" themselves before they use the answer.
  if (node != doc.root() || name != "dir") return std::nullopt;
  for (size_t child : doc.node(node).children)
    if (doc.node(child).is_element()) return child;
  return std::nullopt;
}

}  // namespace

// Writes one content attribute and reports the old value to the bookkeeping. Content attributes
// written by the reflected setters in this file go through here, so the limit and the report apply
// to them alike.
Completion set_content_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute,
                                 std::string_view text) {
  std::optional<std::string> old;
  {
    // The mutable borrow lasts only for this block. The bookkeeping below takes the shared handle
    // itself, so it must run after the borrow has ended.
    auto d = doc->borrow_mut();
    // The bindings name attributes in lower case already.
    old = d->exchange_attribute_value_exact(node, attribute, text);
    // No old value means the attribute was not there, so one must be added. Only this path asks
    // about the limit, since replacing a value does not raise the count; a refused write returns
    // before anything is changed or reported.
    if (!old) {
      if (attribute_limit_reached(*d, node)) return attribute_limit_error();
      d->set_attribute(node, attribute, text);
    }
  }
  note_attribute_written(doc, node, attribute, old);
  return Completion::normal(Value());
}

Completion remove_content_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute) {
  std::optional<std::string> old;
  {
    auto d = doc->borrow_mut();
    std::optional<std::string_view> before = d->get_attribute(node, attribute);
    // Removing an attribute that is absent is a quiet success: no change is made, so none is
    // reported.
    if (!before) return Completion::normal(Value());
    // Copied before the removal, because `before` is only a view and the old text is still needed
    // after the attribute is gone.
    old = std::string(*before);
    d->remove_attribute(node, attribute);
  }
  note_attribute_change(doc, node, attribute, std::move(old));
  return Completion::normal(Value());
}

// Tries the hyperlink parts, then the document's dir and colours, then the table. None means that
// no member of this name is reflected here; it is not the same as an absent attribute, which still
// yields a value.
std::optional<Value> read_reflected_attribute(const dom::Document& doc, size_t node, std::string_view name) {
  if (std::optional<Value> part = hyperlink_part(doc, node, name)) return part;
  if (node == doc.root() && name == "dir") {
    std::optional<size_t> html = document_dir_target(doc, node, name);
    // Goes one level deep at most, because the target is a child of the root and so takes the
    // table path. A document element outside the HTML namespace has no row and gives empty text.
    std::optional<Value> dir = html ? read_reflected_attribute(doc, *html, name) : std::nullopt;
    return dir ? std::move(*dir) : Value::from_str("");
  }
  if (std::optional<DocumentColor> color = document_color(doc, node, name))
    return Value::from_str(color->body ? doc.get_attribute(*color->body, color->attribute).value_or("") : "");
  const ReflectedRow* row = row_for(doc, node, name);
  if (!row) return std::nullopt;
  // Keeps an absent attribute apart from an empty one. Booleans, enumerations and option labels
  // below depend on that difference.
  const std::optional<std::string_view> text = doc.get_attribute(node, row->attribute);
  switch (row->kind) {
    case R::Text:
    case R::TextNullEmpty: return Value::from_str(text.value_or(std::string_view()));
    case R::Autofill: {
      // HTML §4.10.18.7.1 "IDL-exposed autofill value", its tokens as
      // given: separated by single spaces, lower-cased.
      std::string out;
      for (char c : base::to_ascii_lower(text.value_or(std::string_view()))) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
        if (space) {
          // Writes a single space for a run of whitespace, and none while `out` is empty. With the
          // final pop_back, "  ON\tShipping " gives "on shipping".
          if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
          out += c;
        }
      }
      if (!out.empty() && out.back() == ' ') out.pop_back();
      return Value::from_string(std::move(out));
    }
    // A label that is present but empty is answered as it stands; only an absent one falls back to
    // the option's text.
    case R::OptionLabel: return text ? Value::from_str(*text) : Value::from_string(collapsed_text(doc, node));
    case R::OptionText: return Value::from_string(collapsed_text(doc, node));
    case R::InputImageSize: return Value::number(0);
    case R::ImageSize: {
      std::optional<int64_t> v = text ? parse_html_integer(*text) : std::nullopt;
      // Zero counts as a given size. Absent, negative or unparsable text falls through to the
      // natural size kept on the node, and to 0 when no number is stored there.
      if (v && *v >= 0) return Value::number(static_cast<double>(*v));
      std::optional<Value> natural = node_expando(node, row->idl == "width" ? "naturalWidth" : "naturalHeight");
      return natural && natural->is_number() ? *natural : Value::number(0);
    }
    case R::FormAction:
      // Only the absent or empty case differs from a plain URL, so other text continues into the
      // next case.
      if (!text || text->empty()) return Value::from_string(document_url());
      [[fallthrough]];
    case R::Url: {
      if (!text) return Value::from_str("");
      const std::optional<url::Url> base = url::parse(document_url());
      if (auto resolved = url::parse(*text, base ? &*base : nullptr)) return Value::from_string(resolved->serialize());
      // Text that does not resolve is returned unchanged rather than as empty text, so the script
      // sees what the attribute holds.
      return Value::from_str(*text);
    }
    case R::Enum:
    case R::NullableEnum: {
      // Absent and unknown text are separate cases. For a track's kind, no attribute reads
      // "subtitles", "CAPTIONS" reads "captions" and "foo" reads "metadata".
      if (!text) return row->kind == R::NullableEnum ? Value::null() : Value::from_str(row->missing);
      if (std::optional<std::string_view> keyword = canonical_keyword(*row, *text)) return Value::from_str(*keyword);
      return Value::from_str(row->invalid);
    }
    case R::Boolean: return Value::boolean(text.has_value());
    case R::TrueFalse: return Value::boolean(!text || base::to_ascii_lower(*text) != "false");
    case R::Long: {
      std::optional<int64_t> v = text ? parse_html_integer(*text) : std::nullopt;
      // An absent, malformed or out-of-range number gives the row's default: "7th" on an li's
      // value reads 7, "x" reads 0, and a missing tabindex reads -1.
      return Value::number(static_cast<double>(v.value_or(row->number_default)));
    }
    case R::UnsignedLong:
    case R::PositiveLong:
    case R::StrictPositiveLong:
    case R::LengthLimit: {
      std::optional<int64_t> v = text ? parse_html_integer(*text) : std::nullopt;
      // Decides whether 0 is a value or a failure. cols="0" on a textarea reads its default 20,
      // while width="0" on a canvas stays 0 and does not become 300.
      const int64_t least = row->kind == R::PositiveLong || row->kind == R::StrictPositiveLong ? 1 : 0;
      return Value::number(static_cast<double>(v && *v >= least ? *v : row->number_default));
    }
    case R::Clamped: {
      // Saturating matters because huge text must clamp instead of failing: colspan="5000000000"
      // parses as 2147483647 and clamps to 1000, where a plain parse would give the default 1.
      std::optional<int64_t> v = text ? parse_html_integer(*text, true) : std::nullopt;
      // A negative number counts as an error and not as a value below the range, so rowspan="-1"
      // reads the default 1, although its least is 0 and rowspan="0" reads 0.
      if (!v || *v < 0) return Value::number(static_cast<double>(row->number_default));
      return Value::number(static_cast<double>(std::clamp(*v, row->least, row->most)));
    }
  }
  return std::nullopt;
}

// None means the name is not reflected on this node and the caller may handle the write some other
// way. A Completion means the write was dealt with here, even if it changed nothing or threw.
std::optional<Completion> write_reflected_attribute(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                                    const Value& v) {
  const ReflectedRow* row = nullptr;
  std::optional<DocumentColor> color;
  bool document_dir = false;
  std::optional<size_t> html;
  {
    // The shared borrow covers only the lookups. Converting the value can run script that touches
    // the document, and the setters borrow it mutably, so it must be released first. `row` stays
    // valid because it points into the constant table.
    auto d = doc->borrow();
    document_dir = node == d->root() && name == "dir";
    if (document_dir) html = document_dir_target(*d, node, name);
    row = row_for(*d, node, name);
    // The document's colours are asked only when the table has no row, so an element's own bgColor
    // is taken by its row.
    if (!row) color = document_color(*d, node, name);
  }
  if (document_dir) {
    // Without a document element the write does nothing, and the value is not even converted.
    if (!html) return Completion::normal(Value());
    return write_reflected_attribute(doc, *html, name, v).value_or(Completion::normal(Value()));
  }
  if (color) {
    std::string text;
    // Null skips the conversion and leaves the text empty. The conversion comes before the test
    // for a body, so an exception from the value's own conversion is thrown even when there is
    // nothing to write to.
    if (!v.is_null())
      if (std::optional<Completion> thrown = text_of_arg(v, text)) return *thrown;
    if (!color->body) return Completion::normal(Value());
    return set_content_attribute(doc, *color->body, color->attribute, text);
  }
  if (!row) return std::nullopt;
  switch (row->kind) {
    // HTML §4.10.10: setting text string-replaces all of the option's children.
    case R::OptionText: {
      std::string text;
      if (std::optional<Completion> thrown = text_of_arg(v, text)) return *thrown;
      // The only kind that changes the node's children and not an attribute.
      return write_text_content(doc, node, text, true);
    }
    case R::Boolean:
      // Only presence carries meaning: false takes the attribute away, and true stores it with
      // empty text, whatever it held before.
      if (!v.to_boolean()) return remove_content_attribute(doc, node, row->attribute);
      return set_content_attribute(doc, node, row->attribute, "");
    case R::TrueFalse: return set_content_attribute(doc, node, row->attribute, v.to_boolean() ? "true" : "false");
    case R::NullableEnum:
      // A nullable DOMString takes undefined as null too (WebIDL §3.2.22).
      if (v.is_nullish()) return remove_content_attribute(doc, node, row->attribute);
      // Any other value is written as text, as for the ordinary enumerations.
      [[fallthrough]];
    case R::Text:
    case R::TextNullEmpty:
    case R::Url:
    case R::FormAction:
    case R::Autofill:
    case R::OptionLabel:
    case R::Enum: {
      // The text is stored as given, with no check of keywords or URLs, since reading does that.
      // An input whose type is set to "bogus" keeps that text in the attribute and reads back
      // "text". A null for TextNullEmpty skips the conversion and stores empty text.
      std::string text;
      if (row->kind != R::TextNullEmpty || !v.is_null())
        if (std::optional<Completion> thrown = text_of_arg(v, text)) return *thrown;
      return set_content_attribute(doc, node, row->attribute, text);
    }
    case R::Long:
    case R::UnsignedLong:
    case R::ImageSize:
    case R::InputImageSize:
    case R::PositiveLong:
    case R::StrictPositiveLong:
    case R::LengthLimit:
    case R::Clamped: {
      double n = 0;
      if (std::optional<Completion> thrown = number_of_arg(v, n)) return *thrown;
      // Only these two kinds are signed, so -1 stays -1 for tabIndex but becomes 4294967295 for a
      // canvas width.
      const bool is_signed = row->kind == R::Long || row->kind == R::LengthLimit;
      n = wrap_to_32_bits(n, is_signed);
      // Tested after the wrap, so 4294967295 written to maxLength has become -1 and throws just as
      // -1 does. The attribute keeps its old value.
      if (row->kind == R::LengthLimit && n < 0) return index_size_error();
      // The wrap has already turned NaN and fractions such as 0.5 into 0, so they throw here as
      // well.
      if (row->kind == R::StrictPositiveLong && n == 0) return index_size_error();
      // Here 0 is replaced and not refused: writing 0 to a textarea's cols stores "20".
      if (row->kind == R::PositiveLong && n == 0) n = static_cast<double>(row->number_default);
      // Unsigned results above the signed maximum are replaced by the default, so a canvas width
      // set to -1, now 4294967295, is stored as "300". Clamped kinds are not limited to their
      // range here: a colSpan of 5000 is stored as "5000" and reads back 1000.
      if (!is_signed && n > 2147483647) n = static_cast<double>(row->number_default);
      return set_content_attribute(doc, node, row->attribute, integer_text(n));
    }
  }
  return std::nullopt;
}

}  // namespace js
