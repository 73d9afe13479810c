// What the research page draws from a project's data: the visit sessions of
// the timeline, dwell times, and the domain graph's nodes and edges.
import { ACCENT_COLORS } from './theme.js';

export { ACCENTS as PROJECT_COLOR_NAMES, ACCENT_COLORS as PROJECT_COLORS } from './theme.js';

export const VISIT_SESSION_GAP_MS = 30 * 60 * 1000;
export const RESEARCH_FETCH_DELAY_MS = 150;

export const GRAPH_WIDTH = 700;
export const GRAPH_HEIGHT = 520;
export const GRAPH_MAX_NODES = 24;
const GRAPH_RING = 190;
const CENTRE_RADIUS = 26;
const LABEL_CHARS = 22;

export function projectColor(name) {
  return Object.prototype.hasOwnProperty.call(ACCENT_COLORS, name) ? ACCENT_COLORS[name] : ACCENT_COLORS.indigo;
}

const timeOf = (p) => {
  const t = Number(p?.lastVisited);
  return Number.isFinite(t) ? t : 0;
};

// The pages oldest first; pages visited at the same time keep their order.
function oldestFirst(pages) {
  return (Array.isArray(pages) ? pages : []).filter((p) => p && typeof p === 'object').map((p, i) => [p, i])
    .sort((a, b) => timeOf(a[0]) - timeOf(b[0]) || a[1] - b[1])
    .map(([p]) => p);
}

// Sessions {start, end, pages}: a page at most 30 minutes after the current
// session's end joins it. Newest session first, pages oldest first inside.
export function groupVisitSessions(pages) {
  const sessions = [];
  let current = null;
  for (const page of oldestFirst(pages)) {
    const t = timeOf(page);
    if (current !== null && t - current.end <= VISIT_SESSION_GAP_MS) {
      current.end = t;
      current.pages.push(page);
    } else {
      current = { start: t, end: t, pages: [page] };
      sessions.push(current);
    }
  }
  return sessions.reverse();
}

export function formatDwell(ms) {
  const seconds = Math.round((Number(ms) || 0) / 1000);
  if (seconds < 60) return `${seconds}s`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes}m`;
  return `${Math.floor(minutes / 60)}h ${minutes % 60}m`;
}

export function sessionHeading(session, locale = undefined) {
  const when = new Date(session.start).toLocaleString(locale, {
    weekday: 'short',
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
  return `${when} · ${session.pages.length} pages`;
}

export function deleteProjectQuestion(name) {
  return `Delete "${name}" and all its captured pages and clippings?`;
}

export function graphLabel(domain) {
  return String(domain).replace(/^www\./, '').slice(0, LABEL_CHARS);
}

const domainOf = (p) => (typeof p.domain === 'string' && p.domain !== '' ? p.domain : 'unknown');
const round1 = (v) => Math.round(v * 10) / 10;

// Nodes {domain, count, url, x, y, r} (at most 24, the first at the centre,
// the others clockwise from the top on a ring) and edges {from, to} between
// domains the user moved between, each pair once, both ends among the nodes.
export function domainGraph(pages) {
  const ordered = oldestFirst(pages);
  const byDomain = new Map();
  for (const p of ordered) {
    const d = domainOf(p);
    const entry = byDomain.get(d) ?? { domain: d, count: 0, url: '', seen: -Infinity };
    entry.count += 1;
    if (timeOf(p) >= entry.seen) {
      entry.seen = timeOf(p);
      entry.url = p.url;
    }
    byDomain.set(d, entry);
  }
  // First-seen order (by the project's own page order), then by count, ties kept.
  const firstSeen = [];
  const known = new Set();
  for (const p of Array.isArray(pages) ? pages : []) {
    if (!p || typeof p !== 'object') continue;
    const d = domainOf(p);
    if (!known.has(d)) {
      known.add(d);
      firstSeen.push(byDomain.get(d));
    }
  }
  const kept = firstSeen
    .map((e, i) => [e, i])
    .sort((a, b) => b[0].count - a[0].count || a[1] - b[1])
    .slice(0, GRAPH_MAX_NODES)
    .map(([e]) => e);
  const max = Math.max(1, ...kept.map((e) => e.count));
  const n = kept.length;
  const nodes = kept.map((e, k) => {
    const base = { domain: e.domain, count: e.count, url: e.url };
    if (k === 0) return { ...base, x: GRAPH_WIDTH / 2, y: GRAPH_HEIGHT / 2, r: CENTRE_RADIUS };
    const angle = ((k - 1) / (n - 1)) * 2 * Math.PI - Math.PI / 2;
    return {
      ...base,
      x: round1(GRAPH_WIDTH / 2 + GRAPH_RING * Math.cos(angle)),
      y: round1(GRAPH_HEIGHT / 2 + GRAPH_RING * Math.sin(angle)),
      r: round1(8 + (e.count / max) * 14),
    };
  });
  const inGraph = new Set(nodes.map((nd) => nd.domain));
  const edges = [];
  const pairs = new Set();
  for (let i = 1; i < ordered.length; i++) {
    const a = domainOf(ordered[i - 1]);
    const b = domainOf(ordered[i]);
    if (a === b || !inGraph.has(a) || !inGraph.has(b)) continue;
    const key = JSON.stringify(a < b ? [a, b] : [b, a]);
    if (pairs.has(key)) continue;
    pairs.add(key);
    edges.push({ from: a, to: b });
  }
  return { nodes, edges };
}
