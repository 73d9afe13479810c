// The globals read from the thread's document URL when a realm is built:
// "location", "origin" and "isSecureContext". They keep what the URL was
// then.
#include "js/document_state.h"
#include "js/realm.h"
#include "realm/global_natives.h"
#include "url/url.h"

namespace js {

namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool is_secure_context_url(std::string_view url_text) {
  std::optional<url::Url> parsed = url::parse(url_text);
  if (!parsed) return true;
  if (parsed->scheme != "http" && parsed->scheme != "ws") return true;
  std::string host = ascii_lower(parsed->host_str());
  if (host == "localhost" || host == "127.0.0.1" || host == "[::1]") return true;
  return host.size() >= 10 && host.ends_with(".localhost");
}

// The URL's components as the Location interface names them (HTML
// §7.10.4); a URL that does not parse gives its text as href only.
Value make_location_global(const GlobalBindings&) {
  const std::string text = document_url();
  std::optional<url::Url> parsed = url::parse(text);
  if (!parsed) return Value::object_from_pairs({{"href", Value::from_string(text)}});
  return Value::object_from_pairs({{"href", Value::from_string(parsed->serialize())},
                                   {"origin", Value::from_string(parsed->origin())},
                                   {"protocol", Value::from_string(parsed->protocol())},
                                   {"host", Value::from_string(parsed->host_and_port())},
                                   {"hostname", Value::from_string(parsed->host_str())},
                                   {"port", Value::from_string(parsed->port_str())},
                                   {"pathname", Value::from_string(parsed->path_str())},
                                   {"search", Value::from_string(parsed->search())},
                                   {"hash", Value::from_string(parsed->hash())}});
}

Value make_origin_global(const GlobalBindings&) {
  std::optional<url::Url> parsed = url::parse(document_url());
  return Value::from_string(parsed ? parsed->origin() : "null");
}

Value make_secure_context_global(const GlobalBindings&) { return Value::boolean(is_secure_context_url(document_url())); }

}  // namespace js
