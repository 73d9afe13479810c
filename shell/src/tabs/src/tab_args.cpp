/*
 * Turns the JSON arguments of the tab commands into typed structs. Each top-level reader takes its
 * arguments through shell::CommandArgs, while nested records go through read_record and come back
 * as pointers picked by index. The first error ends the reading, and an error inside a nested
 * value is passed to refuse with the argument's name.
 */
#include "record_reader.h"
#include "shell/command_args.h"
#include "tabs/tab_commands.h"

namespace tabs {

namespace {

// The order is a contract: it fixes the indexes into read_record's result and the array form, so
// [0, 40, 800, 600] reads as x 0, y 40, width 800, height 600.
constexpr RecordField kRectFields[] = {{"x", true}, {"y", true}, {"width", true}, {"height", true}};
constexpr RecordField kLayoutFields[] = {{"tabId", true}, {"rect", true}};
// The first three have to stay in the order of the flags array in read_privacy_config, which then
// reads permissions, seed and testHooks at 3, 4 and 5.
constexpr RecordField kPrivacyFields[] = {{"blockTrackers", true}, {"fingerprintResistance", true},
                                          {"httpsOnly", true},     {"permissions", false},
                                          {"seed", true},          {"testHooks", false}};

base::Result<WebviewLayout> read_layout(const base::JsonValue& value) {
  auto f = read_record(value, "WebviewLayout", kLayoutFields);
  if (!f) return std::unexpected(f.error());
  // Both fields are required, so a successful read_record leaves no null pointer to dereference.
  auto id = read_string(*(*f)[0]);
  if (!id) return std::unexpected(id.error());
  auto rect = read_webview_rect(*(*f)[1]);
  if (!rect) return std::unexpected(rect.error());
  return WebviewLayout{std::move(*id), *rect};
}

}  // namespace

base::Result<host::Rect> read_webview_rect(const base::JsonValue& value) {
  auto f = read_record(value, "WebviewRect", kRectFields);
  if (!f) return std::unexpected(f.error());
  double n[4];
  for (size_t i = 0; i < 4; ++i) {
    auto v = read_f64(*(*f)[i]);
    if (!v) return std::unexpected(v.error());
    n[i] = *v;
  }
  // Sizes are not checked here; create_tab and layout_webviews pass the rect through
  // at_least_one_pixel.
  return host::Rect{n[0], n[1], n[2], n[3]};
}

base::Result<PrivacyConfig> read_privacy_config(const base::JsonValue& value) {
  auto f = read_record(value, "PrivacyConfig", kPrivacyFields);
  if (!f) return std::unexpected(f.error());
  PrivacyConfig p;
  bool* flags[] = {&p.block_trackers, &p.fingerprint_resistance, &p.https_only};
  for (size_t i = 0; i < 3; ++i) {
    auto b = read_bool(*(*f)[i]);
    if (!b) return std::unexpected(b.error());
    *flags[i] = *b;
  }
  // When absent, the default of PrivacyConfig stays. Any JSON type is accepted, and
  // PrivacyConfig::blocks answers false for one that is not an object.
  if ((*f)[3]) p.permissions = *(*f)[3];
  auto seed = read_f64(*(*f)[4]);
  if (!seed) return std::unexpected(seed.error());
  p.seed = *seed;
  // Null counts as absent, which gives the array form, where an element has to be present, a way
  // to leave the hooks at their default.
  if (const base::JsonValue* hooks = (*f)[5]; hooks && !hooks->is_null()) {
    auto b = read_bool(*hooks);
    if (!b) return std::unexpected(b.error());
    p.test_hooks = *b;
  }
  return p;
}

// The reading order decides which error is reported when several arguments are bad: a wrong tabId
// hides a wrong rect.
base::Result<CreateTabArgs> read_create_tab_args(const base::JsonValue& args) {
  shell::CommandArgs a(&args, "create_tab");
  CreateTabArgs out;
  auto id = a.string("tabId");
  if (!id) return std::unexpected(id.error());
  auto url = a.string("url");
  if (!url) return std::unexpected(url.error());
  const base::JsonValue* rect = a.value("rect");
  if (!rect) return a.missing("rect");
  auto r = read_webview_rect(*rect);
  if (!r) return a.refuse("rect", r.error());
  auto visible = a.boolean("visible");
  if (!visible) return std::unexpected(visible.error());
  auto incognito = a.boolean("incognito");
  if (!incognito) return std::unexpected(incognito.error());
  const base::JsonValue* privacy = a.value("privacy");
  if (!privacy) return a.missing("privacy");
  auto p = read_privacy_config(*privacy);
  if (!p) return a.refuse("privacy", p.error());
  out.tab_id = std::move(*id);
  out.url = std::move(*url);
  out.rect = *r;
  out.visible = *visible;
  out.incognito = *incognito;
  out.privacy = std::move(*p);
  return out;
}

base::Result<UpdatePrivacyArgs> read_update_privacy_args(const base::JsonValue& args) {
  shell::CommandArgs a(&args, "update_tab_privacy");
  auto id = a.string("tabId");
  if (!id) return std::unexpected(id.error());
  const base::JsonValue* privacy = a.value("privacy");
  if (!privacy) return a.missing("privacy");
  auto p = read_privacy_config(*privacy);
  if (!p) return a.refuse("privacy", p.error());
  return UpdatePrivacyArgs{std::move(*id), std::move(*p)};
}

base::Result<std::vector<WebviewLayout>> read_layouts(const base::JsonValue& args) {
  shell::CommandArgs a(&args, "layout_webviews");
  const base::JsonValue* list = a.value("layouts");
  if (!list) return a.missing("layouts");
  if (!list->is_array()) return a.refuse("layouts", invalid_type(*list, "a sequence"));
  std::vector<WebviewLayout> out;
  out.reserve(list->array.size());
  // One bad item refuses the whole list, so the caller never gets a partial layout.
  for (const base::JsonValue& item : list->array) {
    auto l = read_layout(item);
    if (!l) return a.refuse("layouts", l.error());
    out.push_back(std::move(*l));
  }
  return out;
}

}  // namespace tabs
