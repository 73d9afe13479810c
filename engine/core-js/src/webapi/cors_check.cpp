// The CORS protocol without preflight (Fetch §3.2, §4.8): what may leave
// for another origin, and whether its response may be read. A cross-origin
// request that would need a preflight is refused instead of preflighted, and
// a page of a public address may not reach loopback or private addresses
// (Private Network Access, where the draft refuses without a preflight too).
#include <algorithm>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "js/document_state.h"
#include "js/page_fetch.h"
#include "url/url.h"
#include "webapi/parsed_page_url.h"

namespace js {

namespace {

// Loopback and private hosts: localhost names, 127/8, 10/8, 172.16/12,
// 192.168/16, 169.254/16, ::1, fc00::/7 and fe80::/10.
bool is_local_host(const url::Host& host) {
  switch (host.kind) {
    case url::Host::Kind::Domain:
      return host.text == "localhost" || host.text.ends_with(".localhost");
    case url::Host::Kind::Ipv4: {
      const uint32_t a = host.ipv4;
      return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8 || (a >> 16) == 0xA9FE ||
             a == 0;
    }
    case url::Host::Kind::Ipv6: {
      const auto& p = host.ipv6;
      const bool loopback = std::all_of(p.begin(), p.end() - 1, [](uint16_t v) { return v == 0; }) && p[7] == 1;
      return loopback || (p[0] & 0xFE00) == 0xFC00 || (p[0] & 0xFFC0) == 0xFE80;
    }
    default:
      return false;
  }
}

}  // namespace

// Fetch §2.2.2 CORS-safelisted request headers (the ones a page may set).
bool is_cors_safelisted_request_header(std::string_view lower_name, std::string_view value) {
  if (value.size() > 128) return false;
  if (lower_name == "accept" || lower_name == "accept-language" || lower_name == "content-language") return true;
  if (lower_name != "content-type") return false;
  std::string essence = base::to_ascii_lower(value.substr(0, value.find(';')));
  while (!essence.empty() && (essence.back() == ' ' || essence.back() == '\t')) essence.pop_back();
  return essence == "application/x-www-form-urlencoded" || essence == "multipart/form-data" || essence == "text/plain";
}

// The Fetch standard's forbidden request headers: the network stack drops
// them, so they never make a request non-simple.
bool is_forbidden_request_header(std::string_view lower) {
  static constexpr std::string_view kForbidden[] = {
      "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
      "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin",
      "referer", "set-cookie", "te", "trailer", "transfer-encoding", "upgrade", "via"};
  for (std::string_view name : kForbidden)
    if (lower == name) return true;
  return lower.starts_with("proxy-") || lower.starts_with("sec-");
}

namespace {

bool is_simple_method(const std::string& method) {
  const std::string upper = base::to_ascii_upper(method);
  return upper == "GET" || upper == "HEAD" || upper == "POST";
}

}  // namespace

std::string cors_request_check(ScriptFetchRequest& request) {
  std::optional<url::Url> parsed;
  if (!request.parsed_url) parsed = url::parse(request.url);
  const url::Url* target = request.parsed_url ? &*request.parsed_url : parsed ? &*parsed : nullptr;
  if (!target) return "bad url";
  if (target->scheme == "data") return {};
  if (request_port_blocked(*target)) return "bad port";
  const std::string& page_origin = parsed_page_origin();
  request.page_origin = page_origin;
  if (same_origin_as_page(*target)) return {};
  if (private_network_refused(*target)) return "cors";
  if (request.no_cors) return {};
  if (!is_simple_method(request.method)) return "cors";
  for (const auto& [name, value] : request.headers) {
    const std::string lower = base::to_ascii_lower(name);
    if (!is_forbidden_request_header(lower) && !is_cors_safelisted_request_header(lower, value)) return "cors";
  }
  request.origin = page_origin;
  return {};
}

namespace {

// The response's header pairs with lower-cased names and normalised values.
HeaderPairs lowered_names(const HeaderPairs& headers) {
  HeaderPairs out;
  for (const auto& [name, value] : headers) out.emplace_back(base::to_ascii_lower(name), normalize_header_value(value));
  return out;
}

}  // namespace

bool cors_response_allowed(const ScriptFetchRequest& request, const ScriptFetchResult& result) {
  // A same-origin request that a redirect took to another origin is read
  // only as a CORS request would be; it carried no Origin, so it is refused.
  if (!request.origin) {
    if (request.no_cors || result.url.empty() || result.url == request.url) return true;
    std::optional<url::Url> final_url = url::parse(result.url);
    return final_url && final_url->origin() == request.page_origin;
  }
  // Fetch §4.9 CORS check: a credentialed read needs the page origin itself
  // (not "*") and Access-Control-Allow-Credentials "true".
  const bool credentialed = request.credentials == ScriptFetchRequest::Credentials::Include;
  const HeaderPairs headers = lowered_names(result.headers);
  const std::optional<std::string> allowed = combined_header_value(headers, "access-control-allow-origin");
  if (!allowed || (*allowed == "*" && credentialed)) return false;
  if (*allowed != "*" && *allowed != *request.origin) return false;
  return !credentialed || combined_header_value(headers, "access-control-allow-credentials") == "true";
}

ScriptFetchRequest::Credentials credentials_mode(std::string_view name) {
  if (name == "omit") return ScriptFetchRequest::Credentials::Omit;
  if (name == "include") return ScriptFetchRequest::Credentials::Include;
  return ScriptFetchRequest::Credentials::SameOrigin;
}

// Fetch §4.1 main fetch step 14: a basic filtered response drops
// Set-Cookie and Set-Cookie2; a CORS filtered one keeps only the
// CORS-safelisted response headers and those Access-Control-Expose-Headers
// names ("*" exposes all but those two).
void filter_response_headers(const ScriptFetchRequest& request, ScriptFetchResult& result) {
  std::vector<std::string> exposed;
  bool expose_all = false;
  if (request.origin) {
    for (const auto& [name, value] : result.headers) {
      if (base::to_ascii_lower(name) != "access-control-expose-headers") continue;
      std::string_view rest = value;
      while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string item = normalize_header_value(rest.substr(0, comma));
        if (item == "*") expose_all = true;
        else if (!item.empty()) exposed.push_back(base::to_ascii_lower(item));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
  }
  static constexpr std::string_view kSafelisted[] = {"cache-control", "content-language", "content-length",
                                                     "content-type",  "expires",          "last-modified", "pragma"};
  std::erase_if(result.headers, [&](const auto& header) {
    const std::string_view name = header.first;
    if (base::equals_ignore_ascii_case(name, "set-cookie") || base::equals_ignore_ascii_case(name, "set-cookie2"))
      return true;
    if (!request.origin || expose_all) return false;
    const std::string lower = base::to_ascii_lower(name);
    for (std::string_view name : kSafelisted)
      if (lower == name) return false;
    return std::find(exposed.begin(), exposed.end(), lower) == exposed.end();
  });
}

ScriptFetchResult fetch_with_cors(ScriptFetchRequest request, RequestFetcher fetcher) {
  if (request.url.starts_with("data:")) return data_url_result(request.url);
  ScriptFetchResult refused;
  refused.error = cors_request_check(request);
  if (!refused.error.empty()) return refused;
  if (!fetcher) {
    refused.error = "no network";
    return refused;
  }
  attach_cookie_jar(request);
  return run_fetch_request(request, fetcher);
}

ScriptFetchResult run_fetch_request(const ScriptFetchRequest& request, RequestFetcher fetcher) {
  ScriptFetchResult result = fetcher(request);
  check_fetch_result(request, result);
  return result;
}

void check_fetch_result(const ScriptFetchRequest& request, ScriptFetchResult& result) {
  if (result.error.empty() && !cors_response_allowed(request, result)) {
    result = ScriptFetchResult{};
    result.error = "cors";
  }
  filter_response_headers(request, result);
}

bool private_network_refused(const url::Url& target) {
  const std::optional<url::Url>& page = parsed_page_url();
  const bool page_local = page && page->host && is_local_host(*page->host);
  return !page_local && target.host && is_local_host(*target.host);
}

namespace {

struct PageUrlCache {
  std::string text;
  std::optional<url::Url> parsed;
  std::string origin;  // the parsed URL's origin, "null" without one
  bool filled = false;
};

const PageUrlCache& page_url_cache() {
  thread_local PageUrlCache cache;
  // The document URL compared where it is kept: most calls find it unchanged.
  if (cache.filled && *vm_thread_state().DOCUMENT_URL.borrow() == cache.text) return cache;
  std::string now = document_url();
  if (!cache.filled || now != cache.text) {
    cache.parsed = url::parse(now);
    cache.origin = cache.parsed ? cache.parsed->origin() : std::string("null");
    cache.text = std::move(now);
    cache.filled = true;
  }
  return cache;
}

// The schemes whose origin is the (scheme, host, port) tuple (URL §4.5 origin).
bool is_tuple_origin_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

bool same_host(const url::Host& a, const url::Host& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case url::Host::Kind::Ipv4: return a.ipv4 == b.ipv4;
    case url::Host::Kind::Ipv6: return a.ipv6 == b.ipv6;
    case url::Host::Kind::Empty: return true;
    default: return a.text == b.text;
  }
}

}  // namespace

const std::optional<url::Url>& parsed_page_url() { return page_url_cache().parsed; }

const std::string& parsed_page_origin() { return page_url_cache().origin; }

bool same_origin_as_page(const url::Url& target) {
  const PageUrlCache& page = page_url_cache();
  if (page.origin == "null") return false;
  // Two tuple origins are the same when their parts are, which spares
  // serialising the target's host for each load.
  if (page.parsed && is_tuple_origin_scheme(page.parsed->scheme) && is_tuple_origin_scheme(target.scheme)) {
    const url::Url& p = *page.parsed;
    return p.scheme == target.scheme && p.port == target.port && p.host.has_value() == target.host.has_value() &&
           (!p.host || same_host(*p.host, *target.host));
  }
  return page.origin == target.origin();
}

}  // namespace js
