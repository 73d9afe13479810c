#pragma once
// The self-updater on Linux: the release document read from the maker's
// service, the package for this platform downloaded, its minisign signature
// checked against the configured key, and the package staged under the data
// directory's updates/. Nothing is installed: the package manager does that.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "host/http_client.h"

namespace updates {

inline constexpr std::string_view kUpdaterPath = "/api/browser/updater/";
inline constexpr std::string_view kUpdaterTarget = "linux-x86_64";
// The updater's public key: base64 of a minisign public-key file.
inline constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDc4Q0VBQjUyNTc4MDIyQQpSV1FxQW5nbHRlcU0xK0NYVnRWaFN0OFBIWHhy"
    "UDJ1Rzl1OFhaR3J0L1Q1YVREV0pBMmdNZFkxUgo=";
// What "install" answers once the package is staged.
inline constexpr std::string_view kStagedText = "updates are staged; restart from your package manager";
inline constexpr size_t kPackageLimit = size_t{512} << 20;

struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string package_url;
  std::string signature;

  // The update handle the chrome gets: {"version","currentVersion","notes","date","url"}.
  std::string serialize(std::string_view current_version) const;
};

// The release document's entry for `target`: an error when the document is
// not an object, has no version, or no package with a signature for it.
base::Result<Release> release_from(const base::JsonValue& document, std::string_view target = kUpdaterTarget);

// Version texts compared piece by piece as numbers ("0.1.1000" > "0.1.190").
bool is_newer_version(std::string_view a, std::string_view b);

// The release when it is newer than `current`, nothing otherwise.
base::Result<std::optional<Release>> check_for_release(host::HttpClient& client, const std::string& site,
                                                       std::string_view current);

// Checks the package's signature and writes it to `dir`/ombrix-VERSION-TARGET.pkg
// (through a ".part" file renamed into place); the path written.
base::Result<std::filesystem::path> stage_package(const Release& release, std::string_view package,
                                                  std::string_view public_key, const std::filesystem::path& dir);

// The download's progress as the updater's events, each a JSON object:
// {"event":"Started","data":{"contentLength":N}} (no length when the server
// gave none), then {"event":"Progress","data":{"chunkLength":N}} for every
// 256 KiB or so and for the rest at the end.
using DownloadEvents = std::function<void(std::string event_json)>;
inline constexpr size_t kProgressStep = size_t{256} << 10;

// Downloads the release's package with `client` and stages it.
base::Result<std::filesystem::path> download_and_stage(host::HttpClient& client, const Release& release,
                                                       std::string_view public_key, const std::filesystem::path& dir,
                                                       const DownloadEvents& events = {});

}  // namespace updates
