// What the memory page computes from the shell's process report, the exact
// per-tab figures and the chrome's tabs: the sparkline of the totals, memory
// by kind of process, the per-tab estimate and each tab's row.
import { hostOf, isInternalUrl } from './address.js';

export const MEMORY_POLL_MS = 3000;
export const MEMORY_SAMPLES = 40;
export const REFERENCE_CEILING_MB = 1500;
export const SAVED_PER_TAB_MB = 150;
export const PER_TAB_ENTRIES = 8;
const RENDERER_KIND = 'Page renderer';

export const PROCESS_KINDS = [
  { kind: 'Browser UI', color: 'var(--acc)' },
  { kind: 'Page renderer', color: 'color-mix(in srgb, var(--acc) 72%, var(--b0))' },
  { kind: 'GPU', color: 'color-mix(in srgb, var(--acc) 48%, var(--b0))' },
  { kind: 'Networking', color: 'color-mix(in srgb, var(--acc) 28%, var(--b0))' },
  { kind: 'Helper', color: 'var(--b4)' },
];

const mbOf = (v) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

// The samples after a new report: its total appended, the last 40 kept.
export function appendSample(samples, totalMb) {
  return [...samples, mbOf(totalMb)].slice(-MEMORY_SAMPLES);
}

// The sparkline in its 100 × 40 drawing: null below two points, else the
// line's points and the closed area under it, coordinates with one decimal.
export function sparklineGeometry(points, ceiling) {
  const values = (Array.isArray(points) ? points : []).map(mbOf);
  if (values.length < 2) return null;
  const top = Math.max(mbOf(ceiling) * 0.6, ...values) * 1.1;
  const n = values.length;
  const coords = values.map((v, i) => [
    ((i * 100) / (n - 1)).toFixed(1),
    (top > 0 ? 40 - (v / top) * 40 : 40).toFixed(1),
  ]);
  const line = coords.map(([x, y]) => `${x},${y}`).join(' ');
  return { line, area: `0,40 ${line} 100,40` };
}

// MB per kind of the report's processes.
export function memoryByKind(report) {
  const out = {};
  for (const p of Array.isArray(report?.processes) ? report.processes : []) {
    if (!p || typeof p.kind !== 'string') continue;
    out[p.kind] = (out[p.kind] ?? 0) + mbOf(p.memoryMb);
  }
  return out;
}

// The segments of the "Where memory goes" bar, in the kinds' order.
export function kindSegments(report) {
  const byKind = memoryByKind(report);
  const total = mbOf(report?.totalMb) || 1;
  return PROCESS_KINDS.filter((k) => byKind[k.kind] > 0).map((k) => ({
    ...k,
    mb: byKind[k.kind],
    widthPct: (byKind[k.kind] / total) * 100,
  }));
}

// The exact per-tab map from `tab_memory` rows: tab id → MB.
export function tabMemoryMap(rows) {
  const out = {};
  for (const r of Array.isArray(rows) ? rows : [])
    if (r && typeof r.tabId === 'string' && Number.isFinite(Number(r.memoryMb))) out[r.tabId] = Number(r.memoryMb);
  return out;
}

const liveTabs = (s) => s.tabOrder.map((id) => s.tabs[id]).filter(Boolean);

// The three cards' figures.
export function memoryCards(report, perTab, s) {
  const tabs = liveTabs(s);
  const total = mbOf(report?.totalMb);
  const suspended = tabs.filter((t) => t.suspended).length;
  const renderers = Math.max(mbOf(report?.rendererCount), Object.keys(perTab ?? {}).length);
  return {
    totalMb: Math.round(total),
    barPct: Math.min(100, (total / REFERENCE_CEILING_MB) * 100),
    over: total > REFERENCE_CEILING_MB,
    loaded: tabs.filter((t) => t.hasWebview).length,
    renderers: renderers === 0 ? '...' : String(renderers),
    savedGb: ((suspended * SAVED_PER_TAB_MB) / 1024).toFixed(2),
    suspended,
  };
}

// The heaviest loaded web tabs: an exact figure where the shell reported one,
// else an equal share of the renderer memory the exact figures leave over.
export function perTabEstimate(report, perTab, s) {
  const map = perTab ?? {};
  const tabs = liveTabs(s).filter((t) => t.hasWebview && !isInternalUrl(t.url));
  const own = (id) => Object.prototype.hasOwnProperty.call(map, id);
  const exactSum = tabs.filter((t) => own(t.id)).reduce((sum, t) => sum + map[t.id], 0);
  const unreported = tabs.filter((t) => !own(t.id)).length;
  const renderer = memoryByKind(report)[RENDERER_KIND] ?? 0;
  const share = unreported > 0 ? Math.max(0, renderer - exactSum) / unreported : 0;
  return tabs
    .map((t) => ({
      id: t.id,
      title: t.title || hostOf(t.url),
      mb: own(t.id) ? map[t.id] : share,
      exact: own(t.id),
    }))
    .map((e, i) => [e, i])
    .sort((a, b) => b[0].mb - a[0].mb || a[1] - b[1])
    .slice(0, PER_TAB_ENTRIES)
    .map(([e]) => e);
}

export function perTabFigure(entry) {
  return `${entry.exact ? '' : '~'}${Math.max(1, Math.round(entry.mb))} MB`;
}

// A row of the "All tabs" list: its badge, texts and which buttons it has.
export function tabRow(tab, activeTabId) {
  const internal = isInternalUrl(tab.url);
  const active = tab.id === activeTabId;
  let badge = 'Idle';
  if (active) badge = 'Active';
  else if (tab.suspended) badge = 'Suspended';
  else if (tab.hasWebview) badge = 'Loaded';
  else if (internal) badge = 'Internal';
  return {
    badge,
    title: tab.title || 'Untitled',
    address: internal ? tab.url : hostOf(tab.url),
    exempt: !!tab.suspendExempt,
    internal,
    canSuspend: !internal && !!tab.hasWebview && !active,
    canWake: !internal && !!tab.suspended,
  };
}
