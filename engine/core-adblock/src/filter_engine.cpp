// Compiling filter lists into rules filed under their rarest token, and the
// per-request search: exceptions first, "important" blocking rules over them.
#include "adblock/engine.h"

#include <algorithm>

#include "base/ascii.h"

namespace adblock {

namespace {

// Compiles filter lists into lookup tables and decides the outcome of single requests.
// compile_filter_engine parses the network lines, counts how often each token occurs over all kept
// rules and files each rule under its rarest one, or in a generic list when it has no token.
// Exceptions and blocking rules go to separate tables. match_request lower-cases and tokenizes the
// URL, then uses find_rule on the exception tables before the blocking ones. Compilation must
// finish counting before it can choose a token, which is why it makes several passes.
template <class Text>
FilterEngine compile_filter_engine(std::span<const Text> texts) {
  FilterEngine engine;
  std::vector<std::vector<std::string_view>> lines;
  size_t line_count = 0;
  for (std::string_view text : texts) {
    lines.push_back(trimmed_lines(text));
    line_count += lines.back().size();
  }
  std::vector<NetworkRule> kept;
  kept.reserve(line_count);
  for (const std::vector<std::string_view>& text_lines : lines) {
    for (std::string_view line : text_lines) {
      if (classify_line(line) != LineKind::Network) continue;
      std::optional<NetworkRule> rule = NetworkRule::parse(line);
      // Unparsable lines and rules with a hide option are counted as skipped. Blank, comment,
      // header and element-hiding lines were passed over above and do not count.
      if (!rule || rule->options.hide) {
        ++engine.skipped_count;
        continue;
      }
      kept.push_back(std::move(*rule));
    }
  }
  // Frequencies of the tokens that may index a rule, over all kept rules, each
  // distinct token numbered once. The keys view the rules' patterns, which
  // stay put until the rules move below.
  std::unordered_map<std::string_view, uint32_t, base::RandomHash, base::StringEq> token_ids;
  std::vector<std::string_view> token_texts;
  std::vector<uint64_t> counts;
  constexpr uint32_t kNoToken = UINT32_MAX;  // the rule goes to a generic list
  std::vector<uint32_t> index_token(kept.size(), kNoToken);
  std::vector<std::string_view> tokens;
  // Each rule's token numbers, in pattern order: rule i's are
  // rule_tokens[token_starts[i] .. token_starts[i + 1]).
  std::vector<uint32_t> rule_tokens;
  std::vector<size_t> token_starts;
  token_starts.reserve(kept.size() + 1);
  token_ids.reserve(kept.size());
  for (const NetworkRule& rule : kept) {
    token_starts.push_back(rule_tokens.size());
    index_tokens_into(rule, tokens);
    for (std::string_view t : tokens) {
      auto [it, fresh] = token_ids.try_emplace(t, static_cast<uint32_t>(token_texts.size()));
      if (fresh) {
        token_texts.push_back(t);
        counts.push_back(0);
      }
      ++counts[it->second];
      rule_tokens.push_back(it->second);
    }
  }
  // The closing entry gives the last rule an end too, so that token_starts[i + 1] exists for every
  // i.
  token_starts.push_back(rule_tokens.size());
  token_ids = {};
  // The rarest token of each rule, the earliest on a tie (as best_token does).
  std::vector<uint32_t> list_sizes[2] = {std::vector<uint32_t>(counts.size()), std::vector<uint32_t>(counts.size())};
  for (size_t i = 0; i < kept.size(); ++i) {
    uint64_t best_count = UINT64_MAX;
    for (size_t k = token_starts[i]; k < token_starts[i + 1]; ++k) {
      const uint32_t id = rule_tokens[k];
      // The strict comparison keeps the earliest token on a tie. For a rule whose tokens "ads",
      // "banner" and "top" have the counts 40, 3 and 3, "banner" is chosen.
      if (counts[id] < best_count) {
        best_count = counts[id];
        index_token[i] = id;
      }
    }
    if (index_token[i] != kNoToken) ++list_sizes[kept[i].exception][index_token[i]];
  }
  std::vector<std::vector<NetworkRule>*> lists[2] = {std::vector<std::vector<NetworkRule>*>(counts.size()),
                                                     std::vector<std::vector<NetworkRule>*>(counts.size())};
  for (int half = 0; half < 2; ++half) {
    RulesByToken& map = half ? engine.exceptions_by_token : engine.rules_by_token;
    // Reserves for the tokens that actually index a rule in this half: with list sizes 2, 0, 1 and
    // 0 that is 4 - 2 = 2 entries.
    map.reserve(static_cast<size_t>(counts.size() - std::count(list_sizes[half].begin(), list_sizes[half].end(), 0u)));
    for (size_t id = 0; id < counts.size(); ++id) {
      if (list_sizes[half][id] == 0) continue;
      // The key is copied into a string of its own, because token_texts views patterns inside
      // `kept`, and those are moved away in the next loop. Nothing may read token_texts once that
      // loop has begun.
      std::vector<NetworkRule>& list = map[std::string(token_texts[id])];
      list.reserve(list_sizes[half][id]);
      lists[half][id] = &list;
    }
  }
  // Moving in index order keeps the rules of a list in the order of their lines, and find_rule
  // returns the first that matches.
  for (size_t i = 0; i < kept.size(); ++i) {
    NetworkRule& rule = kept[i];
    if (index_token[i] == kNoToken) (rule.exception ? engine.generic_exceptions : engine.generic_rules).push_back(std::move(rule));
    else lists[rule.exception][index_token[i]]->push_back(std::move(rule));
  }
  engine.rule_count = kept.size();
  return engine;
}

}  // namespace

FilterEngine FilterEngine::parse(std::span<const std::string> texts) { return compile_filter_engine(texts); }
FilterEngine FilterEngine::parse(std::span<const std::string_view> texts) { return compile_filter_engine(texts); }

// Looks only at the lists of tokens present in the URL, then at the generic rules, which have to
// be tried for any URL. The first match wins, so which rule is reported depends on the token order
// in the URL and then on the order within the list. Expects u, h and p in lower case, as patterns
// and domains are stored that way. Returns a pointer into the given tables, or null when nothing
// matches.
const NetworkRule* find_rule(const RulesByToken& by_token, const std::vector<NetworkRule>& generic,
                             const std::vector<std::string_view>& url_tokens, std::string_view u, std::string_view h,
                             std::string_view p, RequestType type, bool third_party) {
  // The option test comes first and spares the URL search for rules that do not cover this type,
  // party or page.
  auto tries = [&](const NetworkRule& rule) { return rule.applies_to(type, third_party, p) && rule.matches_url(u, h); };
  if (!by_token.empty()) {
    for (std::string_view token : url_tokens) {
      auto it = by_token.find(token);
      if (it == by_token.end()) continue;
      for (const NetworkRule& rule : it->second)
        if (tries(rule)) return &rule;
    }
  }
  for (const NetworkRule& rule : generic)
    if (tries(rule)) return &rule;
  return nullptr;
}

MatchOutcome FilterEngine::match_request(std::string_view url, std::string_view page_host, RequestType type) const {
  const std::string u = base::to_ascii_lower(url);
  const std::string h = request_host(u);
  const std::string p = base::to_ascii_lower(page_host);
  const bool third_party = !(host_on_domain(h, p) || host_on_domain(p, h));
  const std::vector<std::string_view> tokens = tokenize(u);

  const NetworkRule* blocking = nullptr;
  if (const NetworkRule* exception =
          find_rule(exceptions_by_token, generic_exceptions, tokens, u, h, p, type, third_party)) {
    blocking = find_rule(rules_by_token, generic_rules, tokens, u, h, p, type, third_party);
    if (blocking && blocking->options.important) return {MatchOutcome::Tag::Blocked, blocking->text};
    return {MatchOutcome::Tag::Allowed, exception->text};
  }
  blocking = find_rule(rules_by_token, generic_rules, tokens, u, h, p, type, third_party);
  if (blocking) return {MatchOutcome::Tag::Blocked, blocking->text};
  return {};
}

}  // namespace adblock
