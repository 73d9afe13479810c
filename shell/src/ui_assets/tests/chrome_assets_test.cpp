/*
 * Tests the embedded files and the serving path above them, partly against the real set and partly
 * against small hand-made tables. The real set is compared with the front end's build directory on
 * disk, so both must come from the same build. Expected script hashes are recomputed from decoded
 * bytes and not copied into the tests. One test also runs the brotli command-line tool and writes
 * to the temporary directory.
 */
#include "ui_assets/chrome_assets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "security/digest.h"
#include "ui_assets/config.h"
#include "ui_assets/serve_asset.h"

namespace {

using ui_assets::ChromeAssets;

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds a source as a policy spells it, single quotes included, so it can be compared with the
// header's words directly.
std::string hash_source_of(std::span<const uint8_t> bytes) {
  auto digest = security::sha256(security::ByteView(bytes.data(), bytes.size()));
  return "'sha256-" + security::base64_encode(security::ByteView(digest.data(), digest.size())) + "'";
}

// The sources of one directive of a serialised policy, and every directive name in order.
std::vector<std::string> directive_sources(const std::string& policy, std::string_view name) {
  std::istringstream in(policy);
  std::string part;
  // Splits at semicolons; reading words then skips the blanks around them. The first directive of
  // the given name is used, as browsers do.
  while (std::getline(in, part, ';')) {
    std::istringstream words(part);
    std::string word;
    words >> word;
    if (word != name) continue;
    std::vector<std::string> out;
    while (words >> word) out.push_back(word);
    return out;
  }
  // An absent directive and one without sources look the same to the caller.
  return {};
}

TEST(ChromeAssets, EveryEntryDecodesTwiceToTheBuiltFile) {
  const ChromeAssets assets = ChromeAssets::embedded();
  // Without this an empty set would pass the loop below unchecked.
  ASSERT_FALSE(assets.entries().empty());
  EXPECT_TRUE(assets.contains("/index.html"));
  size_t scripts = 0;
  for (const ui_assets::AssetEntry& e : assets.entries()) {
    SCOPED_TRACE(std::string(e.path));
    auto first = assets.get(e.path);
    auto second = assets.get(e.path);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    // Both results are alive here, so equal addresses would mean a shared buffer.
    EXPECT_NE(first->data(), second->data()) << "each get decodes into its own buffer";
    // The decoded bytes are the front end's build output itself.
    std::ifstream file(std::string(OMBRIX_UI_DIST_DIR) + std::string(e.path), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<uint8_t> on_disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(*first, on_disk);
    if (e.path.ends_with(".js")) ++scripts;
  }
  // Makes sure the set has JavaScript at all, which the policy test relies on for its hashes.
  EXPECT_GT(scripts, 0u);
  // A leading part of stored paths is not an entry itself; the search lands near it and the
  // equality check refuses it.
  EXPECT_FALSE(assets.get("/assets").has_value());
  EXPECT_FALSE(assets.get("index.html").has_value()) << "look-ups are exact";
}

// The paths reach the document in different ways: "/" and "" become its name, "/index.html/" loses
// its slash, "/index" gains ".html", and the others match no candidate and take the last fallback.
TEST(ChromeAssets, UnmatchedPathsServeTheDocument) {
  const ChromeAssets assets = ChromeAssets::embedded();
  // 102401 characters with the slash, to show that length alone does not make a request fail.
  const std::string long_path = "/" + std::string(100 * 1024, 'a');
  const std::string document = text_of(*assets.get("/index.html"));
  for (const std::string& path : {std::string("/"), std::string(""), std::string("/assets/nope.js"),
                                  std::string("%2e%2e/x"), std::string("/%2e%2e/%2e%2e/etc/passwd"),
                                  std::string("/index.html/"), std::string("/index"), long_path,
                                  std::string("/%00"), std::string("/assets/")}) {
    // Cut to 40 characters so that the long path does not flood a failure message.
    SCOPED_TRACE(path.substr(0, 40));
    auto served = ui_assets::serve_asset(assets, path);
    ASSERT_TRUE(served.has_value()) << served.error();
    EXPECT_EQ(served->path, "/index.html");
    EXPECT_EQ(served->content_type, "text/html");
    EXPECT_EQ(text_of(served->bytes), document);
    EXPECT_TRUE(served->content_security_policy.has_value());
  }
}

TEST(ChromeAssets, ModulesAndStylesServeThemselvesWithTheirTypes) {
  const ChromeAssets assets = ChromeAssets::embedded();
  size_t checked = 0;
  for (const ui_assets::AssetEntry& e : assets.entries()) {
    // The document carries a policy, which the checks below rule out. A second HTML file in the
    // set would fail them.
    if (e.path == "/index.html") continue;
    auto served = ui_assets::serve_asset(assets, e.path);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->path, e.path);
    EXPECT_FALSE(served->content_security_policy.has_value());
    EXPECT_EQ(served->bytes, *assets.get(e.path));
    // Other extensions are served and compared too, but their type is not checked here.
    if (e.path.ends_with(".js")) {
      EXPECT_EQ(served->content_type, "text/javascript");
    } else if (e.path.ends_with(".css")) {
      EXPECT_EQ(served->content_type, "text/css");
    } else if (e.path.ends_with(".woff2")) {
      EXPECT_EQ(served->content_type, "font/woff2");
    }
    // A percent-encoded spelling of the same path reaches the same file.
    std::string encoded(e.path);
    // Encodes the last slash, so "/assets/a.js" becomes "/assets%2Fa.js". In a path with a single
    // slash the leading one is encoded, which works because it is dropped after decoding.
    encoded.replace(encoded.rfind('/'), 1, "%2F");
    auto again = ui_assets::serve_asset(assets, encoded);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, e.path);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
}

// The expected set is 'self' plus one hash per JavaScript file, so a missing hash fails, and so
// does an extra one such as an inline script's.
TEST(ChromeAssets, ServedPolicyHoldsSelfAndExactlyTheScriptHashes) {
  const ChromeAssets assets = ChromeAssets::embedded();
  std::set<std::string> want{"'self'"};
  // Browsers hash the script text they receive, so hashes over the stored Brotli bytes would match
  // nothing and must not appear in the policy.
  std::set<std::string> over_compressed;
  for (const ui_assets::AssetEntry& e : assets.entries()) {
    if (!e.path.ends_with(".js")) continue;
    want.insert(hash_source_of(*assets.get(e.path)));
    over_compressed.insert(hash_source_of(e.compressed()));
  }
  auto served = ui_assets::serve_asset(assets, "/");
  ASSERT_TRUE(served.has_value());
  const std::string& policy = *served->content_security_policy;
  auto script_src = directive_sources(policy, "script-src");
  EXPECT_EQ(std::set<std::string>(script_src.begin(), script_src.end()), want);
  // The set comparison hides repeats; the count shows them.
  EXPECT_EQ(script_src.size(), want.size()) << "no source twice";
  for (const std::string& h : over_compressed) EXPECT_EQ(policy.find(h), std::string::npos) << h;
  // Every other directive goes out as configured.
  const std::string configured(ui_assets::kContentSecurityPolicy);
  for (std::string_view name : {"default-src", "style-src", "img-src", "font-src", "connect-src", "media-src"})
    EXPECT_EQ(directive_sources(policy, name), directive_sources(configured, name)) << name;
  EXPECT_EQ(policy.find("14355"), std::string::npos);
}

TEST(ChromeAssets, RequestKeyDecodesAndFallsBack) {
  struct Case {
    std::string_view in, want;
  };
  // One slash goes from each end, so "//" is emptied and becomes the document while "///" leaves
  // "/". Bad or cut-off escapes stay as typed, and "%2e%2e" turns into plain dots that are merely
  // looked up as a name.
  for (const Case& c : {Case{"/", "index.html"}, Case{"", "index.html"}, Case{"//", "index.html"}, Case{"///", "/"}, Case{"/a/", "a"},
                        Case{"%2e%2e/x", "../x"}, Case{"/%41%62c", "Abc"}, Case{"/%zz", "%zz"},
                        Case{"/a%2", "a%2"}, Case{"/a%", "a%"}, Case{"/%2F", "/"}, Case{"/%25", "%"}}) {
    EXPECT_EQ(ui_assets::request_key(c.in), c.want) << c.in;
  }
}

TEST(ChromeAssets, ComposedPolicyAddsSelfOnlyWhenMissing) {
  const std::vector<std::string> hashes{"'sha256-AAAA='", "'sha256-BBBB='"};
  // 'self' is missing, so it is added after the configured source and before the hashes, which
  // keep their order.
  EXPECT_EQ(ui_assets::compose_content_security_policy("default-src 'self'; script-src https:", hashes),
            "default-src 'self'; script-src https: 'self' 'sha256-AAAA=' 'sha256-BBBB='");
  // The keyword keeps its spelling, the empty directive vanishes and the separator is rewritten as
  // "; ".
  EXPECT_EQ(ui_assets::compose_content_security_policy(" script-src 'SELF' ;;img-src data:", hashes),
            "script-src 'SELF' 'sha256-AAAA=' 'sha256-BBBB='; img-src data:");
  // No script-src: the policy stays as it is (default-src already governs scripts).
  EXPECT_EQ(ui_assets::compose_content_security_policy("default-src 'self'", hashes), "default-src 'self'");
}

// A table of made-up streams: one broken, one that would decode past the cap.
TEST(ChromeAssets, StreamsThatDoNotDecodeCountAsMissing) {
  // The real document's stream is borrowed so that the made-up table has one entry that decodes
  // and can serve as the fallback.
  const ChromeAssets real = ChromeAssets::embedded();
  const ui_assets::AssetEntry& doc = *std::find_if(real.entries().begin(), real.entries().end(),
                                                   [](const auto& e) { return e.path == "/index.html"; });
  // 17 MiB of zeros as one Brotli stream, made by the brotli tool.
  auto dir = std::filesystem::temp_directory_path() / ("ombrix-assets-" + std::to_string(::getpid()));
  // The process id in the name keeps test runs at the same time out of each other's files.
  std::filesystem::create_directories(dir);
  {
    // The inner scope closes the file, so every byte is written before the tool reads it.
    std::ofstream zeros(dir / "zeros", std::ios::binary);
    std::vector<char> block(1 << 20, 0);
    // 17 blocks of 1 MiB make 17825792 bytes, past the cap of 16777216, while the compressed
    // stream stays small.
    for (int i = 0; i < 17; ++i) zeros.write(block.data(), block.size());
  }
  ASSERT_EQ(std::system(("brotli -q 5 -f -o " + (dir / "zeros.br").string() + " " + (dir / "zeros").string()).c_str()), 0);
  std::ifstream in(dir / "zeros.br", std::ios::binary);
  // Read into memory, so the directory can be removed before the stream is used.
  std::vector<uint8_t> big((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(big.empty());
  const uint8_t garbage[] = {0x1b, 0xff, 0xff, 0xff, 0x00, 0x12, 0x34};
  // The first half of a good stream, which breaks off before its end.
  std::vector<uint8_t> truncated(doc.data, doc.data + doc.size / 2);
  // Listed in byte order of path, as the binary search needs: "big", "broken", "cut", then
  // "/index.html".
  const ui_assets::AssetEntry entries[] = {
      {"/assets/big.js", big.data(), big.size()},
      {"/assets/broken.js", garbage, sizeof garbage},
      {"/assets/cut.js", truncated.data(), truncated.size()},
      {"/index.html", doc.data, doc.size},
  };
  // No hashes are needed here. The table only views the arrays and vectors above, so they must
  // outlive the assets object.
  const ui_assets::EmbeddedTable table{entries, {}, {}};
  const ChromeAssets assets(table);
  for (std::string_view p : {"/assets/big.js", "/assets/broken.js", "/assets/cut.js"}) {
    // The entry is in the table, yet get gives nothing; serve_asset then has to take its second
    // fallback, the one after a failed decode.
    EXPECT_FALSE(assets.get(p).has_value()) << p;
    auto served = ui_assets::serve_asset(assets, p);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->path, "/index.html") << p;
  }
  // Without a decodable document the request fails.
  const ui_assets::AssetEntry only_broken[] = {{"/index.html", garbage, sizeof garbage}};
  // The request resolves to the document at once and its stream is broken, so nothing is left to
  // fall back to and an error comes back.
  const ui_assets::EmbeddedTable broken_table{only_broken, {}, {}};
  EXPECT_FALSE(ui_assets::serve_asset(ChromeAssets(broken_table), "/").has_value());
}

}  // namespace
