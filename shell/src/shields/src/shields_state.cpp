/*
 * Copies the blocker's figures into one status value. The sources are read in turn, so a request
 * handled in between may show in a later field and not in an earlier one.
 */
#include "shields/shields_state.h"

#include "net/shields.h"
#include "shot/filter_lists.h"

namespace shields {

shell::ShieldsStatus shields_state() {
  shell::ShieldsStatus s;
  const shot::FilterRuleCounts rules = shot::filter_rule_counts();
  s.network_rules = rules.network_rules;
  s.hiding_rules = rules.hiding_rules;
  s.lists = rules.lists;
  const net::ShieldsCounts counts = shot::shields_counts();
  s.blocked = counts.blocked;
  s.allowed = counts.allowed;
  s.enabled = net::shields_enabled();
  const std::vector<net::BlockedRequest> log = shot::shields_recent_blocks();
  // The span borrows from `log`, which must outlive this call.
  s.recent = shell::newest_blocks(std::span<const net::BlockedRequest>(log));
  return s;
}

void set_shields_enabled(bool on) { net::set_shields_enabled(on); }

}  // namespace shields
