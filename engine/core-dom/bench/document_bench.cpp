// Building and walking a document of 100,000 nodes.
#include <benchmark/benchmark.h>

#include "dom/document.h"
#include "dom/text_walk.h"

namespace {

// A page-like tree: sections of paragraphs, each with attributes and text.
dom::Document build_page(size_t paragraphs) {
  dom::Document doc;
  dom::NodeId body = doc.create_element("body");
  (void)doc.append_child(doc.root(), body);
  dom::NodeId section = body;
  for (size_t i = 0; i < paragraphs; ++i) {
    // True at i = 0, so the first section replaces body as the parent before a paragraph is added.
    // 50,000 paragraphs make 1,000 sections and, with a text node each, 101,002 nodes including
    // body and the document node.
    if (i % 50 == 0) {
      section = doc.create_element("section");
      (void)doc.append_child(body, section);
    }
    dom::NodeId p = doc.create_element("p");
    doc.set_attribute(p, "class", "para");
    doc.set_attribute(p, "data-index", std::to_string(i));
    (void)doc.append_child(section, p);
    (void)doc.append_child(p, doc.create_text("Some paragraph text. "));
  }
  return doc;
}

void build(benchmark::State& state) {
  // The returned document dies within the iteration, so its destruction is timed along with the
  // building.
  for (auto _ : state) benchmark::DoNotOptimize(build_page(50000));
}
BENCHMARK(build)->Unit(benchmark::kMillisecond);

void walk_descendants(benchmark::State& state) {
  // Built before the loop, so only the walk is timed.
  dom::Document doc = build_page(50000);
  std::vector<dom::NodeId> out;
  for (auto _ : state) {
    // descendants appends, so the list must be emptied each time; clear keeps the capacity, and
    // later iterations measure the walk without regrowing the vector.
    out.clear();
    doc.descendants(doc.root(), out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(walk_descendants)->Unit(benchmark::kMillisecond);

void text_content(benchmark::State& state) {
  dom::Document doc = build_page(50000);
  for (auto _ : state) benchmark::DoNotOptimize(js::text_content_of(doc, doc.root()));
}
BENCHMARK(text_content)->Unit(benchmark::kMillisecond);

void attribute_lookup(benchmark::State& state) {
  dom::Document doc = build_page(1000);
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  for (auto _ : state) {
    size_t hits = 0;
    // Only the 1,000 paragraphs carry a class. The document node, body, 20 sections and 1,000 text
    // nodes are misses, so the time mixes both outcomes.
    for (dom::NodeId id : all) hits += doc.get_attribute(id, "class").has_value();
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(attribute_lookup);

// N distinct attributes set on one element and each read back, as a script
// adding them one by one does: linear in N, not quadratic.
void many_attributes_on_one_element(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  // The names are made ahead of the timed loop, which leaves string building out of the result.
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) names.push_back("data-a" + std::to_string(i));
  for (auto _ : state) {
    // A fresh document each time, so every set adds a new attribute instead of overwriting one.
    dom::Document doc;
    const dom::NodeId e = doc.create_element("div");
    for (const std::string& name : names) doc.set_attribute(e, name, "v");
    size_t hits = 0;
    for (const std::string& name : names) hits += doc.get_attribute(e, name).has_value();
    benchmark::DoNotOptimize(hits);
  }
  // Hands N to the complexity fit that Complexity() asks for.
  state.SetComplexityN(static_cast<int64_t>(count));
}
// Runs with 1024, 4096, 16384 and 65536 attributes. The multiplier has to be set before Range,
// which uses it to build that list.
BENCHMARK(many_attributes_on_one_element)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
