// The version check and the updater against a loopback server; signatures
// made by Debian's minisign.
#include <gtest/gtest.h>

#include <fstream>

#include "service_peer.h"
#include "updates/minisign.h"
#include "updates/updater.h"
#include "updates/version_check.h"

namespace {

// A file that can't be opened gives empty text.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A key pair and a signed file, made with minisign (no password).
struct Signed {
  // Held as a member so that tests can still reach the key and signature files by path, as the
  // base64 case does.
  loopback::TempDir dir;
  std::string pub, sig, data;
  bool ok = false;
  explicit Signed(std::string_view bytes, bool legacy = false) {
    std::ofstream(dir.file("pkg"), std::ios::binary) << bytes;
    // Signing is tried only after the key pair was made. When either step fails `ok` stays false,
    // and the tests skip rather than fail on a machine without minisign.
    ok = loopback::run({"minisign", "-G", "-W", "-p", dir.file("k.pub"), "-s", dir.file("k.sec")}) &&
         loopback::run({"minisign", "-S", legacy ? "-l" : "-H", "-s", dir.file("k.sec"), "-m", dir.file("pkg"), "-t",
                        "ombrix test"});
    pub = slurp(dir.file("k.pub"));
    sig = slurp(dir.file("pkg.minisig"));
    data = std::string(bytes);
  }
};

// -w0 keeps the output on one line. The path sits in single quotes for the shell, so it must not
// contain one itself.
std::string base64(const std::string& path) {
  loopback::TempDir d;
  loopback::run({"sh", "-c", "base64 -w0 '" + path + "'"}, d.file("out"));
  return slurp(d.file("out"));
}

TEST(Minisign, VerifiesBothAlgorithmsAndRefusesChanges) {
  for (bool legacy : {false, true}) {
    Signed s("package bytes \x01\x02", legacy);
    if (!s.ok) GTEST_SKIP() << "minisign not available";
    // Line two starts with base64 of "Ed" (legacy) or "ED" (prehashed).
    EXPECT_EQ(s.sig.substr(s.sig.find('\n') + 1, 2), legacy ? "RW" : "RU") << s.sig;
    EXPECT_TRUE(updates::verify_minisign(s.pub, s.sig, s.data)) << updates::verify_minisign(s.pub, s.sig, s.data).error();
    // The configuration's form: base64 of both files.
    EXPECT_TRUE(updates::verify_minisign(base64(s.dir.file("k.pub")), base64(s.dir.file("pkg.minisig")), s.data));
    std::string flipped = s.data;
    // Turns the "k" of "package" into "j": one changed bit must be enough to fail.
    flipped[3] ^= 1;
    EXPECT_EQ(updates::verify_minisign(s.pub, s.sig, flipped).error(), "signature does not match");
    std::string comment = s.sig;
    // Leaves the file's own signature intact, so only the global signature can notice the change.
    comment.replace(comment.find("ombrix test"), 6, "evil!!");
    EXPECT_EQ(updates::verify_minisign(s.pub, comment, s.data).error(), "trusted comment signature does not match");
    Signed other("other");
    EXPECT_FALSE(updates::verify_minisign(other.pub, s.sig, s.data));
    // One line instead of four, so it fails as a malformed signature before any cryptography.
    EXPECT_FALSE(updates::verify_minisign(s.pub, "garbage", s.data));
    EXPECT_FALSE(updates::verify_minisign("garbage", s.sig, s.data));
  }
}

TEST(Updater, ConfiguredKeyIsAMinisignKey) {
  EXPECT_EQ(updates::kUpdaterPublicKey.size(), 152u);
  // Any signature fails on the signature, not on reading the key.
  Signed s("x");
  if (!s.ok) GTEST_SKIP() << "minisign not available";
  // Getting as far as the key id comparison proves that the configured key was unwrapped, decoded
  // and found to have the right length and algorithm.
  EXPECT_EQ(updates::verify_minisign(updates::kUpdaterPublicKey, s.sig, s.data).error(), "signature made by another key");
}

// Comparing as plain text would put "0.1.1000" before "0.1.190"; these cases pin the numeric
// order.
TEST(Updater, VersionsCompareByPieces) {
  EXPECT_TRUE(updates::is_newer_version("0.1.1000", "0.1.190"));
  EXPECT_TRUE(updates::is_newer_version("0.2", "0.1.190"));
  EXPECT_FALSE(updates::is_newer_version("0.1.190", "0.1.190"));
  EXPECT_FALSE(updates::is_newer_version("0.1.19", "0.1.190"));
  // The shorter version's missing fourth piece counts as 0, and 1 > 0.
  EXPECT_TRUE(updates::is_newer_version("0.1.190.1", "0.1.190"));
}

// Gives each test its own server and client. A skip in SetUp keeps the test body from running.
struct ServiceTest : ::testing::Test {
  void SetUp() override {
    if (!peer.started()) GTEST_SKIP() << "no loopback server";
  }
  service_peer::Peer peer;
  std::unique_ptr<host::HttpClient> client = host::make_http_client({});
};

TEST_F(ServiceTest, VersionDocumentDefaults) {
  struct Case {
    const char* document;
    const char* answer;
  };
  // The server's address is known only at run time, so the expected texts say PAGE and the loop
  // puts this in.
  const std::string page = peer.base() + "/browser/";
  // In order: nothing given; a version that is a number and downloads that are an array;
  // everything given plus an unknown member; a document that is not an object; and a stray 0xFF
  // byte, which must come back as U+FFFD (EF BF BD).
  const Case cases[] = {
      {"{}", R"({"version":"","notes":"","url":"PAGE","macos":"","windows":""})"},
      {R"({"version":1,"notes":"n","downloads":[1]})", R"({"version":"","notes":"n","url":"PAGE","macos":"","windows":""})"},
      {R"({"version":"0.2.0","url":"https://dl.test/","downloads":{"macos":"m","windows":"w"},"x":1})",
       R"({"version":"0.2.0","notes":"","url":"https://dl.test/","macos":"m","windows":"w"})"},
      {"[1,2]", R"({"version":"","notes":"","url":"PAGE","macos":"","windows":""})"},
      {"{\"version\":\"0.\xff\"}", "{\"version\":\"0.\xEF\xBF\xBD\",\"notes\":\"\",\"url\":\"PAGE\",\"macos\":\"\",\"windows\":\"\"}"},
  };
  for (const Case& c : cases) {
    peer.write("version.json", c.document);
    auto info = updates::check_browser_update(*client, peer.base());
    ASSERT_TRUE(info) << c.document << ": " << info.error();
    std::string expected = c.answer;
    if (size_t at = expected.find("PAGE"); at != std::string::npos) expected.replace(at, 4, page);
    EXPECT_EQ(info->serialize(), expected) << c.document;
  }
  // An HTML page in place of the document must give the JSON reader's error, not a record of empty
  // texts.
  peer.write("version.json", "<html><body>maintenance</body></html>");
  auto html = updates::check_browser_update(*client, peer.base());
  ASSERT_FALSE(html);
  EXPECT_TRUE(html.error().starts_with("json: ")) << html.error();
  // Asks a port picked as free, so the request itself fails rather than the parsing.
  auto down = updates::check_browser_update(*client, "http://127.0.0.1:" + std::to_string(loopback::free_port()));
  EXPECT_FALSE(down);
}

// Follows one signed package through check, download and staging, then varies one thing at a time.
// Later parts reuse `found` and the files served by the peer, so their order matters.
TEST_F(ServiceTest, ReleaseIsStagedOnlyWithAGoodSignature) {
  Signed s("the package");
  if (!s.ok) GTEST_SKIP() << "minisign not available";
  peer.write("pkg.bin", s.data);
  // The signature file spans several lines, so json_string has to quote and escape it to fit in a
  // JSON string.
  const std::string release = R"({"version":"0.1.1000","notes":"Fixes","pub_date":"2026-01-01T00:00:00Z",)"
                              R"("platforms":{"linux-x86_64":{"url":")" +
                              peer.url("/files/pkg.bin") + R"(","signature":)" + base::json_string(s.sig) + "}}}";
  peer.write("release.json", release);
  auto found = updates::check_for_release(*client, peer.base(), "0.1.190");
  ASSERT_TRUE(found) << found.error();
  // `found` is a result holding an optional: the line above checks for an error, this one that a
  // release is present. Both must hold before **found is used.
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->serialize("0.1.190"),
            R"({"version":"0.1.1000","currentVersion":"0.1.190","notes":"Fixes","date":"2026-01-01T00:00:00Z","url":")" +
                peer.url("/files/pkg.bin") + "\"}");
  // The same version is not newer, so the check succeeds with an empty optional.
  auto none = updates::check_for_release(*client, peer.base(), "0.1.1000");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  loopback::TempDir data;
  std::vector<std::string> events;
  auto staged = updates::download_and_stage(*client, **found, s.pub, data.path() / "updates",
                                            [&](std::string e) { events.push_back(std::move(e)); });
  ASSERT_TRUE(staged) << staged.error();
  // "the package" is 11 bytes, far below the 256 KiB step, so its one Progress event comes from
  // the final flush.
  EXPECT_EQ(events, (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":11}})",
                                              R"({"event":"Progress","data":{"chunkLength":11}})"}));
  EXPECT_EQ(staged->filename(), "ombrix-0.1.1000-linux-x86_64.pkg");
  EXPECT_EQ(slurp(staged->string()), s.data);

  // A flipped byte on the way: refused, nothing staged.
  std::string tampered = s.data;
  // Turns "t" into "T", keeping the length, so only the signature can tell the difference.
  tampered[0] ^= 0x20;
  peer.write("pkg.bin", tampered);
  loopback::TempDir other;
  auto refused = updates::download_and_stage(*client, **found, s.pub, other.path() / "updates");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "package refused: signature does not match");
  // Holds because the signature is checked before the directory is created.
  EXPECT_FALSE(std::filesystem::exists(other.path() / "updates"));

  // A larger download reports its progress in steps that add up to its length.
  updates::Release big = **found;
  big.package_url = peer.url("/big-length/1");
  std::vector<std::string> steps;
  // The call fails because the signature belongs to another package, but progress is reported
  // during the download, before that check.
  EXPECT_FALSE(updates::download_and_stage(*client, big, s.pub, other.path() / "updates",
                                           [&](std::string e) { steps.push_back(std::move(e)); }));
  // 1048576 / 262144 = 4 progress steps, and the Started event makes five.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[0], R"({"event":"Started","data":{"contentLength":1048576}})");
  double sum = 0;
  // Starts at 1 to leave out the Started event, which has no chunkLength.
  for (size_t i = 1; i < steps.size(); ++i) sum += base::parse_json(steps[i])->find("data")->find("chunkLength")->number;
  EXPECT_EQ(sum, 1048576.0);

  // A version that would leave the folder is refused even when signed.
  updates::Release evil = **found;
  evil.version = "../../x";
  // Puts the good bytes back so that the signature passes and the version text is the only reason
  // left to refuse.
  peer.write("pkg.bin", s.data);
  EXPECT_FALSE(updates::download_and_stage(*client, evil, s.pub, other.path() / "updates"));

  // The version is newer, but the only package is for another platform: that is an error, not "no
  // update".
  peer.write("release.json", R"({"version":"0.1.1000","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})");
  auto no_package = updates::check_for_release(*client, peer.base(), "0.1.190");
  ASSERT_FALSE(no_package);
  EXPECT_EQ(no_package.error(), "release has no package for linux-x86_64");
}

}  // namespace
