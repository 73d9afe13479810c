// The installed filter engine, the per-document log and counters, and the
// check with CNAME uncloaking.
#include <memory>
#include <mutex>

#include "adblock/engine.h"
#include "base/ascii.h"
#include "base/env.h"
#include "net/dns.h"
#include "net/shields.h"
#include "shields/block_list.h"

namespace net {
namespace {

// Decides whether a request is blocked and keeps the log and counts for the current document.
// shields_check tries the environment list, the thread's exemption and then the engine; when no
// rule matches, it may follow the host's CNAME chain and match each name in the host's place. The
// shared state is one ShieldsState guarded by shields_lock: install_filter_engine swaps it whole,
// and shields_set_document resets its per-document part. The CNAME lookup runs with the lock
// released, so later steps lock again and check that the state is still there.
constexpr size_t kMaxBlockLog = 512;
// The number of CNAME lookups one document may start; shields_set_document refills it.
constexpr uint32_t kUncloakBudget = 16;

struct ShieldsState {
  adblock::FilterEngine engine;
  std::string page_host;
  std::string page_url;
  std::vector<BlockedRequest> log;
  uint64_t allowed = 0;
  uint32_t uncloak_budget = kUncloakBudget;
  bool enabled = true;
};

std::mutex shields_lock;
std::unique_ptr<ShieldsState> shields_state;  // absent until the first install

// The request text split around its host, so each CNAME name can stand in for it.
struct RequestParts {
  // The views point into the request text, so that text must outlive the parts. Separators stay
  // with their part: user_info ends in '@', and port begins with ':'.
  bool has_scheme = false;
  std::string_view scheme, user_info, port, rest;
};

RequestParts split_request(std::string_view text, std::string_view host) {
  RequestParts parts;
  const size_t marker = text.find("://");
  if (marker == std::string_view::npos) return parts;
  parts.has_scheme = true;
  parts.scheme = text.substr(0, marker);
  const std::string_view after = text.substr(marker + 3);
  const size_t end = after.find_first_of("/?#");
  const std::string_view authority = after.substr(0, end);
  parts.rest = end == std::string_view::npos ? std::string_view() : after.substr(end);
  const size_t at = authority.rfind('@');
  parts.user_info = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
  const std::string_view host_port = authority.substr(parts.user_info.size());
  if (const size_t colon = host_port.rfind(':'); colon != std::string_view::npos) {
    const std::string_view digits = host_port.substr(colon + 1);
    bool all_digits = true;
    for (char c : digits) all_digits = all_digits && base::is_ascii_digit(c);
    // Digits after the last colon are not enough: in the bracketed address [::1] they are "1", but
    // the text before them, "[:", is not the host, so no port is taken.
    if (all_digits && base::equals_ignore_ascii_case(host_port.substr(0, colon), host)) {
      parts.port = host_port.substr(colon);
    }
  }
  return parts;
}

std::string request_under_name(std::string_view text, const RequestParts& parts, std::string_view name) {
  if (!parts.has_scheme) return std::string(text);
  std::string out;
  out.reserve(text.size() + name.size());
  out.append(parts.scheme).append("://").append(parts.user_info).append(name).append(parts.port).append(parts.rest);
  return out;
}

struct CnameBlock {
  std::string rule;
  std::string name;
};

// Must be called without shields_lock, which it takes itself. The page host comes in as the
// caller's copy, because the state may be replaced while the chain is looked up.
std::optional<CnameBlock> uncloak(std::string_view text, const std::string& page_host, RequestType type) {
  const std::string host = adblock::request_host(base::to_ascii_lower(text));
  const std::vector<std::string> chain = dns::cname_chain(host);
  if (chain.empty()) return std::nullopt;
  const RequestParts parts = split_request(text, host);
  for (const std::string& name : chain) {
    const std::string candidate = request_under_name(text, parts, name);
    // Locked anew for each name, so a new engine may be installed between two of them; the match
    // then uses whichever engine is current.
    std::lock_guard guard(shields_lock);
    if (!shields_state) return std::nullopt;
    auto outcome = shields_state->engine.match_request(candidate, page_host, type);
    if (outcome.tag == adblock::MatchOutcome::Tag::Blocked) return CnameBlock{outcome.rule_text.value_or(""), name};
  }
  return std::nullopt;
}

// Tells whether a request that no rule matched is worth a CNAME lookup. It changes the budget, so
// the caller must hold shields_lock.
bool uncloak_chosen(ShieldsState& state, std::string_view text) {
  if (state.uncloak_budget == 0) return false;
  const std::string host = adblock::request_host(base::to_ascii_lower(text));
  if (host.empty() || state.page_host.empty() || host == state.page_host) return false;
  if (base::env_value_now("OMBRIX_NO_UNCLOAK")) return false;
  if (adblock::registrable_domain(host) != adblock::registrable_domain(state.page_host)) return false;
  // Charged last, so requests turned down above cost nothing.
  --state.uncloak_budget;
  return true;
}

// A full log or a missing state only skips the entry; the reason is still returned, so the request
// stays blocked.
std::optional<std::string> record_block(const std::string& text, std::string reason, RequestType type) {
  std::lock_guard guard(shields_lock);
  if (shields_state && shields_state->log.size() < kMaxBlockLog) {
    shields_state->log.push_back({text, reason, request_type_name(type)});
  }
  return reason;
}

}  // namespace

std::pair<uint64_t, uint64_t> install_filter_engine(std::span<const std::string_view> lists) {
  // The lists are parsed before the lock is taken, so checks on other threads go on with the old
  // engine meanwhile. The new state starts enabled and without a document.
  auto fresh = std::make_unique<ShieldsState>();
  fresh->engine = adblock::FilterEngine::parse(lists);
  // Read before the move below, which leaves fresh empty.
  const std::pair<uint64_t, uint64_t> counts{fresh->engine.rule_count, fresh->engine.skipped_count};
  std::unique_ptr<ShieldsState> old;
  {
    std::lock_guard guard(shields_lock);
    old = std::move(shields_state);
    shields_state = std::move(fresh);
  }
  return counts;  // the old engine is freed outside the lock
}

namespace {
// A counter rather than a flag, so scopes can nest; being per thread it needs no lock, but a scope
// must end on the thread that began it.
thread_local int exempt_scopes = 0;
}  // namespace

ShieldsExemptScope::ShieldsExemptScope() { ++exempt_scopes; }
ShieldsExemptScope::~ShieldsExemptScope() { --exempt_scopes; }

bool shields_enabled() {
  std::lock_guard guard(shields_lock);
  return shields_state && shields_state->enabled;
}

void set_shields_enabled(bool on) {
  std::lock_guard guard(shields_lock);
  if (shields_state) shields_state->enabled = on;
}

void shields_set_document(const url::Url& url) {
  std::lock_guard guard(shields_lock);
  if (!shields_state) return;
  // Lower case, because uncloak_chosen compares it by plain equality with a lower-cased request
  // host.
  shields_state->page_host = base::to_ascii_lower(url.host_str());
  shields_state->page_url = url.serialize();
  shields_state->log.clear();
  shields_state->allowed = 0;
  shields_state->uncloak_budget = kUncloakBudget;
}

std::optional<std::string> shields_check(const url::Url& url, RequestType type) {
  const std::string text = url.serialize();
  // Tested first, so it holds inside exempt scopes, with shields off and before any install. A hit
  // here is neither logged nor counted.
  if (host_in_block_list(url.host_str())) return std::string("$OMBRIX_BLOCK_HOSTS");
  if (exempt_scopes > 0) return std::nullopt;
  bool chosen = false;
  std::string page_host;
  std::optional<std::string> blocking_rule;
  {
    std::lock_guard guard(shields_lock);
    if (!shields_state || !shields_state->enabled) return std::nullopt;
    ShieldsState& state = *shields_state;
    // The document's own request is let through without being matched or counted; both sides come
    // from serialize, so plain equality works.
    if (text == state.page_url) return std::nullopt;
    auto outcome = state.engine.match_request(text, state.page_host, type);
    if (outcome.tag == adblock::MatchOutcome::Tag::Blocked) {
      blocking_rule = outcome.rule_text.value_or("");
    } else if (outcome.tag == adblock::MatchOutcome::Tag::NoMatch) {
      chosen = uncloak_chosen(state, text);
      // Copied under the lock for use after it is released.
      page_host = state.page_host;
    }
  }
  // record_block takes the same non-recursive mutex, so this has to stay after the block that
  // holds the guard.
  if (blocking_rule) return record_block(text, std::move(*blocking_rule), type);
  if (chosen) {
    if (auto block = uncloak(text, page_host, type)) {
      return record_block(text, block->rule + " (via CNAME " + block->name + ")", type);
    }
  }
  std::lock_guard guard(shields_lock);
  if (shields_state) ++shields_state->allowed;
  return std::nullopt;
}

ShieldsCounts shields_counts() {
  std::lock_guard guard(shields_lock);
  if (!shields_state) return {};
  // The first count is the log's size, so it goes no higher than kMaxBlockLog.
  return {shields_state->log.size(), shields_state->allowed};
}

std::vector<BlockedRequest> shields_recent_blocks() {
  std::lock_guard guard(shields_lock);
  return shields_state ? shields_state->log : std::vector<BlockedRequest>{};
}

}  // namespace net
