#include <set>

#include "shell/command_args.h"
#include "tabs/tab_commands.h"

namespace tabs {

namespace {

// The object's members must not repeat a key among `keys`.
base::Result<void> refuse_repeated_keys(const base::JsonValue& object, std::initializer_list<std::string_view> keys,
                                        std::string_view what) {
  std::set<std::string_view> seen;
  for (const base::JsonMember& m : object.object) {
    bool known = false;
    for (std::string_view k : keys) known |= m.first == k;
    if (known && !seen.insert(m.first).second) return base::fail("invalid " + std::string(what) + ": duplicate field `" + m.first + "`");
  }
  return {};
}

}  // namespace

base::Result<host::Rect> read_webview_rect(const base::JsonValue& value) {
  if (!value.is_object()) return base::fail("invalid rect: expected an object");
  if (auto r = refuse_repeated_keys(value, {"x", "y", "width", "height"}, "rect"); !r) return std::unexpected(r.error());
  shell::CommandArgs a(&value);
  auto x = a.real("x");
  if (!x) return std::unexpected(x.error());
  auto y = a.real("y");
  if (!y) return std::unexpected(y.error());
  auto w = a.real("width");
  if (!w) return std::unexpected(w.error());
  auto h = a.real("height");
  if (!h) return std::unexpected(h.error());
  return host::Rect{*x, *y, *w, *h};
}

base::Result<PrivacyConfig> read_privacy_config(const base::JsonValue& value) {
  if (!value.is_object()) return base::fail("invalid privacy: expected an object");
  if (auto r = refuse_repeated_keys(value, {"blockTrackers", "fingerprintResistance", "httpsOnly", "permissions", "seed", "testHooks"}, "privacy"); !r)
    return std::unexpected(r.error());
  shell::CommandArgs a(&value);
  PrivacyConfig p;
  auto block = a.boolean("blockTrackers");
  if (!block) return std::unexpected(block.error());
  auto fingerprint = a.boolean("fingerprintResistance");
  if (!fingerprint) return std::unexpected(fingerprint.error());
  auto https = a.boolean("httpsOnly");
  if (!https) return std::unexpected(https.error());
  auto seed = a.real("seed");
  if (!seed) return std::unexpected(seed.error());
  auto hooks = a.optional_boolean("testHooks");
  if (!hooks) return std::unexpected(hooks.error());
  p.block_trackers = *block;
  p.fingerprint_resistance = *fingerprint;
  p.https_only = *https;
  p.seed = *seed;
  p.test_hooks = hooks->value_or(false);
  if (const base::JsonValue* perms = a.value("permissions")) p.permissions = *perms;
  return p;
}

base::Result<CreateTabArgs> read_create_tab_args(const base::JsonValue& args) {
  shell::CommandArgs a(&args);
  CreateTabArgs out;
  auto id = a.string("tabId");
  if (!id) return std::unexpected(id.error());
  auto url = a.string("url");
  if (!url) return std::unexpected(url.error());
  const base::JsonValue* rect = a.value("rect");
  if (!rect) return base::fail("missing argument rect");
  auto r = read_webview_rect(*rect);
  if (!r) return std::unexpected(r.error());
  auto visible = a.boolean("visible");
  if (!visible) return std::unexpected(visible.error());
  auto incognito = a.boolean("incognito");
  if (!incognito) return std::unexpected(incognito.error());
  const base::JsonValue* privacy = a.value("privacy");
  if (!privacy) return base::fail("missing argument privacy");
  auto p = read_privacy_config(*privacy);
  if (!p) return std::unexpected(p.error());
  out.tab_id = std::move(*id);
  out.url = std::move(*url);
  out.rect = *r;
  out.visible = *visible;
  out.incognito = *incognito;
  out.privacy = std::move(*p);
  return out;
}

base::Result<std::vector<WebviewLayout>> read_layouts(const base::JsonValue& args) {
  shell::CommandArgs a(&args);
  const base::JsonValue* list = a.value("layouts");
  if (!list) return base::fail("missing argument layouts");
  if (!list->is_array()) return base::fail("invalid argument layouts: expected an array");
  std::vector<WebviewLayout> out;
  for (const base::JsonValue& item : list->array) {
    if (!item.is_object()) return base::fail("invalid argument layouts: expected objects");
    if (auto r = refuse_repeated_keys(item, {"tabId", "rect"}, "layout"); !r) return std::unexpected(r.error());
    shell::CommandArgs ia(&item);
    auto id = ia.string("tabId");
    if (!id) return std::unexpected(id.error());
    const base::JsonValue* rect = ia.value("rect");
    if (!rect) return base::fail("missing argument rect");
    auto r = read_webview_rect(*rect);
    if (!r) return std::unexpected(r.error());
    out.push_back(WebviewLayout{std::move(*id), *r});
  }
  return out;
}

}  // namespace tabs
