// The news section's order and layout of feed stories.

// Newest first, stable; an undated story sorts as if published at 0, so it
// follows every story dated after 1970 and precedes those dated before.
export function sortNewsItems(items) {
  const list = Array.isArray(items) ? items.filter((i) => i && typeof i === 'object') : [];
  const key = (i) => (Number.isFinite(i.published) ? i.published : 0);
  return list
    .map((item, at) => ({ item, at }))
    .sort((a, b) => key(b.item) - key(a.item) || a.at - b.at)
    .map((e) => e.item);
}

// The lead story, the side column (the next four) and the half-width cards
// (the two after those).
export function newsLayout(items) {
  const list = Array.isArray(items) ? items : [];
  return { lead: list[0] ?? null, side: list.slice(1, 5), half: list.slice(5, 7) };
}
