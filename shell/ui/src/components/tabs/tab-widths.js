// Tab widths of the strip. With fluid tabs each unpinned tab gets a weight
// from how often and how lately it was used; tabs whose share of the row
// would fall below 64 px show their icon only.
export const ACTIVE_WEIGHT = 3;
export const ICON_ONLY_BELOW_PX = 64;
export const PINNED_RESERVE_PX = 38;
export const ROW_RESERVE_PX = 36;
export const FIXED_MAX_PX = 220;
export const ACTIVE_MAX_PX = 260;
export const MIN_TAB_PX = 40;
export const GROUP_EXTRA_GROW = 0.35;

const MINUTE_MS = 60_000;

function recency(minutes) {
  if (minutes < 5) return 1;
  if (minutes < 30) return 0.85;
  if (minutes < 120) return 0.7;
  return 0.55;
}

export function tabWeight(tab, now) {
  const use = Math.min(tab.useCount ?? 0, 12) / 12;
  return (0.7 + 0.9 * use) * recency((now - (tab.lastActiveAt ?? 0)) / MINUTE_MS);
}

// One pass over the order: the weight of every unpinned tab and the tabs shown
// icon-only, or null when fluid tabs are off.
export function tabWidths({ tabs, tabOrder, activeTabId, rowWidth, fluidTabs, now = Date.now() }) {
  if (!fluidTabs) return null;
  const weights = {};
  let pinned = 0;
  let sum = 0;
  for (const id of tabOrder) {
    const tab = tabs[id];
    if (!tab) continue;
    if (tab.pinned) {
      pinned += 1;
      continue;
    }
    const w = id === activeTabId ? ACTIVE_WEIGHT : tabWeight(tab, now);
    weights[id] = w;
    sum += w;
  }
  const free = Math.max(0, rowWidth - (PINNED_RESERVE_PX * pinned + ROW_RESERVE_PX));
  const iconOnly = new Set();
  if (sum > 0 && free > 0)
    for (const id in weights) if (id !== activeTabId && (free * weights[id]) / sum < ICON_ONLY_BELOW_PX) iconOnly.add(id);
  return { weights, iconOnly };
}

// The flex sizing of a full tab; `weight` is absent without fluid tabs.
export function fullTabSizing(weight, active) {
  if (weight === undefined) return { flex: '1 1 0px', minWidth: MIN_TAB_PX, maxWidth: FIXED_MAX_PX };
  return {
    flexGrow: weight,
    flexShrink: 1,
    flexBasis: 0,
    minWidth: MIN_TAB_PX,
    maxWidth: active ? ACTIVE_MAX_PX : Math.round(120 + 70 * weight),
  };
}

// The flex sizing of a group run: its members' weights (1 each without fluid
// tabs) and a little for the chip; a collapsed group keeps its natural width.
export function groupRunSizing(tabIds, fluid, collapsed) {
  if (collapsed) return { flex: 'none' };
  let grow = GROUP_EXTRA_GROW;
  for (const id of tabIds) grow += fluid ? (fluid.weights[id] ?? 0) : 1;
  return { flexGrow: grow, flexShrink: 1, flexBasis: 0 };
}
