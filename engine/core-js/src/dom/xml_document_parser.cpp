// XML documents from text. Of an internal DTD subset only the internal
// general entities are kept; their values are expanded one level (a
// reference inside a value is a fault, so no chain of entities multiplies
// the text) and within an overall budget. Every well-formedness fault found
// ends the parse with an error document.
#include "dom/xml_document_parser.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// Turns XML text into a DOM tree in a single forward pass. `parse_xml_document` builds an
// `XmlParser` over the text and an empty document; `run` then calls `step` repeatedly, which picks
// a handler from the characters at the shared cursor `pos_`. Each handler consumes its construct
// and appends nodes under the innermost open element. Start tags push the open-element stack and
// namespace bindings, and end tags pop both. The first fault stored in `error_` stops the loop,
// after which the partial tree is dropped and a separate error document is returned.
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Takes an unsigned char because plain char may be signed, and then the 0x80 comparison would not
// see non-ASCII bytes. Every byte of a multi-byte UTF-8 sequence is accepted, so such names pass
// bytewise without being decoded.
bool is_name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool is_name_char(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// XML §2.2 Char.
bool is_xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The most attributes one start tag may carry, as for script writes.
constexpr size_t kMaxAttributes = 65536;
// The most entities a subset declares, and bytes their references add.
constexpr size_t kMaxEntities = 10000;
// 16 MiB for the whole parse: `expanded_` is not reset between text runs or attributes. What
// counts is the stored length of an entity's value at each reference, so a 1 MiB value may be used
// 16 times and the 17th use fails.
constexpr size_t kMaxExpandedBytes = size_t{16} << 20;

// One element whose end tag is still to come. The qualified name is kept as written because the
// end tag must match it byte for byte, prefix included.
struct OpenElement {
  dom::NodeId node;
  std::string qualified;
  size_t bindings;  // the binding count before its own declarations
};

struct RawAttribute {
  std::string name, value;
};

// Works for one `run` only, since the cursor, bindings, entities and error are not reset. It holds
// a view of the text and a reference to the document, so both must outlive it.
class XmlParser {
 public:
  XmlParser(std::string_view text, dom::Document& doc, size_t max_nodes)
      : s_(text), doc_(doc), max_nodes_(max_nodes) {}

  // The fault, or none once the whole text made a tree.
  std::optional<std::string> run() {
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    // The white space test keeps a target such as `<?xml-stylesheet` out of this branch, leaving
    // it to be read as an ordinary processing instruction. The declaration's contents are skipped
    // unread.
    if (starts("<?xml") && pos_ + 5 < s_.size() && is_xml_space(s_[pos_ + 5])) {
      const size_t end = s_.find("?>", pos_);
      if (end == std::string_view::npos) return fail("unclosed XML declaration");
      pos_ = end + 2;
    }
    while (!error_ && pos_ < s_.size()) step();
    if (error_) return error_;
    if (!open_.empty()) return fail("unclosed element <" + open_.back().qualified + ">");
    if (!root_seen_) return fail("no root element");
    return std::nullopt;
  }

 private:
  bool starts(std::string_view p) const { return s_.substr(pos_).starts_with(p); }
  // Keeps the first fault only, so a later call can't replace the original cause. The position is
  // wherever `pos_` stands at that moment, counted in bytes from the start of the text, including
  // a byte order mark.
  std::string fail(std::string what) {
    if (!error_) error_ = what + " at byte " + std::to_string(pos_);
    return *error_;
  }
  dom::NodeId parent() const { return open_.empty() ? doc_.root() : open_.back().node; }
  // Must be asked before each node is created. When the document is full it records the fault
  // itself, so callers just return.
  bool room() {
    if (doc_.size() < max_nodes_) return true;
    fail("too many nodes");
    return false;
  }
  void append(dom::NodeId node) { (void)doc_.append_child(parent(), node); }
  void skip_space() {
    while (pos_ < s_.size() && is_xml_space(s_[pos_])) ++pos_;
  }
  // Returns an empty string and leaves `pos_` alone when no name starts here; callers treat empty
  // as the fault. Colons are accepted, so the result may be a qualified name that `split` later
  // divides.
  std::string name() {
    const size_t start = pos_;
    if (pos_ < s_.size() && is_name_start(static_cast<unsigned char>(s_[pos_])))
      while (pos_ < s_.size() && is_name_char(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // The order matters: every markup form begins with `<`, so the plain `<` test has to come last.
  // An unknown form such as `<!FOO` reaches `start_tag` and fails there, because `!` can't start a
  // name.
  void step() {
    if (starts("<!--")) return comment();
    if (starts("<![CDATA[")) return cdata();
    if (starts("<!DOCTYPE")) return doctype();
    if (starts("<?")) return processing_instruction();
    if (starts("</")) return end_tag();
    if (starts("<")) return start_tag();
    text();
  }

  void comment() {
    const size_t end = s_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) return (void)fail("unclosed comment");
    const std::string_view body = s_.substr(pos_ + 4, end - pos_ - 4);
    // The search stops at the first `-->`, so `<!--a--->` gives the body `a-`. The `ends_with`
    // test catches that trailing hyphen, which the search for `--` alone would miss.
    if (body.find("--") != std::string_view::npos || body.ends_with("-"))
      return (void)fail("\"--\" inside a comment");
    if (!room()) return;
    append(doc_.create_comment(normalize_newlines(body)));
    pos_ = end + 3;
  }

  void cdata() {
    if (open_.empty()) return (void)fail("CDATA section outside the document element");
    const size_t end = s_.find("]]>", pos_ + 9);
    if (end == std::string_view::npos) return (void)fail("unclosed CDATA section");
    if (!room()) return;
    // The 9 is the length of `<![CDATA[`. The content is not passed through `decode`, so `&amp;`
    // stays five literal characters; only line ends are changed.
    append(doc_.create_cdata_section(normalize_newlines(s_.substr(pos_ + 9, end - pos_ - 9))));
    pos_ = end + 3;
  }

  // On success `pos_` is just past the closing quote. On failure nothing moves and the result is
  // empty, which differs from the present but empty string that `""` gives.
  std::optional<std::string> quoted() {
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return std::nullopt;
    const size_t end = s_.find(s_[pos_], pos_ + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(s_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    return value;
  }

  // XML §2.8: the name, an external id, and an internal subset (skipped).
  void doctype() {
    // `root_seen_` is set as soon as the root's start tag is read, so this also rejects a DOCTYPE
    // inside the root element, and `append` below always has the document itself as parent.
    if (root_seen_ || doctype_seen_) return (void)fail("misplaced DOCTYPE");
    doctype_seen_ = true;
    pos_ += 9;
    skip_space();
    const std::string doctype_name = name();
    if (doctype_name.empty()) return (void)fail("DOCTYPE without a name");
    skip_space();
    std::optional<std::string> public_id, system_id;
    if (starts("PUBLIC")) {
      pos_ += 6;
      skip_space();
      public_id = quoted();
      skip_space();
      system_id = quoted();
      if (!public_id || !system_id) return (void)fail("bad DOCTYPE public identifier");
    } else if (starts("SYSTEM")) {
      pos_ += 6;
      skip_space();
      system_id = quoted();
      if (!system_id) return (void)fail("bad DOCTYPE system identifier");
    }
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == '[') {
      // The internal subset's declarations, quoted texts skipped whole.
      ++pos_;
      while (pos_ < s_.size() && s_[pos_] != ']') {
        if (starts("<!ENTITY")) {
          // False means the fault is already recorded, so there is nothing more to report here.
          if (!entity_declaration()) return;
          continue;
        }
        // Quoted text is jumped over so that a `]` inside a literal does not end the subset early.
        if (s_[pos_] == '"' || s_[pos_] == '\'') {
          const size_t end = s_.find(s_[pos_], pos_ + 1);
          if (end == std::string_view::npos) break;
          pos_ = end + 1;
        } else {
          ++pos_;
        }
      }
      if (pos_ >= s_.size()) return (void)fail("unclosed DOCTYPE internal subset");
      ++pos_;
      skip_space();
    }
    if (pos_ >= s_.size() || s_[pos_] != '>') return (void)fail("unclosed DOCTYPE");
    ++pos_;
    if (!room()) return;
    // Keeps an absent identifier absent rather than turning it into an empty string. The views
    // point into the local strings, which live until the call below has returned.
    auto view = [](const std::optional<std::string>& s) {
      return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    append(doc_.create_doctype(doctype_name, view(public_id), view(system_id)));
  }

  // XML §4.2 `<!ENTITY name "value">`: an internal general entity; the
  // first declaration of a name binds. Parameter and external entities are
  // passed over.
  bool entity_declaration() {
    pos_ += 8;
    skip_space();
    const bool parameter = pos_ < s_.size() && s_[pos_] == '%';
    if (parameter) {
      ++pos_;
      skip_space();
    }
    const std::string entity = name();
    skip_space();
    std::optional<std::string> value = quoted();
    const size_t end = s_.find('>', pos_);
    // The comma expression records the fault and then yields false, so one statement does both;
    // `decode` uses the same form.
    if (entity.empty() || end == std::string_view::npos) return (void)fail("bad ENTITY declaration"), false;
    pos_ = end + 1;
    // An external entity has `SYSTEM` or `PUBLIC` where the value would be, so `quoted` finds no
    // quote and the entity is not stored. A later reference to it then fails as undefined.
    if (parameter || !value) return true;
    if (entities_.size() == kMaxEntities) return (void)fail("too many entities"), false;
    // The value is stored raw. Its character references and line ends are handled by `decode` at
    // each use, because the result depends on whether the use is in text or in an attribute.
    entities_.try_emplace(entity, std::move(*value));
    return true;
  }

  void processing_instruction() {
    pos_ += 2;
    const std::string target = name();
    if (target.empty()) return (void)fail("processing instruction without a target");
    // Setting bit 0x20 lowers ASCII capitals, so `XML` and `Xml` are refused as well. A real
    // declaration at the start was consumed by `run` and never gets here.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return (void)fail("misplaced XML declaration");
    const size_t end = s_.find("?>", pos_);
    if (end == std::string_view::npos) return (void)fail("unclosed processing instruction");
    // With `<?t?>` the name ends exactly at `end` and the data is empty. Otherwise white space
    // must separate the target from its data.
    if (pos_ < end && !is_xml_space(s_[pos_])) return (void)fail("bad processing instruction target");
    skip_space();
    const std::string_view data = s_.substr(std::min(pos_, end), end - std::min(pos_, end));
    if (!room()) return;
    append(doc_.create_processing_instruction(target, normalize_newlines(data)));
    pos_ = end + 2;
  }

  void end_tag() {
    pos_ += 2;
    const std::string qualified = name();
    skip_space();
    if (pos_ >= s_.size() || s_[pos_] != '>') return (void)fail("bad end tag");
    ++pos_;
    if (open_.empty() || open_.back().qualified != qualified) return (void)fail("mismatched end tag </" + qualified + ">");
    // The bindings must be dropped before the pop, since the count to return to is held in the
    // entry being removed.
    unbind_to(open_.back().bindings);
    open_.pop_back();
  }

  // An empty string means no namespace, while an empty optional means the prefix is unbound. The
  // two reserved prefixes are answered first, so no declaration in the text can change them. A
  // prefix whose bindings have all ended keeps an empty vector in `scopes_`, hence the emptiness
  // test.
  std::optional<std::string> lookup(const std::string& prefix) const {
    if (prefix == "xml") return std::string(kXmlUri);
    if (prefix == "xmlns") return std::string(kXmlnsUri);
    if (auto it = scopes_.find(prefix); it != scopes_.end() && !it->second.empty()) return it->second.back();
    if (prefix.empty()) return std::string();
    return std::nullopt;
  }

  // A prefix bound (empty: the default namespace; an empty URI: none) until
  // the element that declared it ends.
  void bind(std::string prefix, std::string uri) {
    scopes_[prefix].push_back(std::move(uri));
    declared_.push_back(std::move(prefix));
  }
  // Undoes bindings newest first until `count` remain: with three declared and a count of 1, two
  // are popped. This relies on `bind` pushing to `scopes_` and `declared_` together.
  void unbind_to(size_t count) {
    while (declared_.size() > count) {
      scopes_[declared_.back()].pop_back();
      declared_.pop_back();
    }
  }

  // Records a fault when the document can't intern another namespace, so callers only need to
  // return on an empty result.
  std::optional<dom::Namespace> namespace_of(const std::string& uri) {
    if (uri.empty()) return dom::kNoNamespace;
    std::optional<dom::Namespace> ns = doc_.intern_namespace(uri);
    if (!ns) fail("too many namespaces");
    return ns;
  }

  // `svg:rect` gives `svg` and `rect`; a name without a colon gives an empty prefix.
  static std::pair<std::string, std::string> split(const std::string& qualified) {
    const size_t colon = qualified.find(':');
    if (colon == std::string::npos) return {std::string(), qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
  }

  // Works in stages: read all attributes, bind the namespace declarations among them, resolve the
  // element's name, then create it and set its attributes. Names can't be resolved while reading,
  // because a declaration may follow its use, as in `<p:a p:b="1" xmlns:p="u">`.
  void start_tag() {
    if (open_.empty() && root_seen_) return (void)fail("content after the document element");
    ++pos_;
    const std::string qualified = name();
    if (qualified.empty()) return (void)fail("bad start tag");
    std::vector<RawAttribute> attributes;
    std::unordered_set<std::string> names;
    bool empty = false;
    for (;;) {
      const size_t before = pos_;
      skip_space();
      if (pos_ >= s_.size()) return (void)fail("unclosed start tag <" + qualified + ">");
      if (starts("/>")) {
        pos_ += 2;
        empty = true;
        break;
      }
      if (s_[pos_] == '>') {
        ++pos_;
        break;
      }
      // If `skip_space` moved nothing and the tag did not end, two parts touch, as in `<a
      // b="1"c="2">`, where the cursor stands on `c` right after the closing quote.
      if (pos_ == before) return (void)fail("no white space before an attribute");
      RawAttribute a;
      a.name = name();
      if (a.name.empty()) return (void)fail("bad attribute name");
      skip_space();
      if (pos_ >= s_.size() || s_[pos_] != '=') return (void)fail("attribute " + a.name + " without a value");
      ++pos_;
      skip_space();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return (void)fail("unquoted attribute value");
      const char quote = s_[pos_++];
      const size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) return (void)fail("unclosed attribute value");
      const std::string_view raw = s_.substr(pos_, end - pos_);
      // Tested on the raw text, before decoding, so `&lt;` in a value is still allowed.
      if (raw.find('<') != std::string_view::npos) return (void)fail("\"<\" in an attribute value");
      if (!decode(raw, true, a.value)) return;
      pos_ = end + 1;
      if (!names.insert(a.name).second) return (void)fail("duplicate attribute " + a.name);
      if (attributes.size() == kMaxAttributes) return (void)fail("too many attributes");
      attributes.push_back(std::move(a));
    }
    // Taken before any binding is added, so returning to this count removes exactly this element's
    // declarations.
    const size_t outer_bindings = declared_.size();
    // Namespaces in XML §3: the element's declarations are in scope for
    // its own name and attributes.
    for (const RawAttribute& a : attributes) {
      // An empty `xmlns` value is bound like any other and hides an outer default namespace,
      // putting the element in no namespace. For a prefix, an empty value is a fault instead.
      if (a.name == "xmlns") bind(std::string(), a.value);
      else if (a.name.starts_with("xmlns:")) {
        if (a.value.empty()) return (void)fail("empty namespace for prefix " + a.name.substr(6));
        bind(a.name.substr(6), a.value);
      }
    }
    const auto [prefix, local] = split(qualified);
    const std::optional<std::string> uri = lookup(prefix);
    if (!uri) return (void)fail("unbound prefix " + prefix);
    const std::optional<dom::Namespace> ns = namespace_of(*uri);
    if (!ns || !room()) return;
    const dom::NodeId element = doc_.create_element_ns(local, *ns);
    if (!prefix.empty()) doc_.set_element_prefix(element, prefix);
    for (const RawAttribute& a : attributes) {
      auto [a_prefix, a_local] = split(a.name);
      std::optional<std::string> a_uri;
      // `xmlns` has no prefix but belongs to the xmlns namespace, so it needs its own case. Other
      // unprefixed attributes get no namespace: the default namespace applies to elements only,
      // which is why `lookup` is not asked.
      if (a.name == "xmlns") a_uri = std::string(kXmlnsUri);
      else if (!a_prefix.empty()) a_uri = lookup(a_prefix);
      else a_uri = std::string();
      if (!a_uri) return (void)fail("unbound prefix " + a_prefix);
      const std::optional<dom::Namespace> a_ns = namespace_of(*a_uri);
      if (!a_ns) return;
      if (*a_ns == dom::kNoNamespace) doc_.set_attribute_ns(element, *a_ns, std::nullopt, a.name, a.value);
      else doc_.set_attribute_ns(element, *a_ns, a_prefix.empty() ? std::nullopt : std::optional<std::string_view>(a_prefix), a_local, a.value);
    }
    append(element);
    if (open_.empty()) root_seen_ = true;
    // A self-closing element never enters `open_`, so no end tag will release its bindings and
    // they are dropped here.
    if (empty) unbind_to(outer_bindings);
    else open_.push_back({element, qualified, outer_bindings});
  }

  void text() {
    const size_t end = std::min(s_.find('<', pos_), s_.size());
    const std::string_view raw = s_.substr(pos_, end - pos_);
    // Tested before decoding, so `]]&gt;` is accepted as text.
    if (raw.find("]]>") != std::string_view::npos) return (void)fail("\"]]>\" in text");
    std::string value;
    if (!decode(raw, false, value)) return;
    pos_ = end;
    if (open_.empty()) {
      for (char c : value)
        if (!is_xml_space(c)) return (void)fail("text outside the document element");
      return;
    }
    if (!room()) return;
    append(doc_.create_text(value));
  }

  // Turns both CR LF and a lone CR into one LF: `a\r\nb\rc` becomes `a\nb\nc`. Used for comments,
  // CDATA and processing instructions; `decode` does the same itself for text and attributes.
  static std::string normalize_newlines(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r') {
        out += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else {
        out += raw[i];
      }
    }
    return out;
  }

  // XML §4.6 predefined entities and §4.1 character references; §2.11 line
  // ends; §3.3.3 white space in attribute values becomes spaces.
  bool decode(std::string_view raw, bool attribute, std::string& out, bool in_entity = false) {
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '\r') {
        out += attribute ? ' ' : '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        continue;
      }
      if (attribute && (c == '\t' || c == '\n')) {
        out += ' ';
        continue;
      }
      if (c != '&') {
        out += c;
        continue;
      }
      const size_t semi = raw.find(';', i);
      if (semi == std::string_view::npos) return (void)fail("\"&\" without a reference"), false;
      const std::string_view ref = raw.substr(i + 1, semi - i - 1);
      // The five predefined names are tried before `entities_`, so a declaration in the subset
      // can't redefine them, and they remain usable inside an entity's value.
      if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "amp") out += '&';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (auto entity = entities_.find(std::string(ref)); entity != entities_.end()) {
        if (in_entity) return (void)fail("an entity's value refers to an entity"), false;
        if (entity->second.find('<') != std::string::npos) return (void)fail("markup in entity &" + entity->first + ";"), false;
        // Charged before the value is expanded, so the limit stops the work before the output
        // grows past it.
        expanded_ += entity->second.size();
        if (expanded_ > kMaxExpandedBytes) return (void)fail("entities expand past the limit"), false;
        if (!decode(entity->second, attribute, out, true)) return false;
      } else if (ref.size() > 1 && ref[0] == '#') {
        // Only a lowercase `x` marks hexadecimal; in `&#X41;` the `X` is read as a decimal digit
        // and fails.
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        // Eight digits keep `code` within 32 bits: the largest values are 0xFFFFFFFF and 99999999,
        // so the sum below can't wrap round to an allowed character.
        if (digits.empty() || digits.size() > 8) return (void)fail("bad character reference"), false;
        uint32_t code = 0;
        for (char d : digits) {
          uint32_t v;
          if (d >= '0' && d <= '9') v = static_cast<uint32_t>(d - '0');
          else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f') v = static_cast<uint32_t>((d | 0x20) - 'a' + 10);
          else return (void)fail("bad character reference"), false;
          code = code * (hex ? 16 : 10) + v;
        }
        if (!is_xml_char(code)) return (void)fail("character reference to a non-character"), false;
        // Appended directly, past the white space rule above, so `&#10;` in an attribute stays a
        // newline while a literal newline becomes a space.
        base::utf8_append(out, code);
      } else {
        return (void)fail("undefined entity &" + std::string(ref) + ";"), false;
      }
      // Moves to the semicolon; the loop's increment then steps past it.
      i = semi;
    }
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
  dom::Document& doc_;
  size_t max_nodes_;
  std::vector<OpenElement> open_;
  std::unordered_map<std::string, std::vector<std::string>> scopes_;  // prefix -> URIs, innermost last
  std::vector<std::string> declared_;                                  // prefixes in declaration order
  bool root_seen_ = false;
  bool doctype_seen_ = false;
  std::optional<std::string> error_;
  std::unordered_map<std::string, std::string> entities_;
  size_t expanded_ = 0;
};

}  // namespace

// The type is copied into the first document and moved only into the error document, because it is
// still needed after a failed parse.
dom::Document parse_xml_document(std::string_view text, std::string content_type, size_t max_nodes) {
  dom::Document doc;
  doc.set_content_type(content_type);
  std::optional<std::string> error = XmlParser(text, doc, max_nodes).run();
  if (!error) return doc;
  dom::Document failed;
  failed.set_content_type(std::move(content_type));
  const std::optional<dom::Namespace> ns = failed.intern_namespace(kParserErrorNamespace);
  const dom::NodeId element = failed.create_element_ns("parsererror", ns.value_or(dom::kNoNamespace));
  (void)failed.append_child(failed.root(), element);
  (void)failed.append_child(element, failed.create_text("XML parsing error: " + *error));
  return failed;
}

// Expects a lowercase type without parameters, as the comparison is exact. `image/svg+xml`
// matches, while a bare `+xml` does not because it has no slash.
bool is_xml_mime_type(std::string_view essence) {
  return essence == "text/xml" || essence == "application/xml" ||
         (essence.ends_with("+xml") && essence.find('/') != std::string_view::npos);
}

dom::Document parse_xml_page(std::string_view text, std::string content_type) {
  return parse_xml_document(text, std::move(content_type), kMaxDocumentNodes);
}

}  // namespace js
