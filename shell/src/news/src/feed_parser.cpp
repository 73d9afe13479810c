// The feed parser: XML feeds on libxml2's tree reader, JSON Feed on base's
// JSON reader. Only the fields the feed reader uses are kept.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <memory>
#include <mutex>

#include "base/json.h"
#include "news/feed.h"
#include "shell/json_member.h"

namespace news {

namespace {

// Elements are matched by namespace name, byte for byte, and not by prefix, so a feed may bind
// whatever prefix it likes.
constexpr std::string_view kAtomNs = "http://www.w3.org/2005/Atom";
constexpr std::string_view kRss1Ns = "http://purl.org/rss/1.0/";
constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kContentNs = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kMediaNs = "http://search.yahoo.com/mrss/";

// A null pointer becomes an empty view. The view points into libxml2's memory, so it must not
// outlive the node it came from.
std::string_view sv(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view(); }

std::string_view ns_of(const xmlNode* n) { return n->ns ? sv(n->ns->href) : std::string_view(); }

// An element named `name` in `ns`; an empty `ns` also takes RSS 1.0's
// namespace, so one reader serves RSS 2.0 and RDF items.
bool is_element(const xmlNode* n, std::string_view ns, std::string_view name) {
  if (n->type != XML_ELEMENT_NODE || sv(n->name) != name) return false;
  const std::string_view own = ns_of(n);
  // A prefixed element from another vocabulary fails here, so an atom:link inside an RSS item is
  // not taken for the item's own link.
  if (ns.empty()) return own.empty() || own == kRss1Ns;
  return own == ns;
}

// The element's text: its text and CDATA descendants in order. Entity
// references are left out, never expanded.
std::string text_of(const xmlNode* element) {
  // Walks the subtree in document order without recursion, so deep nesting costs no stack. "A
  // <b>c</b> d" gives "A c d", and an element without children gives an empty string.
  std::string out;
  const xmlNode* n = element->children;
  while (n) {
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      out += sv(n->content);
    } else if (n->type == XML_ELEMENT_NODE && n->children) {
      // Only elements are entered. An entity reference node is passed over with whatever hangs
      // below it.
      n = n->children;
      continue;
    }
    while (n && !n->next && n != element) n = n->parent;
    // The climb above stops at the nearest ancestor that has a next sibling. Getting back to the
    // starting element means the subtree is finished; going on to its next sibling would pull in
    // text from outside it.
    if (!n || n == element) break;
    n = n->next;
  }
  return out;
}

// The element's children written out as markup (Atom's xhtml content).
std::string markup_of(xmlNode* element) {
  // The unique_ptr frees the buffer on return, after its content has been copied into the string.
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buf(xmlBufferCreate(), xmlBufferFree);
  if (!buf) return {};
  // Dumps the children one by one so the enclosing content element itself is left out. xmlNodeDump
  // takes a non-const node, which is why the Atom path passes xmlNode* without const.
  for (xmlNode* c = element->children; c; c = c->next) xmlNodeDump(buf.get(), element->doc, c, 0, 0);
  return std::string(sv(xmlBufferContent(buf.get())));
}

// An attribute without a namespace, read from its text children only:
// libxml2's own readers would expand the entity references in it.
std::optional<std::string> attribute(const xmlNode* n, std::string_view name) {
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    // A prefixed attribute such as xlink:href is not taken for a plain href.
    if (a->ns || sv(a->name) != name) continue;
    std::string out;
    for (const xmlNode* c = a->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE) out += sv(c->content);
    // A present but empty attribute gives an empty string and a missing one gives nullopt; the src
    // test in read_atom_entry relies on that difference.
    return out;
  }
  return std::nullopt;
}

MediaItem media_content(const xmlNode* n) { return MediaItem{attribute(n, "url"), attribute(n, "type")}; }

// Adds at most one MediaObject for each call. Callers pass any element of the media namespace, and
// names other than these three add nothing.
void read_media(const xmlNode* n, FeedEntry& e) {
  if (is_element(n, kMediaNs, "group")) {
    MediaObject object;
    // A group's alternatives stay together in one object, so entry_image can fall back to the
    // group's thumbnail when none of its contents is an image.
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (is_element(c, kMediaNs, "content")) object.contents.push_back(media_content(c));
      if (is_element(c, kMediaNs, "thumbnail"))
        if (auto url = attribute(c, "url")) object.thumbnails.push_back(*url);
    }
    e.media.push_back(std::move(object));
  } else if (is_element(n, kMediaNs, "content")) {
    // Content standing alone becomes an object of its own, with the thumbnails nested in it.
    MediaObject object;
    object.contents.push_back(media_content(n));
    for (const xmlNode* c = n->children; c; c = c->next)
      if (is_element(c, kMediaNs, "thumbnail"))
        if (auto url = attribute(c, "url")) object.thumbnails.push_back(*url);
    e.media.push_back(std::move(object));
  } else if (is_element(n, kMediaNs, "thumbnail")) {
    if (auto url = attribute(n, "url")) e.media.push_back(MediaObject{{}, {*url}});
  }
}

// An RSS 2.0 or RSS 1.0 item.
FeedEntry read_rss_item(const xmlNode* item) {
  FeedEntry e;
  std::optional<int64_t> dc_date;
  for (const xmlNode* c = item->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (is_element(c, "", "title")) {
      // The first title wins, even when it is empty; later ones are ignored. Summary and body work
      // the same way.
      if (!e.title) e.title = text_of(c);
    } else if (is_element(c, "", "link")) {
      e.links.push_back(FeedLink{text_of(c), std::nullopt, std::nullopt});
    } else if (is_element(c, "", "enclosure")) {
      if (auto url = attribute(c, "url")) e.links.push_back(FeedLink{*url, "enclosure", attribute(c, "type")});
    } else if (is_element(c, "", "description")) {
      if (!e.summary) e.summary = text_of(c);
    } else if (is_element(c, kContentNs, "encoded")) {
      if (!e.content_body) e.content_body = text_of(c);
    } else if (is_element(c, "", "pubDate")) {
      // A date that does not parse leaves published empty, so a later pubDate still gets its
      // chance.
      if (!e.published) e.published = parse_rfc822_date(text_of(c));
    } else if (is_element(c, kDcNs, "date")) {
      if (!dc_date) dc_date = parse_rfc3339_date(text_of(c));
    } else if (ns_of(c) == kMediaNs) {
      read_media(c, e);
    }
  }
  // dc:date is held back until all children are read, so a valid pubDate wins whichever of the two
  // comes first.
  if (!e.published) e.published = dc_date;
  return e;
}

FeedEntry read_atom_entry(xmlNode* entry) {
  FeedEntry e;
  for (xmlNode* c = entry->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (is_element(c, kAtomNs, "title")) {
      if (!e.title) e.title = text_of(c);
    } else if (is_element(c, kAtomNs, "link")) {
      // A link without href is dropped, while a missing rel or type stays nullopt.
      if (auto href = attribute(c, "href")) e.links.push_back(FeedLink{*href, attribute(c, "rel"), attribute(c, "type")});
    } else if (is_element(c, kAtomNs, "summary")) {
      if (!e.summary) e.summary = text_of(c);
    } else if (is_element(c, kAtomNs, "content")) {
      // Content given by reference (src) has no body here.
      if (!e.content_body && !attribute(c, "src"))
        e.content_body = attribute(c, "type") == "xhtml" ? markup_of(c) : text_of(c);
    } else if (is_element(c, kAtomNs, "published")) {
      // The two dates are kept apart here; entry_to_item chooses between them.
      if (!e.published) e.published = parse_rfc3339_date(text_of(c));
    } else if (is_element(c, kAtomNs, "updated")) {
      if (!e.updated) e.updated = parse_rfc3339_date(text_of(c));
    } else if (ns_of(c) == kMediaNs) {
      read_media(c, e);
    }
  }
  return e;
}

std::optional<std::string> first_title(const xmlNode* parent, std::string_view ns) {
  // Looks at direct children only, so the title of an entry or item is never taken for the feed's.
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (is_element(c, ns, "title")) return text_of(c);
  return std::nullopt;
}

// Loads nothing: no DTD, no external entity, whatever the document names.
xmlParserInputPtr refuse_external(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

base::Result<Feed> parse_xml_feed(std::string_view body) {
  static std::once_flag once;
  // The entity loader is a setting of the whole process, and fetch_feeds parses on several
  // threads, so it is installed once, before the first document is read.
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuse_external);
  });
  // libxml2 takes the length as an int; the check keeps the cast below from overflowing.
  if (body.size() > static_cast<size_t>(INT32_MAX)) return base::fail("document too large");
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) return base::fail("cannot make a parser");
  // No XML_PARSE_NOENT (entities stay references), no DTD loading, no network.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadMemory(ctxt.get(), body.data(), static_cast<int>(body.size()), nullptr, nullptr, kOptions),
      xmlFreeDoc);
  if (!doc) {
    // The error belongs to the context, so its text is copied while ctxt is still alive.
    // XML_PARSE_NOERROR stops the printing, not the recording.
    const xmlError* err = xmlCtxtGetLastError(ctxt.get());
    std::string text = err && err->message ? std::string(err->message) : std::string("not well-formed");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return base::fail("XML error at line " + std::to_string(err ? err->line : 0) + ": " + text);
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return base::fail("empty document");
  Feed feed;
  // The root element alone decides the format. Strings are copied out of the tree along the way,
  // so the Feed does not depend on doc after the return.
  if (is_element(root, kAtomNs, "feed")) {
    feed.title = first_title(root, kAtomNs);
    for (xmlNode* c = root->children; c; c = c->next)
      if (is_element(c, kAtomNs, "entry")) feed.entries.push_back(read_atom_entry(c));
  } else if (is_element(root, "", "rss")) {
    const xmlNode* channel = nullptr;
    // Stops at the first channel; any further ones are not read.
    for (const xmlNode* c = root->children; c && !channel; c = c->next)
      if (is_element(c, "", "channel")) channel = c;
    if (!channel) return base::fail("rss without a channel");
    feed.title = first_title(channel, "");
    for (const xmlNode* c = channel->children; c; c = c->next)
      if (is_element(c, "", "item")) feed.entries.push_back(read_rss_item(c));
  } else if (is_element(root, kRdfNs, "RDF")) {
    // In RSS 1.0 the items are siblings of the channel, not children of it, so one pass over the
    // root's children finds both.
    for (const xmlNode* c = root->children; c; c = c->next) {
      if (is_element(c, kRss1Ns, "channel") && !feed.title) feed.title = first_title(c, "");
      if (is_element(c, kRss1Ns, "item")) feed.entries.push_back(read_rss_item(c));
    }
  } else {
    return base::fail("not a feed: root element " + std::string(sv(root->name)));
  }
  return feed;
}

base::Result<Feed> parse_json_feed(std::string_view body) {
  auto doc = base::parse_json(body);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->is_object()) return base::fail("JSON Feed: not an object");
  const std::string* version = shell::string_member(*doc, "version");
  // Only the start of the version is compared, so 1 and 1.1 both pass. The check keeps other JSON
  // objects from being read as feeds.
  if (!version || !version->starts_with("https://jsonfeed.org/version/"))
    return base::fail("JSON Feed: no version");
  Feed feed;
  if (const std::string* t = shell::string_member(*doc, "title")) feed.title = *t;
  const base::JsonValue* items = doc->find("items");
  if (!items || !items->is_array()) return base::fail("JSON Feed: no items");
  for (const base::JsonValue& item : items->array) {
    // An item that is not an object is skipped and does not fail the whole feed.
    if (!item.is_object()) continue;
    FeedEntry e;
    if (const std::string* t = shell::string_member(item, "title")) e.title = *t;
    // Order matters: entry_to_item takes the first link as the item's address, so url goes in
    // before external_url and the attachments.
    if (const std::string* u = shell::string_member(item, "url")) e.links.push_back(FeedLink{*u, "alternate", std::nullopt});
    if (const std::string* u = shell::string_member(item, "external_url")) e.links.push_back(FeedLink{*u, "related", std::nullopt});
    if (const base::JsonValue* att = item.find("attachments"); att && att->is_array())
      for (const base::JsonValue& a : att->array)
        if (a.is_object())
          if (const std::string* u = shell::string_member(a, "url")) {
            // A missing mime_type stays nullopt, and entry_image then does not consider the
            // attachment.
            const std::string* type = shell::string_member(a, "mime_type");
            e.links.push_back(FeedLink{*u, "enclosure", type ? std::optional<std::string>(*type) : std::nullopt});
          }
    if (const std::string* s = shell::string_member(item, "summary")) e.summary = *s;
    // HTML is preferred to plain text because entry_image can search it for an img tag.
    if (const std::string* h = shell::string_member(item, "content_html")) e.content_body = *h;
    else if (const std::string* t = shell::string_member(item, "content_text")) e.content_body = *t;
    if (const std::string* d = shell::string_member(item, "date_published")) e.published = parse_rfc3339_date(*d);
    if (const std::string* d = shell::string_member(item, "date_modified")) e.updated = parse_rfc3339_date(*d);
    // image goes in before banner_image, so entry_image finds it first. Neither has a media type,
    // which entry_image accepts as a possible image.
    for (const char* key : {"image", "banner_image"})
      if (const std::string* u = shell::string_member(item, key)) e.media.push_back(MediaObject{{MediaItem{*u, std::nullopt}}, {}});
    feed.entries.push_back(std::move(e));
  }
  return feed;
}

}  // namespace

// Tells JSON from XML by the first character after a byte order mark and white space. An empty
// body also goes to the XML parser and fails there.
base::Result<Feed> parse_feed(std::string_view body) {
  std::string_view rest = body;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
    rest.remove_prefix(1);
  if (rest.starts_with('{')) return parse_json_feed(rest);
  // The XML parser gets the untouched body and not rest, so libxml2 sees the byte order mark when
  // it works out the encoding, and line numbers in its errors count from the start of the
  // download.
  return parse_xml_feed(body);
}

}  // namespace news
