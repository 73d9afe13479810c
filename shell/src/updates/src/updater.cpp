/*
 * Finds a newer release and puts its package on disk once the signature holds. check_for_release
 * fetches and parses the release document, and the Release it returns is handed by the caller to
 * download_and_stage, which fetches the package and passes the bytes to stage_package. The package
 * is held in memory until verify_minisign accepts it, so nothing is written for a refused
 * signature. No state is kept between calls; failures come back as error texts.
 */
#include "updates/updater.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "shell/json_member.h"
#include "shell/json_record.h"
#include "updates/minisign.h"

namespace updates {

namespace {

// Reads leading digits only: "190-rc1" gives 190. Empty text, text without leading digits or a
// number beyond 64 bits leaves 0.
uint64_t piece_value(std::string_view piece) {
  uint64_t v = 0;
  std::from_chars(piece.data(), piece.data() + piece.size(), v);
  return v;
}

// A version fit for a file name: digits, letters, ".", "-" and "+".
bool safe_version(std::string_view v) {
  // With "/" outside the allowed set and a leading "." refused, the name stays inside the staging
  // directory: "../../x" fails at its first character.
  if (v.empty() || v.size() > 64 || v.front() == '.') return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
          c == '+'))
      return false;
  return true;
}

}  // namespace

std::string Release::serialize(std::string_view current_version) const {
  return shell::JsonRecord()
      .string("version", version)
      .string("currentVersion", current_version)
      .string("notes", notes)
      .string("date", pub_date)
      .string("url", package_url)
      .finish();
}

base::Result<Release> release_from(const base::JsonValue& document, std::string_view target) {
  if (!document.is_object()) return base::fail("release document is not an object");
  Release r;
  const std::string* version = shell::string_member(document, "version");
  if (!version || version->empty()) return base::fail("release document has no version");
  r.version = *version;
  // "v0.2.0" becomes "0.2.0"; otherwise the first piece would read as 0 when versions are
  // compared.
  if (r.version.starts_with('v')) r.version.erase(0, 1);
  if (const std::string* notes = shell::string_member(document, "notes")) r.notes = *notes;
  if (const std::string* date = shell::string_member(document, "pub_date")) r.pub_date = *date;
  const base::JsonValue* platforms = document.find("platforms");
  // A missing or non-object "platforms" and an unknown target both end as a null entry, and so in
  // the same error below.
  const base::JsonValue* entry = platforms && platforms->is_object() ? platforms->find(target) : nullptr;
  const std::string* url = entry ? shell::string_member(*entry, "url") : nullptr;
  const std::string* signature = entry ? shell::string_member(*entry, "signature") : nullptr;
  if (!url || !signature) return base::fail("release has no package for " + std::string(target));
  r.package_url = *url;
  r.signature = *signature;
  return r;
}

bool is_newer_version(std::string_view a, std::string_view b) {
  // The first differing piece decides: "0.2" against "0.1.190" stops at 2 > 1. The loop runs until
  // both texts are used up and a missing piece counts as 0, so "1.0" and "1" are equal.
  while (!a.empty() || !b.empty()) {
    const size_t da = a.find('.'), db = b.find('.');
    const uint64_t x = piece_value(a.substr(0, da)), y = piece_value(b.substr(0, db));
    if (x != y) return x > y;
    a = da == std::string_view::npos ? std::string_view() : a.substr(da + 1);
    b = db == std::string_view::npos ? std::string_view() : b.substr(db + 1);
  }
  return false;
}

base::Result<std::optional<Release>> check_for_release(host::HttpClient& client, const std::string& site,
                                                       std::string_view current) {
  auto response = client.send(host::HttpRequest{"GET", site + std::string(kUpdaterPath), {}, {}});
  if (!response) return base::fail(response.error().text);
  auto document = base::parse_json(response->body);
  if (!document) return std::unexpected(document.error());
  auto release = release_from(*document);
  if (!release) return std::unexpected(release.error());
  // An empty optional is a success meaning nothing newer, distinct from an error.
  if (!is_newer_version(release->version, current)) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

base::Result<std::filesystem::path> stage_package(const Release& release, std::string_view package,
                                                  std::string_view public_key, const std::filesystem::path& dir) {
  // Comes before any file system call, so a refused package leaves not even the directory behind.
  if (auto ok = verify_minisign(public_key, release.signature, package); !ok)
    return base::fail("package refused: " + ok.error());
  // The signature covers the package bytes, not the version text, so the text is checked
  // separately before it becomes a file name.
  if (!safe_version(release.version)) return base::fail("package refused: unusable version text");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return base::fail("cannot make " + dir.string() + ": " + ec.message());
  const std::filesystem::path target = dir / ("ombrix-" + release.version + "-" + std::string(kUpdaterTarget) + ".pkg");
  std::filesystem::path part = target;
  part += ".part";
  {
    // The inner block closes the stream before the rename. A part file left by an earlier attempt
    // is truncated.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(package.data(), static_cast<std::streamsize>(package.size()));
    // Flushing first brings out errors still hidden in the buffer; a failed open shows up here as
    // well.
    if (!out.flush()) return base::fail("cannot write " + part.string());
  }
  // Both names are in one directory, so the finished file replaces an older one in one step and
  // the .pkg name never shows a half-written package.
  std::filesystem::rename(part, target, ec);
  if (ec) return base::fail("cannot write " + target.string() + ": " + ec.message());
  return target;
}

base::Result<std::filesystem::path> download_and_stage(host::HttpClient& client, const Release& release,
                                                       std::string_view public_key, const std::filesystem::path& dir,
                                                       const DownloadEvents& events) {
  host::HttpRequest request{"GET", release.package_url, {}, {}};
  size_t pending = 0;
  // Calling an empty std::function throws, so this runs only when `events` is set.
  auto flush = [&] {
    if (pending == 0) return;
    events(R"({"event":"Progress","data":{"chunkLength":)" + std::to_string(pending) + "}}");
    pending = 0;
  };
  if (events) {
    request.on_head = [&](std::optional<uint64_t> length) {
      events(length ? R"({"event":"Started","data":{"contentLength":)" + std::to_string(*length) + "}}"
                    : std::string(R"({"event":"Started","data":{}})"));
    };
    request.on_body = [&](size_t bytes) {
      // Chunks of 100 KiB add up to 300 KiB on the third, which is reported as one event before
      // the count restarts at 0.
      pending += bytes;
      if (pending >= kProgressStep) flush();
    };
  }
  auto response = client.send(request);
  // Sends the remainder before the response is examined, so a failed download still reports the
  // bytes that arrived.
  if (events) flush();
  if (!response) return base::fail("download failed: " + response.error().text);
  // The body of a non-2xx answer is an error page, not a package; stopping here names the real
  // cause instead of a signature failure.
  if (response->status < 200 || response->status > 299)
    return base::fail("download failed: status " + std::to_string(response->status));
  return stage_package(release, response->body, public_key, dir);
}

}  // namespace updates
