// The grid track sizing algorithm (CSS Grid 2 §12.3–§12.8): tracks start at
// their fixed minimums, grow to fit the items of one track, then the items
// spanning several tracks by increasing span, then the items crossing
// flexible tracks; the free space then maximizes the tracks, the flexible
// tracks take their share of an fr and auto tracks stretch.
#include "layout/grid_track_algorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace layout {

namespace {

// Turns track functions and the items placed on them into one size per track. run_track_sizing
// builds a TrackSizer, whose steps all work on one shared vector of base sizes and growth limits
// and pass their results on through it. Items are reduced to a Contribution and grouped, and
// distribute then raises bases or limits one group at a time. The order of the steps matters:
// resolve_intrinsic replaces the infinite limits that maximize could not handle, and
// expand_flexible and stretch_auto start from the bases left by the steps before them. Only the
// bases leave the class.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Working state of one track. No step lowers a base, and a limit that falls below its base is
// raised to it again.
struct Track {
  float base = 0;
  float limit = kInf;
  bool growable = false;  // "infinitely growable" (§12.5.1)
};

bool intrinsic_min(const TrackFunction& t) { return t.min != MinSizing::Fixed; }
bool content_min(const TrackFunction& t) { return t.min == MinSizing::MinContent || t.min == MinSizing::MaxContent; }
bool max_content_min(const TrackFunction& t) { return t.min == MinSizing::MaxContent; }
// Fixed and Flex are the two maximums left out: the first has its limit from the start, the second
// grows through the fr.
bool intrinsic_max(const TrackFunction& t) {
  return t.max == MaxSizing::MinContent || t.max == MaxSizing::MaxContent || t.max == MaxSizing::Auto ||
         t.max == MaxSizing::FitContent;
}
bool max_content_max(const TrackFunction& t) {
  return t.max == MaxSizing::MaxContent || t.max == MaxSizing::Auto || t.max == MaxSizing::FitContent;
}
bool flexible(const TrackFunction& t) { return t.max == MaxSizing::Flex; }
// A negative factor counts as 0, so sums of factors and fr products cannot go below zero.
float flex_factor(const TrackFunction& t) { return flexible(t) ? std::fmax(0.0f, t.max_value) : 0.0f; }

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// One past the last track the item spans, within the tracks.
std::size_t span_end(const TrackItem& item, std::size_t n) {
  // Returning the start itself makes every loop from item.start to the end empty for an item
  // outside the tracks.
  if (item.start >= n) return item.start;
  // Clamping the span before adding keeps a huge span from wrapping around. With 4 tracks, start 2
  // and span 5 give 2 + min(5, 2) = 4.
  return item.start + std::min(item.span, n - item.start);
}

bool crosses_flex(std::span<const TrackFunction> tracks, const TrackItem& item) {
  for (std::size_t k = item.start; k < span_end(item, tracks.size()); ++k)
    if (flexible(tracks[k])) return true;
  return false;
}

// The outer size the item's used minimum size gives (§6.6): with a definite
// preferred size its min-content contribution; a specified minimum as it
// stands; the content-based minimum where it applies, clamped by the area when
// every spanned track has a fixed maximum; zero in every other case.
float minimum_contribution(std::span<const TrackFunction> tracks, const TrackItem& item, float gap) {
  if (item.sized) return item.min_content;
  if (item.min_size) return *item.min_size;
  // A true result means at least one spanned track was looked at, so end - item.start - 1 below
  // cannot wrap.
  if (!content_minimum_applies(tracks, item)) return item.extras;
  bool fixed_area = true;
  const std::size_t end = span_end(item, tracks.size());
  float area = gap * static_cast<float>(end - item.start - 1);
  for (std::size_t k = item.start; k < end; ++k) {
    if (tracks[k].max == MaxSizing::Fixed)
      area += tracks[k].max_value;
    else
      fixed_area = false;
  }
  float m = item.min_content;
  // Two tracks with fixed maximums of 80 and a gap of 10 give an area of 170, so a min-content
  // size of 200 counts as 170. The extras stay the floor even when the area is smaller.
  if (fixed_area) m = std::fmin(m, std::fmax(area, item.extras));
  return m;
}

// Listed in the order distribute_all_phases runs them: the first three raise base sizes, the last
// two growth limits.
enum class Phase { IntrinsicMin, ContentMin, MaxContentMin, IntrinsicMax, MaxContentMax };

// Decides which of the spanned tracks may receive space in a phase; the other tracks still use up
// part of the item's size in distribute.
bool affected(const TrackFunction& t, Phase phase) {
  switch (phase) {
    case Phase::IntrinsicMin: return intrinsic_min(t);
    case Phase::ContentMin: return content_min(t);
    case Phase::MaxContentMin: return max_content_min(t);
    case Phase::IntrinsicMax: return intrinsic_max(t);
    case Phase::MaxContentMax: return max_content_max(t);
  }
  return false;
}

bool grows_limits(Phase phase) { return phase == Phase::IntrinsicMax || phase == Phase::MaxContentMax; }

// An item with its minimum contribution worked out once, before any track grows. The pointer
// refers into the caller's items, which must stay in place while the groups are in use.
struct Contribution {
  const TrackItem* item;
  float minimum;
};

// Both min-content and both max-content phases read the same item size; what differs is whether
// distribute compares it with bases or with limits.
float contribution_for(const Contribution& c, Phase phase) {
  switch (phase) {
    case Phase::IntrinsicMin: return c.minimum;
    case Phase::ContentMin:
    case Phase::IntrinsicMax: return c.item->min_content;
    case Phase::MaxContentMin:
    case Phase::MaxContentMax: return c.item->max_content;
  }
  return 0;
}

// Holds the state between the sizing steps. fn_ is only a view, so the caller's track functions
// must outlive the object, and t_ has one entry for each of them at the same index.
class TrackSizer {
 public:
  TrackSizer(std::span<const TrackFunction> functions, float gap) : fn_(functions), gap_(gap), t_(functions.size()) {
    for (std::size_t i = 0; i < fn_.size(); ++i) {
      const TrackFunction& f = fn_[i];
      Track& t = t_[i];
      t.base = f.min == MinSizing::Fixed ? std::fmax(0.0f, f.min_px) : 0.0f;
      t.limit = f.max == MaxSizing::Fixed ? std::fmax(0.0f, f.max_value) : kInf;
      // The minimum wins over a smaller maximum: minmax(200px, 100px) starts with base 200 and
      // limit 200.
      if (t.limit < t.base) t.limit = t.base;
    }
  }

  void resolve_intrinsic(std::span<const TrackItem> items, bool min_content_constraint) {
    (void)min_content_constraint;
    std::vector<Contribution> single, crossing;
    std::vector<std::vector<Contribution>> by_span;
    for (const TrackItem& item : items) {
      // Later code indexes tracks by the item's start and counts at least one spanned track, so
      // items outside the grid or without a span are dropped here.
      if (item.start >= fn_.size() || item.span == 0) continue;
      Contribution c{&item, minimum_contribution(fn_, item, gap_)};
      // Tested before the span, so an item lying in a single flexible track also goes to the
      // crossing group and not to size_single_span.
      if (crosses_flex(fn_, item)) {
        crossing.push_back(c);
      } else if (item.span == 1) {
        single.push_back(c);
      } else {
        // The clamp keeps a huge span from blowing up by_span, which is indexed by span and so
        // holds at most one entry more than there are tracks.
        const std::size_t s = std::min(item.span, fn_.size());
        if (by_span.size() <= s) by_span.resize(s + 1);
        by_span[s].push_back(c);
      }
    }
    // Runs first because the wider groups only distribute what the single-track items have not
    // already covered.
    size_single_span(single);
    // The index is the span, so walking the vector visits the groups by increasing span.
    for (const auto& group : by_span)
      if (!group.empty()) distribute_all_phases(group, false);
    if (!crossing.empty()) distribute_all_phases(crossing, true);
    // A limit no item made finite, as in an empty auto track or a flexible one, falls back to the
    // base. maximize then finds no room in that track.
    for (Track& t : t_)
      if (!std::isfinite(t.limit)) t.limit = t.base;
  }

  // With a definite space the free part is dealt out; without one the tracks go straight to their
  // limits, except under a min-content constraint, where the bases stay as they are.
  void maximize(const TrackSpace& space) {
    if (space.available) {
      float free = *space.available - used();
      // Written as a negation so that a NaN also ends the step.
      if (!(free > 0)) return;
      // Equal shares up to each growth limit, the frozen ones left behind.
      for (int round = 0; round < 64 && free > 0.001f; ++round) {
        std::size_t open = 0;
        for (const Track& t : t_)
          if (t.limit - t.base > 0.0001f) ++open;
        if (open == 0) break;
        // With 90 free and rooms of 10, 50 and 50, the share is 30 and the tracks take 10, 30 and
        // 30. The 20 left is split in the next round between the two still open, 10 each.
        const float share = free / static_cast<float>(open);
        for (Track& t : t_) {
          const float room = t.limit - t.base;
          if (!(room > 0.0001f)) continue;
          const float take = std::fmin(room, share);
          t.base += take;
          free -= take;
        }
      }
    } else if (!space.min_content) {
      for (Track& t : t_) t.base = std::fmax(t.base, finite_or(t.limit, t.base));
    }
  }

  void expand_flexible(std::span<const TrackItem> items, const TrackSpace& space) {
    bool any = false;
    for (const TrackFunction& f : fn_) any = any || flexible(f);
    // Under a min-content constraint flexible tracks keep the base size their items gave them.
    if (!any || space.min_content) return;
    float fr = 0;
    if (space.available) {
      fr = find_fr(0, fn_.size(), *space.available);
    } else {
      for (std::size_t i = 0; i < fn_.size(); ++i) {
        if (!flexible(fn_[i])) continue;
        const float f = flex_factor(fn_[i]);
        // Dividing by a factor below 1 would inflate the fr: a base of 100 at 0.5fr gives 100
        // here, not 200.
        fr = std::fmax(fr, f > 1 ? t_[i].base / f : t_[i].base);
      }
      for (const TrackItem& item : items) {
        if (item.start >= fn_.size() || !crosses_flex(fn_, item)) continue;
        const std::size_t end = span_end(item, fn_.size());
        // The fr must also be large enough for the item's tracks together to hold its max-content
        // size.
        fr = std::fmax(fr, find_fr(item.start, end, item.max_content));
      }
      // The fr found from content is tried out on the whole grid first. If the total breaks the
      // maximum or minimum size, the fr is solved again as if that size were the available space.
      const float total = grid_size_at(fr);
      if (space.max_size && total > *space.max_size)
        fr = find_fr(0, fn_.size(), *space.max_size);
      else if (space.min_size && total < *space.min_size)
        fr = find_fr(0, fn_.size(), *space.min_size);
    }
    // Taking the larger value keeps a track whose content needs more than its fr share from
    // shrinking.
    for (std::size_t i = 0; i < fn_.size(); ++i)
      if (flexible(fn_[i])) t_[i].base = std::fmax(t_[i].base, fr * flex_factor(fn_[i]));
  }

  // Adds an equal part of the remaining space to each track with an auto maximum, ignoring growth
  // limits: 60 free over two such tracks adds 30 to each. It has to follow expand_flexible, which
  // has first claim on that space.
  void stretch_auto(const TrackSpace& space) {
    if (!space.stretch || !space.available) return;
    float free = *space.available - used();
    if (!(free > 0)) return;
    std::size_t autos = 0;
    for (const TrackFunction& f : fn_)
      if (f.max == MaxSizing::Auto) ++autos;
    if (autos == 0) return;
    const float share = free / static_cast<float>(autos);
    for (std::size_t i = 0; i < fn_.size(); ++i)
      if (fn_[i].max == MaxSizing::Auto) t_[i].base += share;
  }

  // Gaps are not part of the result; the caller has to add them when it places the tracks.
  std::vector<float> sizes() const {
    std::vector<float> out;
    out.reserve(t_.size());
    for (const Track& t : t_) out.push_back(t.base);
    return out;
  }

 private:
  // The test also covers n = 0, where n - 1 would wrap around.
  float gaps(std::size_t n) const { return n > 1 ? gap_ * static_cast<float>(n - 1) : 0.0f; }

  float used() const {
    float sum = gaps(t_.size());
    for (const Track& t : t_) sum += t.base;
    return sum;
  }

  // Total size the grid would have with this fr, applying the same rule as expand_flexible but
  // leaving t_ unchanged.
  float grid_size_at(float fr) const {
    float sum = gaps(t_.size());
    for (std::size_t i = 0; i < t_.size(); ++i)
      sum += flexible(fn_[i]) ? std::fmax(t_[i].base, fr * flex_factor(fn_[i])) : t_[i].base;
    return sum;
  }

  // §12.7.1: the size of an fr for the tracks [from, to) filling `space`,
  // flexible tracks whose base size exceeds their share treated as inflexible.
  float find_fr(std::size_t from, std::size_t to, float space) const {
    std::vector<bool> inflexible(to - from, false);
    float hypothetical = 0;
    // Each round that does not end the loop marks at least one more track, so one round more than
    // there are tracks is enough.
    for (std::size_t round = 0; round <= to - from; ++round) {
      float leftover = space - gaps(to - from);
      float factors = 0;
      for (std::size_t i = from; i < to; ++i) {
        if (flexible(fn_[i]) && !inflexible[i - from])
          factors += flex_factor(fn_[i]);
        else
          leftover -= t_[i].base;
      }
      // The floor of 1 lets factors that sum to less than 1 leave space unfilled: a lone 0.5fr
      // track in 300 gets an fr of 300 and so a size of 150.
      hypothetical = leftover / std::fmax(factors, 1.0f);
      bool changed = false;
      for (std::size_t i = from; i < to; ++i) {
        if (!flexible(fn_[i]) || inflexible[i - from]) continue;
        // Two 1fr tracks in 300 with bases 200 and 0 first give an fr of 150. The first track
        // exceeds it and is set aside, and the next round gives (300 - 200) / 1 = 100.
        if (t_[i].base > hypothetical * flex_factor(fn_[i])) {
          inflexible[i - from] = true;
          changed = true;
        }
      }
      if (!changed) break;
    }
    // The leftover is negative when the inflexible tracks alone overflow the space.
    return std::fmax(0.0f, hypothetical);
  }

  // Sizes tracks from the items lying in one track, bases in a first pass and limits in a second.
  // The final loop needs both, as it lifts limits to the finished bases.
  void size_single_span(std::span<const Contribution> single) {
    for (const Contribution& c : single) {
      const std::size_t i = c.item->start;
      const TrackFunction& f = fn_[i];
      Track& t = t_[i];
      switch (f.min) {
        case MinSizing::MinContent: t.base = std::fmax(t.base, c.item->min_content); break;
        case MinSizing::MaxContent: t.base = std::fmax(t.base, c.item->max_content); break;
        case MinSizing::Auto: t.base = std::fmax(t.base, c.minimum); break;
        case MinSizing::Fixed: break;
      }
    }
    // Growth limits start from the items, not from infinity.
    std::vector<bool> seen(t_.size(), false);
    for (const Contribution& c : single) {
      const std::size_t i = c.item->start;
      const TrackFunction& f = fn_[i];
      float v;
      switch (f.max) {
        case MaxSizing::MinContent: v = c.item->min_content; break;
        case MaxSizing::MaxContent:
        case MaxSizing::Auto:
        case MaxSizing::FitContent: v = c.item->max_content; break;
        // Fixed maximums already have their limit, and flexible tracks do not take one from items.
        default: continue;
      }
      Track& t = t_[i];
      // The first item replaces the infinite start value, since a maximum with infinity would stay
      // infinite; later items can only raise it.
      t.limit = seen[i] ? std::fmax(t.limit, v) : v;
      seen[i] = true;
    }
    for (std::size_t i = 0; i < t_.size(); ++i) {
      Track& t = t_[i];
      // For fit-content(200px) a max-content size of 350 is cut to 200, but a base of 240 lifts
      // the limit back to 240 on the next line.
      if (seen[i] && fn_[i].max == MaxSizing::FitContent) t.limit = std::fmin(t.limit, std::fmax(0.0f, fn_[i].max_value));
      if (t.limit < t.base) t.limit = t.base;
    }
  }

  // The phases run one after another on the same tracks, so each only hands out what the earlier
  // ones left uncovered.
  void distribute_all_phases(std::span<const Contribution> group, bool to_flexible) {
    distribute(group, Phase::IntrinsicMin, to_flexible);
    distribute(group, Phase::ContentMin, to_flexible);
    distribute(group, Phase::MaxContentMin, to_flexible);
    // The base phases may push a base past its limit; the limit phases below compute their room
    // from limits and need them at least as large.
    for (Track& t : t_)
      if (t.limit < t.base) t.limit = t.base;
    // Flexible tracks get no limit from items: resolve_intrinsic sets a still infinite one to the
    // base, and growth is left to the fr.
    if (to_flexible) return;
    distribute(group, Phase::IntrinsicMax, false);
    distribute(group, Phase::MaxContentMax, false);
  }

  // The cap of one track's share (§12.5.1 step 2.1): a base size grows to its
  // growth limit (a fit-content() track to its limit), a growth limit only
  // while infinitely growable or up to its fit-content() limit.
  float cap_of(std::size_t i, Phase phase) const {
    const Track& t = t_[i];
    const TrackFunction& f = fn_[i];
    if (!grows_limits(phase)) {
      float cap = t.limit;
      if (f.max == MaxSizing::FitContent) cap = std::fmin(cap, std::fmax(t.base, f.max_value));
      return cap;
    }
    if (f.max == MaxSizing::FitContent) return std::fmax(t.base, f.max_value);
    // Infinity means no cap here, so such a track can take any share.
    if (!std::isfinite(t.limit) || t.growable) return kInf;
    return t.limit;
  }

  // An infinite limit counts as the base size, because an item's remaining need cannot be measured
  // against infinity.
  float size_in(std::size_t i, Phase phase) const {
    const Track& t = t_[i];
    return grows_limits(phase) ? finite_or(t.limit, t.base) : t.base;
  }

  // Shares `extra` among `targets` by weight (equally when no weight is
  // positive), each at most up to its cap; returns what is left.
  float share_out(std::span<const std::size_t> targets, std::span<const float> weights, float extra,
                  std::vector<float>& increase, std::span<const float> caps) {
    std::vector<bool> frozen(targets.size(), false);
    // With 100 extra and caps of 20 and infinity, both are offered 50: the first takes 20 and
    // freezes, the second takes 50. The next round gives the second the remaining 30.
    for (std::size_t round = 0; round <= targets.size() && extra > 0.0001f; ++round) {
      float weight_sum = 0;
      std::size_t open = 0;
      for (std::size_t k = 0; k < targets.size(); ++k)
        if (!frozen[k]) {
          weight_sum += weights[k];
          ++open;
        }
      if (open == 0) break;
      const bool by_weight = weight_sum > 0;
      float handed = 0;
      bool froze = false;
      for (std::size_t k = 0; k < targets.size(); ++k) {
        if (frozen[k]) continue;
        const float share = by_weight ? extra * weights[k] / weight_sum : extra / static_cast<float>(open);
        // Caps bound the whole increase of a track, not its size, so what it received earlier
        // counts against them.
        const float room = caps[k] - increase[k];
        if (share >= room) {
          increase[k] += std::fmax(0.0f, room);
          handed += std::fmax(0.0f, room);
          frozen[k] = true;
          froze = true;
        } else {
          increase[k] += share;
          handed += share;
        }
      }
      extra -= handed;
      // With no track frozen every share was taken in full, so nothing is left.
      if (!froze) return 0;
    }
    return std::fmax(0.0f, extra);
  }

  // Plans the growth for each item of the group against unchanged track sizes and applies it at
  // the end. The result therefore does not depend on the order of the items within the group.
  void distribute(std::span<const Contribution> group, Phase phase, bool to_flexible) {
    std::vector<float> planned(t_.size(), 0.0f);
    std::vector<bool> touched(t_.size(), false);
    for (const Contribution& c : group) {
      const TrackItem& item = *c.item;
      const std::size_t end = span_end(item, fn_.size());
      float extra = contribution_for(c, phase) - gaps(end - item.start);
      std::vector<std::size_t> targets;
      std::vector<float> weights;
      float flex_sum = 0;
      for (std::size_t i = item.start; i < end; ++i) {
        // All spanned tracks are subtracted, also those that may not grow, so extra is only what
        // the item still lacks.
        extra -= size_in(i, phase);
        const bool eligible = to_flexible ? flexible(fn_[i]) && affected(fn_[i], phase) : affected(fn_[i], phase);
        if (!eligible) continue;
        targets.push_back(i);
        weights.push_back(to_flexible ? flex_factor(fn_[i]) : 0.0f);
        flex_sum += to_flexible ? flex_factor(fn_[i]) : 0.0f;
      }
      if (targets.empty() || !(extra > 0)) continue;
      std::vector<float> increase(targets.size(), 0.0f);
      std::vector<float> caps(targets.size());
      // Turns the cap on a size into room for growth. Flexible tracks have none, so share_out
      // places all of the extra and the part beyond the limits is skipped for them.
      for (std::size_t k = 0; k < targets.size(); ++k)
        caps[k] = to_flexible ? kInf : cap_of(targets[k], phase) - size_in(targets[k], phase);
      if (to_flexible && flex_sum <= 0) weights.assign(weights.size(), 0.0f);
      extra = share_out(targets, weights, extra, increase, caps);
      if (extra > 0.0001f) {
        // Beyond the limits (§12.5.1 step 2.3): to the tracks whose maximum
        // suits the contribution, or to all of them.
        std::vector<std::size_t> beyond_idx;
        for (std::size_t k = 0; k < targets.size(); ++k) {
          const TrackFunction& f = fn_[targets[k]];
          bool suits = true;
          if (phase == Phase::IntrinsicMin || phase == Phase::ContentMin) suits = intrinsic_max(f);
          if (phase == Phase::MaxContentMin) suits = max_content_max(f);
          if (suits) beyond_idx.push_back(k);
        }
        // When no maximum suits the contribution, the space still has to go somewhere, so all
        // targets share it.
        if (beyond_idx.empty())
          for (std::size_t k = 0; k < targets.size(); ++k) beyond_idx.push_back(k);
        std::vector<std::size_t> sub;
        std::vector<float> sub_caps, sub_inc, sub_w;
        for (std::size_t k : beyond_idx) {
          sub.push_back(targets[k]);
          const TrackFunction& f = fn_[targets[k]];
          // A fit-content() track stops at its limit also here.
          float cap = kInf;
          if (f.max == MaxSizing::FitContent && grows_limits(phase))
            cap = std::fmax(0.0f, cap_of(targets[k], phase) - size_in(targets[k], phase));
          sub_caps.push_back(cap);
          // Carries over what the track already got, as share_out adds to the increase instead of
          // starting anew.
          sub_inc.push_back(increase[k]);
          sub_w.push_back(0.0f);
        }
        share_out(sub, sub_w, extra, sub_inc, sub_caps);
        for (std::size_t j = 0; j < beyond_idx.size(); ++j) increase[beyond_idx[j]] = sub_inc[j];
      }
      for (std::size_t k = 0; k < targets.size(); ++k) {
        // Items of one group overlap instead of adding up: if one needs a track to grow by 30 and
        // another by 50, it grows by 50.
        planned[targets[k]] = std::fmax(planned[targets[k]], increase[k]);
        touched[targets[k]] = true;
      }
    }
    for (std::size_t i = 0; i < t_.size(); ++i) {
      if (!touched[i]) continue;
      Track& t = t_[i];
      if (grows_limits(phase)) {
        const bool was_infinite = !std::isfinite(t.limit);
        // Starts from the base when the limit was infinite, matching what size_in used while
        // planning.
        t.limit = finite_or(t.limit, t.base) + planned[i];
        // A limit that has just become finite may keep growing without a cap in the MaxContentMax
        // pass that follows; cap_of reads this flag.
        if (phase == Phase::IntrinsicMax) t.growable = was_infinite;
        else t.growable = false;
      } else {
        t.base += planned[i];
      }
    }
  }

  std::span<const TrackFunction> fn_;
  float gap_;
  std::vector<Track> t_;
};

}  // namespace

// True when the item is no scroll container, spans a track with an auto minimum and does not
// combine a span above 1 with a flexible track. An item outside the tracks gives false, as the
// loop sees none.
bool content_minimum_applies(std::span<const TrackFunction> tracks, const TrackItem& item) {
  if (item.scroll_container) return false;
  bool auto_min = false;
  bool flex = false;
  for (std::size_t k = item.start; k < span_end(item, tracks.size()); ++k) {
    auto_min = auto_min || tracks[k].min == MinSizing::Auto;
    flex = flex || flexible(tracks[k]);
  }
  return auto_min && !(item.span > 1 && flex);
}

// Returns sizes in the order of the track functions, or an empty list without tracks. Both spans
// are read during the call only, and items starting past the last track have no effect.
std::vector<float> run_track_sizing(std::span<const TrackFunction> tracks, std::span<const TrackItem> items,
                                    float gap, const TrackSpace& space) {
  if (tracks.empty()) return {};
  TrackSizer sizer(tracks, gap);
  sizer.resolve_intrinsic(items, space.min_content);
  sizer.maximize(space);
  sizer.expand_flexible(items, space);
  sizer.stretch_auto(space);
  return sizer.sizes();
}

}  // namespace layout
