// Where the tab web views go: one pane filling the content area, a split of
// two, or a grid of three or four. Rectangles are in CSS pixels of the chrome
// window, which are the logical pixels the shell places web views in.
import { isInternalUrl } from './address.js';

// The gap between panes, also the width of the split divider.
export const SPLIT_GAP = 30;
export const MAX_EXTRA_PANES = 2;
export const SPLIT_RATIO_MIN = 0.2;
export const SPLIT_RATIO_MAX = 0.8;

export function rectOf(element) {
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

export function clampSplitRatio(ratio) {
  const r = Number(ratio);
  if (!Number.isFinite(r)) return 0.5;
  return Math.min(SPLIT_RATIO_MAX, Math.max(SPLIT_RATIO_MIN, r));
}

// Halves up, also for negative values.
const roundHalfUp = (v) => Math.floor(v + 0.5);

// Three panes stand in one row, four in two rows of two; the last column and
// row take what floor left over, so no gap opens at the right or bottom.
function gridRects(rect, count) {
  const columns = count === 3 ? 3 : 2;
  const rows = Math.ceil(count / columns);
  const cellW = Math.floor((rect.width - SPLIT_GAP * (columns - 1)) / columns);
  const cellH = Math.floor((rect.height - SPLIT_GAP * (rows - 1)) / rows);
  const out = [];
  for (let k = 0; k < count; k++) {
    const column = k % columns;
    const row = Math.floor(k / columns);
    const x = rect.x + (cellW + SPLIT_GAP) * column;
    const y = rect.y + (cellH + SPLIT_GAP) * row;
    const width = column === columns - 1 ? rect.width - (cellW + SPLIT_GAP) * column : cellW;
    const height = row === rows - 1 ? rect.height - (cellH + SPLIT_GAP) * row : cellH;
    out.push({ x, y, width, height });
  }
  return out;
}

function splitRects(rect, ratio) {
  const left = roundHalfUp((rect.width - SPLIT_GAP) * ratio);
  return [
    { x: rect.x, y: rect.y, width: left, height: rect.height },
    { x: rect.x + left + SPLIT_GAP, y: rect.y, width: rect.width - SPLIT_GAP - left, height: rect.height },
  ];
}

// A pane shows a tab that exists, has a native web view and no internal page
// (those the chrome draws itself).
function showsWebview(state, id) {
  const tab = typeof id === 'string' ? state.tabs[id] : null;
  return !!tab && !!tab.hasWebview && !isInternalUrl(tab.url);
}

// The layout_webviews list for the state: the active tab, the split tab and
// the extra panes, in that order, as far as they show a web view.
export function layoutsFor(state) {
  const rect = state.contentRect;
  if (!rect) return [];
  const candidates = [state.activeTabId, state.splitTabId, ...(state.extraPaneIds ?? [])];
  const panes = [...new Set(candidates.filter((id) => showsWebview(state, id)))];
  const activeShown = showsWebview(state, state.activeTabId);
  let rects;
  if (panes.length >= 3 && activeShown) rects = gridRects(rect, panes.length);
  else if (panes.length === 2) rects = splitRects(rect, clampSplitRatio(state.splitRatio));
  else if (activeShown) return [{ tabId: state.activeTabId, rect: { ...rect } }];
  else return [];
  return rects.map((r, k) => ({ tabId: panes[k], rect: r }));
}
