// The text measurer over a long article's words as layout asks for them
// (repeats included), with fresh and with warm caches, against HarfBuzz's
// hb_shape plus the advance sum of the same words in the same font; and the
// system-font resolution of a framework-sized sheet, cold and warm.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "layout/font_faces.h"
#include "shot/face_registry.h"
#include "shot/font_set.h"
#include "shot/text_measurer.h"

namespace {

// The measurer and HarfBuzz benchmarks both load this one file, so their times are for the same
// font.
constexpr const char* kArticleFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// A path that can't be opened gives an empty vector rather than an error; callers test for
// emptiness and skip their benchmark.
std::vector<uint8_t> read_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// About 20,000 words drawn from a 3,000-word vocabulary with a Zipf-like
// spread, as in running English text.
const std::vector<std::string>& article_words() {
  // Built once, on the first call; every later call returns the same vector, so all the article
  // benchmarks go through identical words.
  static const std::vector<std::string> words = [] {
    // The fixed seed makes the word list repeat from run to run with the same standard library.
    std::mt19937 rng(7);
    std::vector<std::string> vocabulary;
    const std::string letters = "etaoinshrdlucmfwypvbgkjqxz";
    std::uniform_int_distribution<int> length(1, 11);
    // Index 0 ('e') comes up with chance 0.18, index 1 ('t') with 0.82 * 0.18, about 0.15, and so
    // on down the string. The distribution has no upper end, so the min below gives every draw
    // past the last letter to 'z'.
    std::geometric_distribution<int> letter(0.18);
    for (int i = 0; i < 3000; ++i) {
      std::string w;
      for (int n = length(rng); n > 0; --n) w += letters[std::min<size_t>(letter(rng), letters.size() - 1)];
      // Lengths start at 1, so w[0] exists, and it is still a lower-case ASCII letter here, 32
      // above its capital.
      if (i % 7 == 0) w[0] = static_cast<char>(w[0] - 32);
      if (i % 11 == 0) w += ',';
      vocabulary.push_back(w);
    }
    std::vector<std::string> out;
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 20000; ++i) {
      // The power lies between 1 and 3000, so taking 1 off after truncation can't wrap below zero.
      // A draw of 0 gives rank 0 and a draw of 0.5 gives 54.77, hence rank 53: about half of all
      // words come from the first 54 entries.
      const auto rank = static_cast<size_t>(std::pow(3000.0, u(rng))) - 1;
      out.push_back(vocabulary[std::min<size_t>(rank, vocabulary.size() - 1)]);
    }
    return out;
  }();
  return words;
}

// Reads and parses the file anew on each call. The result holds one face, or none when the file is
// missing or doesn't parse.
std::vector<paint::FontFace> article_faces() {
  std::vector<paint::FontFace> faces;
  if (auto face = paint::FontFace::from_bytes(read_bytes(kArticleFont))) faces.push_back(std::move(*face));
  return faces;
}

// Warm keeps one measurer for all iterations, so later passes find what the first one cached; cold
// builds a new one for each pass.
void measure_article(benchmark::State& state, bool warm) {
  if (article_faces().empty()) {
    state.SkipWithError("fonts-liberation2 is not installed");
    return;
  }
  // All three are installed empty before a measurer exists, so both modes start from the same
  // layout state.
  layout::install_font_registry({});
  layout::install_slot_sizes({});
  layout::install_size_curves({});
  std::optional<shot::TextMeasurer> measurer;
  if (warm) measurer.emplace(article_faces());
  uint64_t calls = 0, hits = 0;
  for (auto _ : state) {
    if (!warm) {
      // Keeps the font read, the parse and the destruction of the previous measurer out of the
      // cold time.
      state.PauseTiming();
      measurer.emplace(article_faces());
      state.ResumeTiming();
    }
    // A copy, so that the differences taken after the pass count this pass alone.
    const auto before = measurer->counters();
    float total = 0;
    for (const std::string& w : article_words()) {
      total += measurer->measure(w, 16, false, layout::FontFamily::sans_serif());
      total += measurer->space_width(16, layout::FontFamily::sans_serif());
    }
    benchmark::DoNotOptimize(total);
    calls += measurer->counters().measure_calls - before.measure_calls;
    hits += measurer->counters().width_hits - before.width_hits;
  }
  state.counters["width_hit_ratio"] = calls ? static_cast<double>(hits) / static_cast<double>(calls) : 0;
  // An item is a word together with the space measured after it.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * article_words().size()));
}

void BM_MeasureArticleCold(benchmark::State& state) { measure_article(state, false); }
void BM_MeasureArticleWarm(benchmark::State& state) { measure_article(state, true); }
BENCHMARK(BM_MeasureArticleCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureArticleWarm)->Unit(benchmark::kMillisecond);

void BM_HarfBuzzArticle(benchmark::State& state) {
  const std::vector<uint8_t> bytes = read_bytes(kArticleFont);
  if (bytes.empty()) {
    state.SkipWithError("fonts-liberation2 is not installed");
    return;
  }
  // Read-only mode makes HarfBuzz use the bytes in place, without a copy, so `bytes` must outlive
  // the blob.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // A new hb_font_t is scaled to the face's units per em, so advances come back in font units and
  // need this divisor.
  const unsigned upem = hb_face_get_upem(face);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    float total = 0;
    for (const std::string& w : article_words()) {
      // The space is shaped on its own after each word, matching the measure and space_width pair
      // of the measurer's loop.
      for (const char* text : {w.c_str(), " "}) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text, -1, 0, -1);
        // Clearing the buffer also resets its direction, script and language, and hb_shape needs a
        // direction, so they are guessed again for each text.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        int32_t units = 0;
        for (unsigned i = 0; i < count; ++i) units += pos[i].x_advance;
        // Font units to pixels at size 16: 1024 units at 2048 per em give 8.
        total += static_cast<float>(units) * 16.0f / static_cast<float>(upem);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * article_words().size()));
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_HarfBuzzArticle)->Unit(benchmark::kMillisecond);

// A sheet the size of a CSS framework's: 2,000 rules, a tenth naming font stacks.
const std::string& framework_sheet() {
  static const std::string sheet = [] {
    const char* stacks[] = {
        "system-ui,-apple-system,\"Segoe UI\",Roboto,\"Helvetica Neue\",\"Noto Sans\",\"Liberation Sans\",Arial,sans-serif",
        "SFMono-Regular,Menlo,Monaco,Consolas,\"Liberation Mono\",\"Courier New\",monospace",
        "Georgia,\"Times New Roman\",Times,serif",
    };
    std::string out;
    for (int i = 0; i < 2000; ++i) {
      out += ".c" + std::to_string(i) + "{margin:0 0 1rem;padding:.375rem .75rem;color:#212529;";
      // i / 10 % 3 takes the stacks in turn: rule 0 gets the first, 10 the second, 20 the third,
      // 30 the first again.
      if (i % 10 == 0) out += std::string("font-family:") + stacks[i / 10 % 3] + ";";
      // Multiples of 50 get both declarations, so a family list also appears inside the shorthand.
      if (i % 25 == 0) out += "font:italic 700 1rem/1.5 Verdana, Tahoma;";
      out += "}\n";
    }
    return out;
  }();
  return sheet;
}

void resolve_framework_sheet(benchmark::State& state) {
  // The font files are loaded once and shared; each iteration parses new faces from the same
  // bytes.
  std::vector<paint::FontFace::SharedBytes> set;
  for (std::vector<uint8_t>& bytes : shot::load_font_set())
    set.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
  // Declared outside the loop so that the previous render's faces close
  // while the timer is paused.
  std::vector<paint::FontFace> faces;
  std::vector<shot::FaceEntry> entries;
  for (auto _ : state) {
    state.PauseTiming();
    faces.clear();
    for (const auto& bytes : set)
      if (auto face = paint::FontFace::from_shared_bytes(bytes)) faces.push_back(std::move(*face));
    // Emptied along with the faces, so that each resolution starts from the font set alone and not
    // from the last one's results.
    entries.clear();
    state.ResumeTiming();
    shot::resolve_system_fonts(faces, framework_sheet(), entries);
    benchmark::DoNotOptimize(entries.data());
  }
}

// The first resolution of the process: file reads and parses.
void BM_ResolveFrameworkSheetCold(benchmark::State& state) { resolve_framework_sheet(state); }
// One iteration only, since a second would find the faces already cached. Benchmarks run in
// registration order by default, so this has to stay registered ahead of the warm one.
BENCHMARK(BM_ResolveFrameworkSheetCold)->Iterations(1)->Unit(benchmark::kMillisecond);
// A repeated page only copies cached faces.
void BM_ResolveFrameworkSheetWarm(benchmark::State& state) { resolve_framework_sheet(state); }
BENCHMARK(BM_ResolveFrameworkSheetWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// Times the family-name scan by itself on the same sheet, with no faces opened or resolved in the
// loop.
void BM_ScanFrameworkSheet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(shot::scan_font_family_names(framework_sheet()));
}
BENCHMARK(BM_ScanFrameworkSheet)->Unit(benchmark::kMicrosecond);
}  // namespace
