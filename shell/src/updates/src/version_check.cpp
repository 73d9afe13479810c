/*
 * Fetches the maker's version document and turns it into a flat record of texts for the chrome.
 * check_browser_update repairs the body's encoding, parses it and hands it to update_info_from,
 * which fills gaps instead of failing. Only a failed request or invalid JSON is therefore an
 * error.
 */
#include "updates/version_check.h"

#include "base/utf8.h"
#include "shell/json_member.h"
#include "shell/json_record.h"

namespace updates {

namespace {

// Accepts a null object, so callers can pass the result of a failed lookup straight in.
std::string text_member(const base::JsonValue* object, std::string_view key) {
  const std::string* v = object ? shell::string_member(*object, key) : nullptr;
  return v ? *v : std::string();
}

}  // namespace

std::string BrowserUpdateInfo::serialize() const {
  return shell::JsonRecord()
      .string("version", version)
      .string("notes", notes)
      .string("url", url)
      .string("macos", macos)
      .string("windows", windows)
      .finish();
}

BrowserUpdateInfo update_info_from(const base::JsonValue& document, const std::string& site) {
  BrowserUpdateInfo info;
  info.version = text_member(&document, "version");
  info.notes = text_member(&document, "notes");
  const std::string* url = shell::string_member(document, "url");
  info.url = url ? *url : site + "/browser/";
  // A document that is not an object, such as [1,2], leaves this null, and both download texts
  // come out empty.
  const base::JsonValue* downloads = document.is_object() ? document.find("downloads") : nullptr;
  info.macos = text_member(downloads, "macos");
  info.windows = text_member(downloads, "windows");
  return info;
}

base::Result<BrowserUpdateInfo> check_browser_update(host::HttpClient& client, const std::string& site) {
  auto response = client.send(host::HttpRequest{"GET", site + "/api/browser/version/", {}, {}});
  if (!response) return base::fail(response.error().text);
  // Validity is tested before the move, so a good body is taken over without a copy; only a bad
  // one is decoded and encoded again.
  const std::string text = base::utf8_valid(response->body)
                               ? std::move(response->body)
                               : base::utf32_to_utf8(base::utf8_to_utf32(response->body));
  auto document = base::parse_json(text);
  if (!document) return std::unexpected(document.error());
  return update_info_from(*document, site);
}

}  // namespace updates
