// The pure parts of the DevTools panel: labels, sizes and orderings of the
// elements, console and network tabs, and the debugger's small rules.
export const DEVTOOLS_POLL_MS = 500;
export const DEBUGGER_POLL_MS = 400;
export const SEARCH_LIMIT = 200;

export const STYLE_PROPERTY_ORDER = [
  'display',
  'position',
  'width',
  'height',
  'margin',
  'padding',
  'border',
  'font-size',
  'font-family',
  'line-height',
  'color',
  'background-color',
];

export const CONSOLE_LEVEL_COLORS = {
  debug: 'var(--t3)',
  log: 'var(--t1)',
  info: 'var(--t1)',
  warn: 'var(--amber, #d97706)',
  error: 'var(--red, #dc2626)',
};

export function nodeLabel(node) {
  if (!node) return '';
  if (node.tag === '#text') {
    const text = node.text ?? '';
    return text ? `"${text.slice(0, 60)}"` : '#text';
  }
  let label = node.tag ?? '';
  const attrs = node.attrs ?? {};
  if (attrs.id) label += `#${attrs.id}`;
  const classes = String(attrs.class ?? '').trim();
  if (classes) label += `.${classes.split(/\s+/).join('.')}`;
  return label;
}

export function formatPx(n) {
  return Number.isInteger(n) ? String(n) : Number(n).toFixed(2);
}

export function formatBoxSize(rect) {
  return `${formatPx(rect[2])} x ${formatPx(rect[3])}`;
}

export function stylePropertyRank(name) {
  const exact = STYLE_PROPERTY_ORDER.indexOf(name);
  if (exact >= 0) return exact;
  const prefix = STYLE_PROPERTY_ORDER.findIndex((p) => name.startsWith(`${p}-`));
  return prefix >= 0 ? prefix + 0.5 : 1000;
}

export function sortedStyle(style) {
  return Object.entries(style ?? {}).sort(
    ([a], [b]) => stylePropertyRank(a) - stylePropertyRank(b) || a.localeCompare(b),
  );
}

export function formatBytes(n) {
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${(n / 1024).toFixed(1)} kB`;
  return `${(n / 1048576).toFixed(2)} MB`;
}

export function requestStatusColor(r) {
  if (r.error || r.status === 0 || r.status >= 500) return 'var(--red, #dc2626)';
  if (r.status >= 400) return 'var(--amber, #d97706)';
  if (r.cached) return 'var(--t3)';
  return 'var(--t1)';
}

const cut44 = (s) => (s.length > 44 ? `${s.slice(0, 44)}…` : s);

export function requestShortName(url) {
  try {
    const path = new URL(url).pathname;
    const segments = path.split('/').filter(Boolean);
    return cut44(segments.length ? segments[segments.length - 1] : path || '/');
  } catch {
    return cut44(String(url));
  }
}

// The nodes by id, and the root (the node whose parent is null).
export function indexPage(page) {
  const byId = new Map();
  let root = null;
  for (const n of page?.nodes ?? []) {
    byId.set(n.id, n);
    if (n.parent === null || n.parent === undefined) root ??= n;
  }
  return { byId, root };
}

// The root and the nodes down to depth 2 below it.
export function initialOpenSet(page) {
  const { byId, root } = indexPage(page);
  const open = new Set();
  if (!root) return open;
  const stack = [[root, 0]];
  while (stack.length) {
    const [node, depth] = stack.pop();
    open.add(node.id);
    if (depth >= 2) continue;
    for (const c of node.children ?? []) if (byId.has(c)) stack.push([byId.get(c), depth + 1]);
  }
  return open;
}

export function ancestorsOf(byId, id) {
  const out = [];
  const seen = new Set();
  let n = byId.get(id);
  while (n && n.parent !== null && n.parent !== undefined && !seen.has(n.parent)) {
    seen.add(n.parent);
    out.push(n.parent);
    n = byId.get(n.parent);
  }
  return out;
}

export function searchNodes(page, filter) {
  const q = String(filter).trim().toLowerCase();
  if (!q) return null;
  const hits = [];
  for (const n of page?.nodes ?? []) {
    if (nodeLabel(n).toLowerCase().includes(q)) hits.push(n);
    if (hits.length === SEARCH_LIMIT) break;
  }
  return hits;
}

// The four widths between an outer and an inner rectangle: top, right, bottom, left.
export function ringWidths(outer, inner) {
  return [
    inner[1] - outer[1],
    outer[0] + outer[2] - (inner[0] + inner[2]),
    outer[1] + outer[3] - (inner[1] + inner[3]),
    inner[0] - outer[0],
  ];
}

export function consoleRows(entries, { errorsOnly, filter }) {
  const q = String(filter).trim().toLowerCase();
  return (entries ?? []).filter(
    (e) => (!errorsOnly || e.level === 'warn' || e.level === 'error') && (!q || String(e.text).toLowerCase().includes(q)),
  );
}

export function networkRows(requests, filter) {
  const q = String(filter).trim().toLowerCase();
  return (requests ?? []).filter((r) => !q || String(r.url).toLowerCase().includes(q));
}

export function networkFooter(s) {
  if (!s || !(s.requests >= 1)) return null;
  let text = `${s.requests} requests, ${formatBytes(s.bytes)} transferred, ${s.cached} from cache, ${Math.round(s.ms)} ms on the network`;
  if (s.dropped > 0) text += ` (and ${s.dropped} earlier, not shown)`;
  return text;
}

// The "Break on line" field: its digits as a line of at least 1, else none.
export function breakpointLine(text) {
  const n = Number.parseInt(String(text), 10);
  return Number.isInteger(n) && n >= 1 ? n : null;
}

export function withBreakpoint(list, line) {
  return list.includes(line) ? list : [...list, line].sort((a, b) => a - b);
}

export function hitText(hits) {
  return `${hits} breakpoint hit${hits === 1 ? '' : 's'}`;
}

// Every control call carries all seven fields.
export function controlArgs(fields) {
  return {
    enable: null,
    interactive: null,
    resume: false,
    pauseExceptions: null,
    setBreakpoint: null,
    clearBreakpoint: null,
    clearBreakpoints: false,
    ...fields,
  };
}

export function parseReply(text) {
  if (typeof text !== 'string') return text ?? null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}
