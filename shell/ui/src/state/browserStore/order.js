// Pure rules of the strip order. Pinned tabs come first, then the tabs of
// pinned groups, then every other tab; the tabs of one group stand together.

// The number of leading pinned tabs.
export function leadingPinnedCount(order, tabs) {
  let n = 0;
  while (n < order.length && tabs[order[n]]?.pinned) n += 1;
  return n;
}

// The number of leading tabs that are pinned or belong to a pinned group.
export function pinnedZoneLength(order, tabs, groups) {
  let n = 0;
  while (n < order.length) {
    const t = tabs[order[n]];
    if (!t || !(t.pinned || (t.groupId && groups[t.groupId]?.pinned))) break;
    n += 1;
  }
  return n;
}

export function clampIndex(index, length) {
  const i = Number.isFinite(index) ? Math.trunc(index) : length;
  return Math.min(Math.max(i, 0), length);
}

export function groupMembers(order, tabs, groupId) {
  return order.filter((id) => tabs[id]?.groupId === groupId);
}

// `groups` without `groupId` when no tab of `tabs` is in it any more.
export function withoutEmptyGroup(groups, tabs, groupId) {
  if (!groupId || !groups[groupId]) return groups;
  for (const id in tabs) if (tabs[id].groupId === groupId) return groups;
  const next = { ...groups };
  delete next[groupId];
  return next;
}

// The group a tab takes at position `i` of `order` (where it already stands):
// the group around it, else its own when a neighbour is in it, else none.
export function groupFromNeighbours(order, tabs, i, ownGroupId) {
  const prev = tabs[order[i - 1]]?.groupId ?? null;
  const next = tabs[order[i + 1]]?.groupId ?? null;
  if (prev !== null && prev === next) return prev;
  if (ownGroupId && (prev === ownGroupId || next === ownGroupId)) return ownGroupId;
  return null;
}

export function without(order, ids) {
  const drop = new Set(ids);
  return order.filter((id) => !drop.has(id));
}
