// The engine playground's sample sources and its arithmetic apart from React:
// addresses, the render history, the click point on a frame, which keys go
// to the live page, and the box view's drawing.

export const PLAYGROUND_HTML = `<body>
  <h1>Ombrix Engine</h1>
  <p>This paragraph was parsed, cascaded and laid out by Ombrix's own engine, with no system webview involved. The text you are reading is measured word by word and broken into lines that fit the container width, then painted line by line. Resize the container and it reflows.</p>
  <div class="row">
    <div class="card">Block</div>
    <div class="card">Flex</div>
    <div class="card">Cascade</div>
  </div>
</body>`;

export const PLAYGROUND_CSS = [
  'body { display: block; padding: 24px; background: #f7f5f0 }',
  'h1 { display: block; height: 44px; color: #1a1614; font-size: 34px; margin: 0 0 12px }',
  'p { display: block; color: #4a4540; font-size: 16px; margin: 0 0 20px }',
  '.row { display: flex; gap: 16px; height: 80px; justify-content: space-between }',
  '.card { display: block; width: 150px; height: 80px; background: #5b5bf6; color: #ffffff }',
].join('\n');

export const PLAYGROUND_SCRIPT = `// Real script, run by Ombrix's own bytecode machine.
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
let out = [];
for (let i = 0; i < 10; i = i + 1) {
  out[i] = fib(i);
}
console.log("fib(0..9):", out);
console.log("Math.max:", Math.max(3, 41, 17));
fib(15);`;

export const EXAMPLE_SITE = 'https://example.com/';
export const EDIT_DEBOUNCE_MS = 250;
export const SESSION_RESIZE_MS = 150;
export const SCROLL_RELEASE_MS = 80;
// Layout widths while an image stands in for the box view canvas.
export const IMAGE_HTML_WIDTH = 700;
export const IMAGE_SITE_WIDTH = 800;

// The address as rendered: trimmed, with https:// put in front unless it
// already names http or https.
export function normaliseAddress(text) {
  const t = String(text ?? '').trim();
  return /^https?:\/\//i.test(t) ? t : `https://${t}`;
}

export const EMPTY_HISTORY = Object.freeze({ list: [], index: -1 });

// The history after visiting `url`: the entries after the current one dropped.
export function pushHistory(history, url) {
  const list = [...history.list.slice(0, history.index + 1), url];
  return { list, index: list.length - 1 };
}

export const canGoBack = (h) => h.index > 0;
export const canGoForward = (h) => h.index >= 0 && h.index < h.list.length - 1;

// The frame pixel under client point (cx, cy) of an image shown in `rect`.
export function framePoint(rect, frame, cx, cy) {
  const w = rect.width > 0 ? rect.width : 1;
  const h = rect.height > 0 ? rect.height : 1;
  return { x: ((cx - rect.left) / w) * frame.width, y: ((cy - rect.top) / h) * frame.height };
}

// Keys typed into the live page: one character, Backspace, Enter or Delete.
export const isSessionKey = (key) =>
  typeof key === 'string' && (key.length === 1 || key === 'Backspace' || key === 'Enter' || key === 'Delete');

// A percentage box over a frame of `frame` size.
export function percentBox(r, frame) {
  const pct = (v, of) => `${(v / (of || 1)) * 100}%`;
  return { left: pct(r.x, frame.width), top: pct(r.y, frame.height), width: pct(r.width, frame.width), height: pct(r.height, frame.height) };
}

const isBold = (w) => w === 'bold' || (Number.isFinite(Number(w)) && Number(w) >= 600);

// Draws the box report on a 2D context: backgrounds filled, other block
// boxes outlined, texts written over them. Returns the CSS height drawn.
export function drawBoxTree(canvas, boxes, scale = 1) {
  const width = canvas.clientWidth || canvas.width || 0;
  const bottom = boxes.reduce((m, b) => Math.max(m, (Number(b.y) || 0) + (Number(b.height) || 0)), 0);
  const height = Math.max(360, bottom) + 24;
  canvas.width = Math.round(width * scale);
  canvas.height = Math.round(height * scale);
  canvas.style.height = `${height}px`;
  const ctx = canvas.getContext('2d');
  if (!ctx) return height;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.clearRect(0, 0, width, height);
  for (const b of boxes) {
    if (b.background && b.background !== 'transparent') {
      ctx.fillStyle = b.background;
      ctx.fillRect(b.x, b.y, b.width, b.height);
    } else if (b.kind === 'block' && b.tag && b.tag !== 'body') {
      ctx.strokeStyle = 'rgba(0,0,0,0.10)';
      ctx.strokeRect(b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1);
    }
    const text = typeof b.text === 'string' ? b.text.trim() : '';
    if (text === '') continue;
    const size = Number(b.fontSize) || 16;
    const family = b.tag === 'pre' || b.tag === 'code' ? '"JetBrains Mono", monospace' : '"DM Sans", system-ui, sans-serif';
    ctx.font = `${b.fontStyle === 'italic' ? 'italic ' : ''}${isBold(b.fontWeight) ? 'bold ' : ''}${size}px ${family}`;
    ctx.fillStyle = b.color || '#1a1614';
    ctx.textBaseline = 'middle';
    ctx.fillText(text, b.x + 2, b.y + Math.min(b.height / 2, size));
  }
  return height;
}
