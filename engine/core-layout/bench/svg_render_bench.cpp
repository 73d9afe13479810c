// Icons and illustrations rendered at 512 × 512 from the parsed document,
// against librsvg rendering a loaded handle into a cairo image surface of
// the same size.
#include <benchmark/benchmark.h>
#include <librsvg/rsvg.h>

#include <string>
#include <vector>

#include "html/parser.h"
#include "layout/svg_render.h"
#include "../tests/svg_use_fan.h"

namespace {

std::string svg_illustration() {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 300'><defs>"
      "<linearGradient id='sky' x2='0' y2='1'><stop offset='0' stop-color='#369'/><stop offset='1' "
      "stop-color='#9cf'/></linearGradient><radialGradient id='sun'><stop offset='0' stop-color='#ff0'/>"
      "<stop offset='1' stop-color='#f80'/></radialGradient>"
      "<g id='tree'><rect x='-3' y='0' width='6' height='20' fill='#642'/><circle cy='-5' r='12' "
      "fill='#283'/></g></defs><rect width='400' height='300' fill='url(#sky)'/>"
      "<circle cx='320' cy='60' r='35' fill='url(#sun)'/>"
      "<path d='M0 220 Q100 160 200 210 T400 200 V300 H0 Z' fill='#5a3'/>";
  for (int i = 0; i < 30; ++i)
    s += "<use href='#tree' x='" + std::to_string(15 + i * 13) + "' y='" + std::to_string(215 + (i * 7) % 30) + "'/>";
  for (int i = 0; i < 12; ++i)
    s += "<path d='M" + std::to_string(i * 33) + " 40 c10 -10 20 -10 30 0' fill='none' stroke='white' "
         "stroke-width='2' stroke-linecap='round'/>";
  return s + "</svg>";
}

const std::vector<std::string>& svg_files() {
  static const std::vector<std::string> files = {
      // Icons on a 24 × 24 grid.
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M12 2L2 7l10 5 10-5-10-5zM2 17l10 "
      "5 10-5M2 12l10 5 10-5' fill='none' stroke='#000' stroke-width='2' stroke-linecap='round'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><circle cx='12' cy='12' r='10' fill='#1e88e5'/>"
      "<path d='M10 16.5l6-4.5-6-4.5v9z' fill='#fff'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect x='3' y='3' width='18' height='18' rx='3' "
      "fill='none' stroke='#333' stroke-width='1.5'/><path d='M7 12h10M12 7v10' stroke='#333' stroke-width='1.5'/>"
      "</svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M12 21.35l-1.45-1.32C5.4 15.36 2 12.28 "
      "2 8.5 2 5.42 4.42 3 7.5 3c1.74 0 3.41.81 4.5 2.09C13.09 3.81 14.76 3 16.5 3 19.58 3 22 5.42 22 8.5c0 "
      "3.78-3.4 6.86-8.55 11.54L12 21.35z' fill='#e53935'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><g fill='none' stroke='#555' stroke-width='2'>"
      "<circle cx='11' cy='11' r='7'/><line x1='16' y1='16' x2='21' y2='21' stroke-linecap='round'/></g>"
      "<ellipse cx='11' cy='11' rx='3' ry='2' fill='#aaa' opacity='0.5'/></svg>",
      svg_illustration(),
  };
  return files;
}

void BM_SvgRender(benchmark::State& state) {
  std::vector<dom::Document> docs;
  std::vector<dom::NodeId> roots;
  for (const std::string& f : svg_files()) {
    docs.push_back(html::parse_document(f));
    std::vector<dom::NodeId> all;
    docs.back().descendants(docs.back().root(), all);
    for (dom::NodeId id : all)
      if (docs.back().tag(id) == "svg") {
        roots.push_back(id);
        break;
      }
  }
  const auto pick = static_cast<size_t>(state.range(0));
  for (auto _ : state)
    for (size_t i = 0; i < docs.size(); ++i)
      if (pick == docs.size() || pick == i)
        benchmark::DoNotOptimize(layout::layout_svg_root(docs[i], roots[i], 512, 512, layout::pack_rgba(0, 0, 0, 255)));
}

void BM_LibrsvgRender(benchmark::State& state) {
  std::vector<RsvgHandle*> handles;
  for (const std::string& f : svg_files())
    handles.push_back(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(f.data()), f.size(), nullptr));
  const RsvgRectangle viewport{0, 0, 512, 512};
  const auto pick = static_cast<size_t>(state.range(0));
  for (auto _ : state)
    for (size_t i = 0; i < handles.size(); ++i) {
      if (pick != handles.size() && pick != i) continue;
      RsvgHandle* h = handles[i];
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
      cairo_t* cr = cairo_create(surface);
      rsvg_handle_render_document(h, cr, &viewport, nullptr);
      cairo_surface_flush(surface);
      benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  for (RsvgHandle* h : handles) g_object_unref(h);
}

// Ten uses of a group of ten uses, nine levels deep (10^9 draws as written),
// which the visit cap ends.
void BM_SvgUseFan(benchmark::State& state) {
  const dom::Document doc = html::parse_document(svg_fixtures::svg_use_fan_markup());
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  dom::NodeId root = 0;
  for (dom::NodeId id : all)
    if (doc.tag(id) == "svg") root = id;
  for (auto _ : state) benchmark::DoNotOptimize(layout::layout_svg_root(doc, root, 512, 512, layout::pack_rgba(0, 0, 0, 255)));
}
BENCHMARK(BM_SvgUseFan)->Unit(benchmark::kMillisecond);

// Argument: one file's index, or 6 for the whole set.
BENCHMARK(BM_SvgRender)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrsvgRender)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
