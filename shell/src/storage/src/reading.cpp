// ask_reading: the question's terms searched in the page and highlight
// indexes, every matching sentence and highlight scored, and up to four
// varied answers chosen.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/json.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/reading.h"
#include "storage/text_cut.h"

namespace storage {

namespace {

constexpr std::array<std::string_view, 71> kStopWords = {
    "the",  "a",     "an",    "and",  "or",    "but",    "of",     "to",    "in",   "on",    "for",  "with",
    "at",   "by",    "from",  "up",   "about", "into",   "over",   "after", "is",   "are",   "was",  "were",
    "be",   "been",  "being", "do",   "does",  "did",    "have",   "has",   "had",  "i",     "you",  "he",
    "she",  "it",    "we",    "they", "what",  "which",  "who",    "when",  "where", "why",  "how",  "my",
    "your", "this",  "that",  "these", "those", "as",    "if",     "so",    "than", "then",  "there", "here",
    "can",  "will",  "would", "should", "could", "me",   "tell",   "show",  "find", "get",   "whats"};

constexpr size_t kMaxPages = 8;
constexpr size_t kMaxAnswers = 4;
constexpr size_t kHighlightSnippetCharacters = 240;
constexpr double kTitleFactor = 0.6, kRecencyFactor = 0.4, kWeakShare = 0.2, kSameUrlPenalty = 0.75;
constexpr double kHighlightBonus = 2.5;

constexpr const char* kReadingPageSql =
    "SELECT p.url, p.title, p.body, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 16), m.favicon, "
    "p.visited_at FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
    "WHERE page_text MATCH ?1 ORDER BY rank LIMIT 8";
constexpr const char* kReadingHighlightSql =
    "SELECT url, title, text, favicon, created_at FROM highlight_text "
    "WHERE highlight_text MATCH ?1 ORDER BY rank LIMIT 6";

bool is_word_character(char32_t cp) { return base::is_alphabetic(cp) || base::is_numeric(cp); }

// The maximal runs of letters and digits.
std::vector<std::string_view> alphanumeric_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  size_t pos = 0, start = 0;
  bool in_run = false;
  while (pos < text.size()) {
    const size_t at = pos;
    const bool word = is_word_character(base::utf8_next(text, pos));
    if (word && !in_run) start = at;
    if (!word && in_run) runs.push_back(text.substr(start, at - start));
    in_run = word;
  }
  if (in_run) runs.push_back(text.substr(start));
  return runs;
}

struct TermMatch {
  double matched_weight = 0;
  size_t found = 0;
  double proximity = 0;
};

// Each term's first occurrence in the lower-case text.
TermMatch match_terms(const std::vector<std::string>& terms, const std::vector<double>& weights,
                      std::string_view lower) {
  TermMatch m;
  size_t lo = 0, hi = 0;
  for (size_t i = 0; i < terms.size(); ++i) {
    const size_t at = lower.find(terms[i]);
    if (at == std::string_view::npos) continue;
    m.matched_weight += weights[i];
    lo = m.found ? std::min(lo, at) : at;
    hi = m.found ? std::max(hi, at) : at;
    ++m.found;
  }
  if (m.found > 1) m.proximity = static_cast<double>(m.found - 1) * 60.0 / (static_cast<double>(hi - lo) + 60.0);
  return m;
}

// Half the summed smaller weights of neighbouring term pairs that occur in
// neighbouring words.
double adjacency_bonus(const std::vector<std::string>& terms, const std::vector<double>& weights,
                       std::string_view lower) {
  if (terms.size() < 2) return 0;
  const std::vector<std::string_view> words = alphanumeric_runs(lower);
  double sum = 0;
  for (size_t i = 0; i + 1 < terms.size(); ++i) {
    for (size_t j = 0; j + 1 < words.size(); ++j) {
      if (words[j].find(terms[i]) != std::string_view::npos &&
          words[j + 1].find(terms[i + 1]) != std::string_view::npos) {
        sum += std::min(weights[i], weights[i + 1]);
        break;
      }
    }
  }
  return sum / 2;
}

struct AnswerCandidate {
  std::string text, url, title;
  std::optional<std::string> next;
  double score = 0, matched_weight = 0;
};

std::vector<double> term_weights(const std::vector<std::string>& terms, const std::vector<std::string>& lower_bodies) {
  const double n = static_cast<double>(std::max<size_t>(lower_bodies.size(), 1));
  std::vector<double> weights;
  for (const std::string& t : terms) {
    const size_t df = static_cast<size_t>(std::count_if(lower_bodies.begin(), lower_bodies.end(), [&](const std::string& b) {
      return b.find(t) != std::string::npos;
    }));
    weights.push_back(std::log(n / static_cast<double>(std::max<size_t>(df, 1)) + 1.0));
  }
  return weights;
}

// The first pick is the best score; later picks skip repeated texts and weak
// matches and prefer pages not chosen yet.
std::optional<size_t> next_pick(const std::vector<AnswerCandidate>& candidates,
                                const std::vector<AnswerPassage>& chosen, double weak) {
  if (chosen.empty()) return candidates.empty() ? std::nullopt : std::optional<size_t>(0);
  std::optional<size_t> best;
  double best_value = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const AnswerCandidate& c = candidates[i];
    if (c.matched_weight < weak) continue;
    if (std::any_of(chosen.begin(), chosen.end(), [&](const AnswerPassage& a) { return a.text == c.text; })) continue;
    const auto same_url = std::count_if(chosen.begin(), chosen.end(), [&](const AnswerPassage& a) { return a.url == c.url; });
    const double value = c.score - kSameUrlPenalty * static_cast<double>(same_url);
    if (!best || value > best_value) {
      best = i;
      best_value = value;
    }
  }
  return best;
}

// The candidate's text, joined with its next sentence when that holds a term
// the text lacks.
std::string answer_text(const AnswerCandidate& c, const std::vector<std::string>& terms,
                        std::vector<AnswerCandidate>& rest) {
  if (!c.next) return c.text;
  const std::string lower_text = base::to_lower_full(c.text), lower_next = base::to_lower_full(*c.next);
  for (const std::string& t : terms) {
    if (lower_next.find(t) == std::string::npos || lower_text.find(t) != std::string::npos) continue;
    const std::string_view text = c.text, trimmed = base::trim_white_space(text);
    std::string joined(text.substr(0, static_cast<size_t>(trimmed.data() + trimmed.size() - text.data())));
    joined += ' ';
    joined += base::trim_white_space(*c.next);
    const std::string next = *c.next;
    std::erase_if(rest, [&](const AnswerCandidate& r) { return r.text == next; });
    return joined;
  }
  return c.text;
}

}  // namespace

std::vector<std::string> question_terms(std::string_view question) {
  std::vector<std::string> terms;
  for (std::string_view run : alphanumeric_runs(question)) {
    if (run.size() < 2) continue;
    std::string lower = base::to_lower_full(run);
    if (std::find(kStopWords.begin(), kStopWords.end(), lower) != kStopWords.end()) continue;
    terms.push_back(std::move(lower));
  }
  return terms;
}

std::string any_term_match(const std::vector<std::string>& terms) {
  std::string out;
  for (const std::string& t : terms) {
    if (!out.empty()) out += " OR ";
    out += '"' + t + '"';
  }
  return out;
}

std::vector<AnswerPassage> choose_answers(const std::vector<std::string>& terms, const std::vector<ReadingPage>& pages,
                                          const std::vector<ReadingHighlight>& highlights) {
  std::vector<std::string> lower_bodies;
  for (const ReadingPage& p : pages) lower_bodies.push_back(base::to_lower_full(p.body));
  const std::vector<double> weights = term_weights(terms, lower_bodies);
  double total_weight = 0;
  for (double w : weights) total_weight += w;
  const double weak = kWeakShare * total_weight;

  int64_t oldest = 0, newest = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    oldest = i ? std::min(oldest, pages[i].visited_at) : pages[i].visited_at;
    newest = i ? std::max(newest, pages[i].visited_at) : pages[i].visited_at;
  }

  std::vector<AnswerCandidate> candidates;
  for (const ReadingPage& page : pages) {
    const std::string lower_title = base::to_lower_full(page.title);
    double title_weight = 0;
    for (size_t i = 0; i < terms.size(); ++i)
      if (lower_title.find(terms[i]) != std::string::npos) title_weight += weights[i];
    title_weight *= kTitleFactor;
    const double recency =
        newest > oldest ? kRecencyFactor * (static_cast<double>(page.visited_at) - static_cast<double>(oldest)) /
                              (static_cast<double>(newest) - static_cast<double>(oldest))
                        : 0.0;
    const std::vector<std::string> sentences = split_sentences(page.body);
    for (size_t s = 0; s < sentences.size(); ++s) {
      const std::string lower = base::to_lower_full(sentences[s]);
      const TermMatch m = match_terms(terms, weights, lower);
      if (m.found == 0) continue;
      const double length_bonus = 40.0 / std::max(40.0, static_cast<double>(base::utf8_length(sentences[s])));
      const double score = m.matched_weight + m.proximity + length_bonus + title_weight + recency +
                           adjacency_bonus(terms, weights, lower);
      candidates.push_back({sentences[s], page.url, page.title,
                            s + 1 < sentences.size() ? std::optional<std::string>(sentences[s + 1]) : std::nullopt,
                            score, m.matched_weight});
    }
  }
  for (const ReadingHighlight& h : highlights) {
    const std::string lower = base::to_lower_full(h.text);
    const TermMatch m = match_terms(terms, weights, lower);
    if (m.found == 0) continue;
    const double score = m.matched_weight + m.proximity + kHighlightBonus + adjacency_bonus(terms, weights, lower);
    candidates.push_back({h.text, h.url, h.title, std::nullopt, score, m.matched_weight});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const AnswerCandidate& a, const AnswerCandidate& b) { return a.score > b.score; });

  std::vector<AnswerPassage> answers;
  while (answers.size() < kMaxAnswers) {
    const std::optional<size_t> pick = next_pick(candidates, answers, weak);
    if (!pick) break;
    AnswerCandidate chosen = std::move(candidates[*pick]);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*pick));
    std::string text = answer_text(chosen, terms, candidates);
    answers.push_back({std::move(text), std::move(chosen.url), std::move(chosen.title)});
  }
  return answers;
}

ReadingAnswer ask_reading(const Storage& db, std::string_view question) {
  auto lock = db.lock();
  ReadingAnswer result;
  result.terms = question_terms(question);
  if (result.terms.empty()) return result;
  const std::string match = any_term_match(result.terms);

  auto pages_stmt = lock.db().prepare(kReadingPageSql);
  if (!pages_stmt) return result;
  pages_stmt->bind(1, match);
  if (pages_stmt->bind_error()) return result;
  std::vector<ReadingPage> pages;
  for (;;) {
    auto more = pages_stmt->step();
    if (!more || !*more) break;
    const Stmt& row = *pages_stmt;
    if (!row.column_is_text(0) || !row.column_is_text(1) || !row.column_is_text(2) || !row.column_is_text(3) ||
        !(row.column_is_null(4) || row.column_is_text(4)) || !row.column_is_integer(5))
      continue;
    pages.push_back({row.column_text(0), row.column_text(1), row.column_text(2), row.column_int64(5)});
    result.sources.push_back({row.column_text(0), row.column_text(1), row.column_text(3), row.column_optional_text(4),
                              row.column_int64(5), false});
    if (pages.size() == kMaxPages) break;
  }

  std::vector<ReadingHighlight> highlights;
  if (auto stmt = lock.db().prepare(kReadingHighlightSql)) {
    stmt->bind(1, match);
    for (;;) {
      auto more = stmt->step();
      if (!more || !*more) break;
      if (!stmt->column_is_text(0) || !stmt->column_is_text(1) || !stmt->column_is_text(2) ||
          !(stmt->column_is_null(3) || stmt->column_is_text(3)) || !stmt->column_is_integer(4))
        continue;
      std::string text = stmt->column_text(2);
      result.sources.push_back({stmt->column_text(0), stmt->column_text(1),
                                std::string(cut_characters(text, kHighlightSnippetCharacters)),
                                stmt->column_optional_text(3), stmt->column_int64(4), true});
      highlights.push_back({stmt->column_text(0), stmt->column_text(1), std::move(text)});
    }
  }
  result.answer = choose_answers(result.terms, pages, highlights);
  return result;
}

std::string ReadingAnswer::serialize() const {
  const std::string answer_json = json_list(answer, [](const AnswerPassage& a) {
    return shell::JsonRecord().string("text", a.text).string("url", a.url).string("title", a.title).finish();
  });
  const std::string sources_json = json_list(sources, [](const ReadingSource& s) {
    return shell::JsonRecord()
        .string("url", s.url)
        .string("title", s.title)
        .string("snippet", s.snippet)
        .optional_string("favicon", s.favicon)
        .i64("visitedAt", s.visited_at)
        .boolean("highlight", s.highlight)
        .finish();
  });
  const std::string terms_json = json_list(terms, [](const std::string& t) { return base::json_string(t); });
  return shell::JsonRecord().raw("answer", answer_json).raw("sources", sources_json).raw("terms", terms_json).finish();
}

}  // namespace storage
