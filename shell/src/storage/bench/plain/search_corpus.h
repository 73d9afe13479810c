#pragma once
// The generated reading corpus of the search benchmarks: pages of about 2 KB
// of words drawn from a fixed vocabulary, built once into a database file
// beside the benchmark binary and reused. Shared by the keyed store's
// benchmark and its plain-SQLite peer, so both search the same rows.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace search_bench {

inline size_t corpus_pages() {
  const char* env = std::getenv("OMBRIX_BENCH_PAGES");
  return env ? static_cast<size_t>(std::strtoull(env, nullptr, 10)) : 100000;
}

inline std::filesystem::path corpus_path(const char* name) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path dir = ec ? std::filesystem::temp_directory_path() : exe.parent_path();
  return dir / (std::string(name) + "-" + std::to_string(corpus_pages()) + ".db");
}

// A small linear congruential generator, so every build makes the same text.
struct CorpusRandom {
  uint64_t state = 86;
  uint32_t next(uint32_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % bound);
  }
};

inline const std::vector<std::string>& corpus_words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    const char* base[] = {"ocean", "tide", "moon", "bread", "yeast", "compiler", "tree", "harbour", "light",
                          "runtime", "async", "task", "pool", "garden", "river", "mountain", "engine", "window",
                          "paper", "market", "music", "planet", "signal", "forest", "winter", "summer", "city",
                          "train", "library", "history"};
    for (const char* b : base)
      for (int i = 0; i < 40; ++i) w.push_back(std::string(b) + (i ? std::to_string(i) : std::string()));
    return w;
  }();
  return words;
}

struct CorpusPage {
  std::string url, title, body;
  int64_t visited_at = 0;
};

inline CorpusPage corpus_page(size_t i, CorpusRandom& rng) {
  const auto& words = corpus_words();
  CorpusPage p;
  p.url = "https://site" + std::to_string(i % 500) + ".test/page/" + std::to_string(i);
  p.title = words[rng.next(static_cast<uint32_t>(words.size()))] + " " +
            words[rng.next(static_cast<uint32_t>(words.size()))];
  while (p.body.size() < 2000) {
    p.body += words[rng.next(static_cast<uint32_t>(words.size()))];
    p.body += rng.next(9) == 0 ? ". " : " ";
  }
  p.visited_at = 1'700'000'000'000 + static_cast<int64_t>(i) * 60'000;
  return p;
}

inline const char* const kQueries[] = {"ocean tide", "async runtime", "bread yeast", "moon", "compiler tree",
                                       "harbour light", "garden river", "train library"};
inline const char* const kQuestions[] = {"How does the async runtime work?", "Why does bread rise with yeast?",
                                         "What pulls the ocean tide?", "Where is the harbour light?"};
// The match texts reading questions make of kQuestions.
inline const char* const kQuestionMatches[] = {R"("async" OR "runtime" OR "work")", R"("bread" OR "rise" OR "yeast")",
                                               R"("pulls" OR "ocean" OR "tide")", R"("harbour" OR "light")"};

}  // namespace search_bench
