/*
 * Lists, prints or serves the embedded chrome assets from the command line, writing results to
 * `out` and complaints to `err`.
 */
#include "app/app.h"
#include "ui_assets/serve_asset.h"

namespace app {

namespace {

constexpr std::string_view kAssetsUsage = "usage: ombrix assets list | get PATH | serve PATH\n";

}  // namespace

// `args` starts after the word "assets". Returns 0 on success, 1 when the asset cannot be had and
// 2 for a wrong word or count of arguments.
int run_assets_command(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const ui_assets::ChromeAssets assets = ui_assets::ChromeAssets::embedded();
  if (args.size() == 1 && args[0] == "list") {
    // The path is printed with an explicit length because a string view need not end in a zero
    // byte.
    for (const ui_assets::AssetEntry& e : assets.entries()) std::fprintf(out, "%.*s\n", int(e.path.size()), e.path.data());
    return 0;
  }
  if (args.size() == 2 && args[0] == "get") {
    auto bytes = assets.get(args[1]);
    if (!bytes) {
      std::fprintf(err, "ombrix: no asset %s\n", args[1].c_str());
      return 1;
    }
    // Written by size, so binary assets with zero bytes come out whole, and no newline is added.
    std::fwrite(bytes->data(), 1, bytes->size(), out);
    return 0;
  }
  if (args.size() == 2 && args[0] == "serve") {
    auto served = ui_assets::serve_asset(assets, args[1]);
    if (!served) {
      std::fprintf(err, "ombrix: %s\n", served.error().c_str());
      return 1;
    }
    std::fprintf(out, "served: %s\ncontent-type: %.*s\n", served->path.c_str(), int(served->content_type.size()),
                 served->content_type.data());
    if (served->content_security_policy)
      std::fprintf(out, "content-security-policy: %s\n", served->content_security_policy->c_str());
    return 0;
  }
  std::fputs(kAssetsUsage.data(), err);
  return 2;
}

}  // namespace app
