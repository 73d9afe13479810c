// Location objects (HTML §7.10.4) over the thread's document URL: every
// getter parses the URL as it is at the moment of the read, so all Location
// objects show the same address. Only hash, search and pathname write.
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/input_delivery.h"
#include "js/page_location.h"
#include "dom/document.h"
#include "url/host.h"
#include "url/setters.h"
#include "url/url.h"

namespace js {

namespace {

// Names are compared exactly, and an unknown one yields an empty text, not an error. The protocol
// text carries its colon, which page_origin relies on when it compares with "http:".
std::string component_text(const url::Url& u, std::string_view name) {
  if (name == "href") return u.serialize();
  if (name == "protocol") return u.protocol();
  if (name == "host") return u.host_and_port();
  if (name == "hostname") return u.host_str();
  if (name == "port") return u.port_str();
  if (name == "pathname") return u.path_str();
  if (name == "search") return u.search();
  if (name == "hash") return u.hash();
  if (name == "origin") return u.origin();
  return {};
}

// The component is a template argument because a native is a bare function pointer with no room
// for captured state. Each instance ignores its receiver, so a getter taken off its object and
// called alone still answers for the document's URL.
template <const char* Name>
Completion location_getter(const Value&, const Value*, size_t) {
  return Completion::normal(location_part(Name));
}

// Named arrays rather than literals: a string literal cannot be a template argument, while an
// array with static storage can.
constexpr char kHref[] = "href", kProtocol[] = "protocol", kHost[] = "host", kHostname[] = "hostname",
               kPort[] = "port", kPathname[] = "pathname", kSearch[] = "search", kHash[] = "hash",
               kOrigin[] = "origin";

std::string argument_text(const Value* args, size_t argc) { return arg_at(args, argc, 0).to_string(); }

Completion location_set_hash(const Value&, const Value* args, size_t argc) {
  std::string text = argument_text(args, argc);
  // The comparison converts to 0 or 1, the number of characters to drop: "#top" passes "top",
  // "##a" passes "#a", and "#" alone passes an empty text. The view points into the local string,
  // which outlives the call.
  navigate_location("hash", std::string_view(text).substr(!text.empty() && text[0] == '#'));
  return Completion::normal(Value());
}

Completion location_set_search(const Value&, const Value* args, size_t argc) {
  std::string text = argument_text(args, argc);
  navigate_location("search", std::string_view(text).substr(!text.empty() && text[0] == '?'));
  return Completion::normal(Value());
}

Completion location_set_pathname(const Value&, const Value* args, size_t argc) {
  // Nothing is stripped here, unlike in the hash and search setters; the text reaches the URL
  // setter as given.
  navigate_location("pathname", argument_text(args, argc));
  return Completion::normal(Value());
}

Completion answer_null(const Value&, const Value*, size_t) { return Completion::normal(Value::null()); }
Completion answer_false(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }

}  // namespace

// Works from the document URL's raw text, so it has an answer even when that text does not parse:
// href gives the text unchanged, origin gives the string "null" (not the null value), and the
// others give an empty string.
Value location_part(std::string_view component) {
  const std::string text = document_url();
  std::optional<url::Url> parsed = url::parse(text);
  if (!parsed) {
    if (component == "href") return Value::from_string(text);
    if (component == "origin") return Value::from_str("null");
    return Value::from_str("");
  }
  return Value::from_string(component_text(*parsed, component));
}

// Narrower than the "origin" component: it has a value only for an http or https document with a
// non-empty host, and callers must handle nullopt for the rest. The port is joined on only when
// port_str has one, so host "h" with port "8080" ends in "h:8080" and without a port in "h".
std::optional<std::string> page_origin() {
  std::optional<url::Url> parsed = url::parse(document_url());
  if (!parsed) return std::nullopt;
  const std::string protocol = parsed->protocol();
  if (protocol != "http:" && protocol != "https:") return std::nullopt;
  const std::string host = parsed->host_str();
  if (host.empty()) return std::nullopt;
  const std::string port = parsed->port_str();
  return port.empty() ? protocol + "//" + host : protocol + "//" + host + ":" + port;
}

// Edits one component of a freshly parsed copy and writes the whole URL back. If the document URL
// does not parse, or the component is not one of the three, the document URL stays as it was.
void navigate_location(std::string_view component, std::string_view text) {
  std::optional<url::Url> parsed = url::parse(document_url());
  if (!parsed) return;
  // The setter's text has its one leading "#" or "?" removed already; an
  // empty text removes the component (HTML §7.10.4.4 hash and search setters).
  if (component == "hash") {
    if (text.empty()) parsed->fragment.reset();
    else url::set_component(*parsed, url::Component::Hash, text);
  } else if (component == "search") {
    if (text.empty()) parsed->query.reset();
    else url::set_component(*parsed, url::Component::Search, text);
  } else if (component == "pathname") {
    // An empty text is passed on too: the path has no reset branch as the fragment and query do.
    url::set_component(*parsed, url::Component::Pathname, text);
  } else {
    return;
  }
  // The one write of the change; the getters parse this text on their next read, so no Location
  // object needs updating.
  set_document_url(parsed->serialize());
}

// Falls back instead of failing: if the page's URL or the resolved one does not parse, the text
// comes back untouched, so the result may not be a valid URL. The empty text is answered first
// because resolving it against the base would drop the page's fragment.
std::string resolve_page_url(std::string_view text) {
  const std::string page = document_url();
  if (text.empty()) return page;
  std::optional<url::Url> base = url::parse(page);
  if (!base) return std::string(text);
  std::optional<url::Url> resolved = url::parse(text, &*base);
  return resolved ? resolved->serialize() : std::string(text);
}

// location.href = URL, assign(URL) and replace(URL) (HTML §7.2.3): the page
// asks the embedder to navigate to the URL resolved against the document's.
Completion location_navigate(const Value&, const Value* args, size_t argc) {
  // Only records the request; unlike the hash, search and pathname setters, this path does not go
  // through navigate_location.
  record_navigation_url(resolve_page_url(argument_text(args, argc)));
  return Completion::normal(Value());
}

Value make_location_object() {
  // An ancestor list that is permanently empty: length 0, item gives null for whatever index,
  // contains gives false.
  Value ancestor_origins = Value::object_from_pairs({{"length", Value::number(0)},
                                                     {"item", Value::new_native(answer_null)},
                                                     {"contains", Value::new_native(answer_false)}});
  // The object stores no address, only natives under "__get_" and "__set_" names. Protocol, host,
  // hostname, port and origin have a getter alone. Setting href, assign and replace share one
  // native, so the recorded request does not tell them apart.
  return Value::object_from_pairs({
      {"__get_href", Value::new_native(location_getter<kHref>)},
      {"__get_protocol", Value::new_native(location_getter<kProtocol>)},
      {"__get_host", Value::new_native(location_getter<kHost>)},
      {"__get_hostname", Value::new_native(location_getter<kHostname>)},
      {"__get_port", Value::new_native(location_getter<kPort>)},
      {"__get_pathname", Value::new_native(location_getter<kPathname>)},
      {"__get_search", Value::new_native(location_getter<kSearch>)},
      {"__get_hash", Value::new_native(location_getter<kHash>)},
      {"__get_origin", Value::new_native(location_getter<kOrigin>)},
      {"toString", Value::new_native(location_getter<kHref>)},
      {"__set_hash", Value::new_native(location_set_hash)},
      {"__set_search", Value::new_native(location_set_search)},
      {"__set_pathname", Value::new_native(location_set_pathname)},
      {"__set_href", Value::new_native(location_navigate)},
      {"assign", Value::new_native(location_navigate)},
      {"replace", Value::new_native(location_navigate)},
      {"reload", Value::new_native(noop_native)},
      {"ancestorOrigins", std::move(ancestor_origins)},
  });
}

void set_indicated_part(dom::Document& doc, std::string_view url) {
  const size_t hash = url.find('#');
  // Splits at the first "#", so "p#a%20b" sets "a b". A URL without "#" and one ending in "#" both
  // set the empty string, which also replaces an earlier target.
  doc.set_target_fragment(hash == std::string_view::npos ? std::string() : url::percent_decode(url.substr(hash + 1)));
}

}  // namespace js
