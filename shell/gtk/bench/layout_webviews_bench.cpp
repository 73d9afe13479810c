// The layout of 50 tab views of one window by `tabs::layout_webviews` over
// the GTK platform, against the bare GTK calls that place the same views
// (gtk_fixed_move and gtk_widget_set_size_request). Needs a display: run
// under xvfb-run. Every round moves all 50 views by one pixel.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "gtk_platform_impl.h"
#include "tabs/tab_commands.h"

namespace {

constexpr int kViews = 50;

struct Scene {
  std::optional<ui_assets::AppContext> context;
  std::unique_ptr<gtkhost::GtkPlatform> platform;
  std::vector<std::string> labels;
  GtkWidget* fixed = nullptr;
  bool ready = false;
};

// Kept until exit: the views go down with the process, not with static destructors.
Scene& scene() {
  static Scene& s = *[] {
    auto* made = new Scene;
    Scene& out = *made;
    if (!gtk_init_check(nullptr, nullptr)) return made;
    base::run_with_stack(base::kContextBuilderStack, [&] {
      out.context.emplace(ui_assets::build_app_context(ui_assets::ChromeAssets::embedded()));
    });
    out.platform = std::make_unique<gtkhost::GtkPlatform>(*out.context, std::string());
    if (!out.platform->create_window("main", {"bench", 1280, 820, 0, 0})) return made;
    for (int i = 0; i < kViews; ++i) {
      host::WebViewOptions tab;
      tab.tab = true;
      // No page: the views are placed, never loaded.
      tab.url = "about:blank";
      tab.rect = {0, 0, 100, 100};
      std::string label = "tab-" + std::to_string(i);
      if (!out.platform->create_webview("main", label, tab)) return made;
      out.labels.push_back(std::move(label));
    }
    out.fixed = gtk_widget_get_parent(out.platform->widget_of(out.labels.front()));
    out.ready = out.fixed != nullptr;
    return made;
  }();
  return s;
}

std::vector<tabs::WebviewLayout> layouts_at(const Scene& s, int shift) {
  std::vector<tabs::WebviewLayout> out;
  for (int i = 0; i < kViews; ++i)
    out.push_back({s.labels[i], {double(10 * (i % 10) + shift), double(80 + 10 * (i / 10)), 640, 480}});
  return out;
}

void BM_layout_webviews(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ready) return state.SkipWithError("no display");
  const std::vector<tabs::WebviewLayout> a = layouts_at(s, 0), b = layouts_at(s, 1);
  bool flip = false;
  for (auto _ : state) {
    auto r = tabs::layout_webviews(*s.platform, "main", flip ? b : a);
    benchmark::DoNotOptimize(r);
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_layout_webviews);

void BM_bare_gtk_fixed_move(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ready) return state.SkipWithError("no display");
  std::vector<GtkWidget*> widgets;
  for (const std::string& l : s.labels) widgets.push_back(s.platform->widget_of(l));
  const std::vector<tabs::WebviewLayout> a = layouts_at(s, 0), b = layouts_at(s, 1);
  bool flip = false;
  for (auto _ : state) {
    const auto& l = flip ? b : a;
    for (int i = 0; i < kViews; ++i) {
      gtk_fixed_move(GTK_FIXED(s.fixed), widgets[i], int(l[i].rect.x), int(l[i].rect.y));
      gtk_widget_set_size_request(widgets[i], int(l[i].rect.width), int(l[i].rect.height));
    }
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_bare_gtk_fixed_move);

}  // namespace
