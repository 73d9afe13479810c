// What the tab hover card shows: its rows from the tab as the store holds
// it, the memory figure, the "Open for" text and where the card sits.
import { hostOf, isInternalUrl } from '../../lib/address.js';

export const HOVER_DELAY_MS = 550;
export const CARD_WIDTH = 260;
export const CARD_REDRAW_MS = 30_000;
const EDGE_PX = 8;
const RENDERER_KIND = 'Page renderer';

export function formatOpenFor(ms) {
  const m = Math.floor(Math.max(0, Number(ms) || 0) / 60_000);
  if (m < 1) return 'just now';
  if (m < 60) return `${m}m`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ${m % 60}m`;
  return `${Math.floor(h / 24)}d ${h % 24}h`;
}

// The tab's memory in MB: its own entry of "tab_memory" (exact), else the
// renderer processes of "memory_stats" shared out over the tabs with a web
// view (approximate). Resolves with {mb, exact}, or null when neither answers.
export async function memoryFigure(tabId, tabs, commands) {
  try {
    const list = await commands.tabMemory();
    const own = Array.isArray(list) ? list.find((e) => e?.tabId === tabId) : undefined;
    if (own && Number.isFinite(own.memoryMb)) return { mb: own.memoryMb, exact: true };
  } catch {
    // fall through to the process report
  }
  try {
    const report = await commands.memoryStats();
    const processes = Array.isArray(report?.processes) ? report.processes : [];
    const total = processes
      .filter((p) => p?.kind === RENDERER_KIND)
      .reduce((sum, p) => sum + (Number.isFinite(p.memoryMb) ? p.memoryMb : 0), 0);
    const views = Object.values(tabs).filter((t) => t?.hasWebview).length;
    return { mb: views === 0 ? 0 : total / views, exact: false };
  } catch {
    return null;
  }
}

// The rows, in order, as {label, value, tone}. `memory`: {mb, exact} or null.
export function hoverCardRows(tab, { memory = null, now = Date.now(), childCount = 0 } = {}) {
  const rows = [];
  const internal = isInternalUrl(tab.url);
  if (tab.suspended) rows.push({ label: 'State', value: 'Suspended (0 MB)', tone: 'good' });
  else if (tab.hasWebview && !internal)
    rows.push({
      label: 'Memory',
      value: memory ? `${memory.exact ? '' : '~'}${Math.round(memory.mb)} MB` : '…',
    });
  if (Number.isFinite(tab.createdAt)) rows.push({ label: 'Open for', value: formatOpenFor(now - tab.createdAt) });
  if (tab.audible || tab.muted)
    rows.push(tab.muted ? { label: 'Media', value: 'Muted' } : { label: 'Media', value: 'Playing', tone: 'good' });
  if (tab.pageChanges)
    rows.push({
      label: 'Since you read it',
      value: `+${tab.pageChanges.addedWords ?? 0} / -${tab.pageChanges.removedWords ?? 0} words`,
      tone: 'warn',
    });
  if (childCount > 0) rows.push({ label: 'Opened from here', value: `${childCount} ${childCount > 1 ? 'tabs' : 'tab'}` });
  if ((tab.zoom ?? 1) !== 1) rows.push({ label: 'Zoom', value: `${Math.round(tab.zoom * 100)}%` });
  if (tab.incognito) rows.push({ label: 'Private', value: 'Yes' });
  return rows;
}

export function hoverCardHeader(tab) {
  return { title: tab.title || 'Untitled', address: isInternalUrl(tab.url) ? tab.url : hostOf(tab.url) };
}

// The card's corner: beside a vertical list's tab or below a strip's tab,
// never past the window's right edge.
export function hoverCardPlacement(anchor, side, windowWidth) {
  const at = side === 'right' ? { left: anchor.right + 8, top: Math.max(EDGE_PX, anchor.top) } : { left: anchor.left, top: anchor.bottom + 6 };
  at.left = Math.max(EDGE_PX, Math.min(at.left, windowWidth - CARD_WIDTH - EDGE_PX));
  return at;
}
