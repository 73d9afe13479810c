/*
 * Checks the values the shell's chrome is built from: the product name and version constants, the
 * content security policy, the version parser and the assembled application context. The version
 * is compared across three places, namely the C++ constant, the JavaScript source under
 * OMBRIX_SOURCE_DIR and the embedded chrome assets, so a bump that misses one fails here. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ui_assets/app_context.h"
#include "ui_assets/config.h"

namespace {

TEST(AppConfig, IdentityAndTheChromesOwnVersionAgree) {
  EXPECT_EQ(ui_assets::kProductName, "Ombrix Browser");
  EXPECT_EQ(ui_assets::kVersion, "0.1.190");
  std::ifstream file(std::string(OMBRIX_SOURCE_DIR) + "/shell/ui/src/lib/version.js");
  std::stringstream text;
  text << file.rdbuf();
  std::smatch m;
  const std::string js = text.str();
  // An unreadable file gives empty text and stops here, before m[1] is read.
  ASSERT_TRUE(std::regex_search(js, m, std::regex("export const APP_VERSION = '([^']*)';")));
  EXPECT_EQ(m[1].str(), ui_assets::kVersion);
  // The built chrome carries the same text.
  auto assets = ui_assets::ChromeAssets::embedded();
  bool found = false;
  for (const auto& e : assets.entries())
    if (e.path.ends_with(".js")) {
      auto bytes = *assets.get(e.path);
      // The |= keeps an earlier hit, since one script carrying the version is enough.
      found |= std::string(bytes.begin(), bytes.end()).find("0.1.190") != std::string::npos;
    }
  EXPECT_TRUE(found);
}

TEST(AppConfig, PolicyKeepsItsDirectiveOrderWithoutTheLoopbackPort) {
  const std::string policy(ui_assets::kContentSecurityPolicy);
  EXPECT_EQ(policy.find("127.0.0.1"), std::string::npos);
  EXPECT_NE(policy.find("connect-src 'self' ipc: http://ipc.localhost;"), std::string::npos);
  size_t last = 0;
  for (std::string_view d : {"default-src", "script-src", "style-src", "img-src", "font-src", "connect-src",
                             "media-src"}) {
    size_t at = policy.find(d);
    ASSERT_NE(at, std::string::npos) << d;
    // Each directive must first appear no earlier than the one before it, so reordering the policy
    // fails even when its content is unchanged.
    EXPECT_GE(at, last) << d;
    last = at;
  }
}

TEST(AppConfig, SemanticVersionsParseStrictly) {
  EXPECT_EQ(ui_assets::parse_semantic_version("0.1.190"), (ui_assets::SemanticVersion{0, 1, 190}));
  EXPECT_EQ(ui_assets::parse_semantic_version("10.0.3"), (ui_assets::SemanticVersion{10, 0, 3}));
  // Covers missing and extra pieces, a leading zero, suffixes, stray spaces and a number too large
  // for 32 bits.
  for (std::string_view bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1..3", "a.b.c", "1.2.3-rc1", "1.2.", " 1.2.3",
                               "1.2.99999999999"})
    EXPECT_FALSE(ui_assets::parse_semantic_version(bad).has_value()) << bad;
}

TEST(AppConfig, ContextCarriesThePackageAndTheDefaultIcon) {
  auto ctx = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  EXPECT_EQ(ctx.package.name, "Ombrix Browser");
  EXPECT_EQ(ctx.package.version, (ui_assets::SemanticVersion{0, 1, 190}));
  EXPECT_EQ(ctx.package.description, "Privacy-first daily-driver browser");
  EXPECT_EQ(ctx.package.package_name, "ombrix-browser");
  EXPECT_EQ(ctx.identifier, "dev.ombrix.Browser");
  ASSERT_EQ(ctx.default_window_icon.size(), 32u * 32u * 4u);
  // Pixels are stored row by row, four bytes each: px(8, 1) starts at byte (1 * 32 + 8) * 4 = 160.
  auto px = [&](int x, int y) { return ctx.default_window_icon.subspan((y * 32 + x) * 4, 4); };
  EXPECT_EQ(px(0, 0)[3], 0) << "transparent outside the rounded corner";
  // Near the top-left edge, inside the square: the indigo accent, opaque.
  auto edge = px(8, 1);
  EXPECT_EQ(edge[3], 255);
  EXPECT_GT(edge[2], 0xD0);
  EXPECT_LT(edge[1], 0x80);
  EXPECT_TRUE(ctx.assets.contains("/index.html"));
}

}  // namespace
