// External script sources: data URLs decoded in place (the media type and
// charset are not read), every other URL resolved against the page URL and
// loaded through the embedder's fetcher on the calling thread. A load that
// ends in a status outside 200-299 is an error, not a script: the body of a
// 404 page never runs.
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dom/binding_records.h"
#include "js/document_state.h"
#include "js/event_objects.h"
#include "security/digest.h"
#include "url/host.h"
#include "url/url.h"

namespace js {

namespace {

thread_local ScriptFetcher& t_script_fetcher = vm_thread_state().SCRIPT_FETCHER;
thread_local size_t& t_sources_loaded = vm_thread_state().SOURCES_LOADED;

base::Result<std::string> decode_data_url_source(std::string_view text) {
  std::string_view rest = text.substr(5);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::unexpected("malformed data url");
  const std::string_view meta = rest.substr(0, comma);
  const std::string_view payload = rest.substr(comma + 1);
  if (meta.find("base64") != std::string_view::npos) {
    std::optional<security::Bytes> bytes = security::base64_decode(payload);
    if (!bytes) return std::unexpected("bad base64 in data url");
    std::string decoded(bytes->begin(), bytes->end());
    if (!base::utf8_valid(decoded)) return std::unexpected("data url is not utf-8");
    return decoded;
  }
  return base::utf8_lossy(url::percent_decode(payload));
}

}  // namespace

void set_script_fetcher(ScriptFetcher fetcher) { t_script_fetcher = fetcher; }

bool script_fetcher_installed() { return t_script_fetcher != nullptr; }

ScriptFetcher script_fetcher() { return t_script_fetcher; }

std::optional<std::string> resolve_script_url(std::string_view text) {
  if (text.size() >= 5 && text.starts_with("data:")) return std::string(text);
  const std::optional<url::Url> base = url::parse(document_url());
  const std::optional<url::Url> target = url::parse(text, base);
  if (!target) return std::nullopt;
  return target->serialize();
}

void reset_script_source_count() { t_sources_loaded = 0; }

namespace {

// A resolved URL fetched within the run's bounds, a 2xx answer only.
base::Result<ScriptResponse> fetch_source_response(std::string_view text, std::string& target) {
  const std::optional<std::string> resolved = resolve_script_url(text);
  if (!resolved) return std::unexpected("cannot resolve script url " + std::string(text));
  target = *resolved;
  if (t_sources_loaded >= kMaxScriptSourcesPerRun) return std::unexpected("too many script sources");
  if (!t_script_fetcher) return std::unexpected("no network for script sources");
  ++t_sources_loaded;
  base::Result<ScriptResponse> response = t_script_fetcher(target);
  if (!response) return std::unexpected(response.error());
  if (response->status < 200 || response->status > 299)
    return std::unexpected("script load failed: status " + std::to_string(response->status));
  if (response->text.size() > kMaxScriptSourceBytes) return std::unexpected("script source too large");
  return response;
}

}  // namespace

base::Result<std::string> fetch_script_source(std::string_view text) {
  if (text.size() >= 5 && text.starts_with("data:")) return decode_data_url_source(text);
  std::string target;
  base::Result<ScriptResponse> response = fetch_source_response(text, target);
  if (!response) return std::unexpected(response.error());
  return std::move(response->text);
}

base::Result<DocumentSource> fetch_document_source(std::string_view text) {
  if (text.size() >= 5 && text.starts_with("data:")) {
    base::Result<std::string> decoded = decode_data_url_source(text);
    if (!decoded) return std::unexpected(decoded.error());
    // The data URL's own type, up to its parameters or its comma.
    std::string_view type = text.substr(5, text.find_first_of(";,") - 5);
    std::string essence = base::to_ascii_lower(base::trim_ascii_space(type));
    return DocumentSource{std::move(*decoded), essence.empty() ? "text/plain" : essence, std::string(text)};
  }
  std::string target;
  base::Result<ScriptResponse> response = fetch_source_response(text, target);
  if (!response) return std::unexpected(response.error());
  std::string_view type = response->content_type;
  std::string essence = base::to_ascii_lower(base::trim_ascii_space(type.substr(0, type.find(';'))));
  return DocumentSource{std::move(response->text), essence.empty() ? "text/html" : std::move(essence),
                        response->url.empty() ? target : std::move(response->url), std::move(response->content_type)};
}

}  // namespace js
