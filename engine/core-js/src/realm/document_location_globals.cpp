// The globals read from the thread's document URL: "location" (live), and
// "origin" and "isSecureContext", which keep what the URL was when the realm
// was built.
#include "js/document_state.h"
#include "js/page_location.h"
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

// The one Location object of the realm: its getters read the document URL
// as it is at each read.
Value make_location_global(const GlobalBindings&) { return make_location_object(); }

Value make_origin_global(const GlobalBindings&) {
  std::optional<url::Url> parsed = url::parse(document_url());
  return Value::from_string(parsed ? parsed->origin() : "null");
}

Value make_secure_context_global(const GlobalBindings&) { return Value::boolean(is_secure_context_url(document_url())); }

}  // namespace js
