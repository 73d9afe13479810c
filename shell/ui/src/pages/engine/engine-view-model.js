// The engine view's arithmetic, apart from React: which band the viewport
// needs, where a point on the band image lies on the page, how a frame
// changes what is shown, and the hand-over to the standard renderer.
import { markEngineEscape } from '../../lib/engine-escape.js';

// A band is this many viewport heights tall, starting one viewport above the
// scroll position.
export const ENGINE_BAND_FACTOR = 3;
// Scrolling that stays inside the band's safe zone asks for a new band only
// after this long without a further scroll event.
export const BAND_SETTLE_MS = 180;
export const RESIZE_QUIET_MS = 150;
export const PUMP_MS = 500;
export const TICK_MS = 66;

// The page URL the window's single live engine session holds (null: none or
// unknown), and each tab's last scroll offset. One copy per chrome window:
// every engine view of the window and the playground share the session.
let sessionUrl = null;
const scrollByTab = new Map();

export const engineSessionUrl = () => sessionUrl;
export function setEngineSessionUrl(url) {
  sessionUrl = typeof url === 'string' ? url : null;
}
export const clearEngineSessionUrl = () => setEngineSessionUrl(null);
export const rememberedScroll = (tabId) => scrollByTab.get(tabId);
export function rememberScroll(tabId, y) {
  scrollByTab.set(tabId, y);
}

// The arguments of a band request at scroll offset y: the band starts one
// viewport above it.
export const bandRequest = (y, vh) => ({ y, bandY: Math.max(0, y - vh) });

// Whether the viewport at `top` has come close enough to the band's edges to
// need a new band at once ('now'), or may wait for the scrolling to settle.
// The safe zone ends half a viewport inside the band's top and one and a half
// inside its bottom; an edge that is the page's own edge never triggers.
export function bandUrgency(band, top, vh, pageHeight) {
  const lower = band.y <= 0 ? 0 : band.y + 0.5 * vh;
  const upper = band.y + band.h >= pageHeight ? pageHeight : band.y + band.h - 1.5 * vh;
  return top < lower || top + vh > upper ? 'now' : 'settle';
}

// The page point under client point (cx, cy) of the band image whose box is
// `rect` and natural width `naturalWidth`: x at the frame's pixel scale, y
// through the band's height from its top at band.y.
export function pagePoint(rect, naturalWidth, band, cx, cy) {
  const s = rect.width > 0 ? naturalWidth / rect.width : 1;
  const fy = rect.height > 0 ? (cy - rect.top) / rect.height : 0;
  return { x: (cx - rect.left) * s, y: fy * band.h + band.y };
}

// The first link whose rectangle holds the point, edges included.
export function linkAt(links, x, y) {
  return (
    links.find((l) => x >= l.x && x <= l.x + l.width && y >= l.y && y <= l.y + l.height) ?? null
  );
}

export const isWebHref = (href) => typeof href === 'string' && /^https?:\/\//i.test(href);

// The shown state after a frame: {band, links, pageHeight, videoMs}. A frame
// marked unchanged, or none, leaves it as it was.
export function applyFrame(shown, frame) {
  if (!frame || frame.unchanged === true) return shown;
  const next = {
    ...shown,
    band: {
      url: `data:image/png;base64,${frame.pngBase64 ?? ''}`,
      y: Number(frame.bandY) || 0,
      h: Number(frame.height) || 0,
    },
    // A frame of the whole page (no band asked for) is as tall as the page.
    pageHeight: Number(frame.pageHeight) || (Number(frame.bandY) || 0) + (Number(frame.height) || 0),
  };
  if (Array.isArray(frame.links)) next.links = frame.links;
  if (typeof frame.videoMs === 'number' && frame.videoMs !== shown.videoMs) next.videoMs = frame.videoMs;
  return next;
}

export const EMPTY_SHOWN = Object.freeze({ band: null, links: [], pageHeight: 0, videoMs: 0 });

export const REOPENED_TOAST = 'Reopened in the standard renderer; this site stays there';
export const AUTO_FAILED_TOAST = 'This page did not render in the engine; opened in the standard renderer';

// Moves the tab to the standard renderer for good: the host joins the escape
// set (automatic routing skips it from now on) and the reason goes into the
// miss log. `navigate(url)` moves the tab without engine routing.
export function reopenInStandardRenderer(url, reason, navigate) {
  if (typeof url !== 'string' || url === '') return false;
  markEngineEscape(url, reason);
  navigate(url);
  return true;
}

// Runs `send(value)` with at most one call in flight; a value offered
// meanwhile replaces the pending one, which is sent once the reply is in.
// `onReply(result)` gets each settled reply (errors are passed as undefined).
export function latestOnly(send, onReply) {
  let busy = false;
  let pending;
  let hasPending = false;
  const run = (value) => {
    busy = true;
    Promise.resolve()
      .then(() => send(value))
      .then(
        (r) => onReply(r),
        () => onReply(undefined),
      )
      .finally(() => {
        busy = false;
        if (hasPending) {
          hasPending = false;
          const v = pending;
          pending = undefined;
          run(v);
        }
      });
  };
  return (value) => {
    if (busy) {
      pending = value;
      hasPending = true;
      return;
    }
    run(value);
  };
}

// A click on the live page at page or frame point p: with `withText` (Shift
// held) the prompt's text typed into the field there, none when cancelled.
export function sendSessionPointer(invoke, p, withText) {
  if (!withText) return invoke('engine_session_click', { x: p.x, y: p.y });
  const value = window.prompt('Type into the field:');
  if (value === null) return null;
  return invoke('engine_session_input', { x: p.x, y: p.y, value });
}

// Runs `send()` every `ms`, skipping a turn while the previous one is in
// flight or `canSend()` says no; its reply goes to `apply`, failures are
// dropped. Answers the function that stops it.
export function startPoll(ms, send, apply, canSend = () => true) {
  let inFlight = false;
  const timer = setInterval(() => {
    if (inFlight || !canSend()) return;
    inFlight = true;
    Promise.resolve()
      .then(send)
      .then(apply, () => {})
      .finally(() => {
        inFlight = false;
      });
  }, ms);
  return () => clearInterval(timer);
}

// The video's playhead, run once from 0 to `lengthMs` in real time: a tick
// every TICK_MS with the elapsed time (the last one at the length). Answers
// the function that stops it.
export function startVideoTicker(invoke, lengthMs, apply, canSend = () => true) {
  const t0 = performance.now();
  let finished = false;
  let stop = () => {};
  stop = startPoll(
    TICK_MS,
    () => {
      const elapsed = performance.now() - t0;
      if (elapsed >= lengthMs) {
        finished = true;
        stop();
      }
      return invoke('engine_session_tick', { playheadMs: Math.min(elapsed, lengthMs) });
    },
    apply,
    () => !finished && canSend(),
  );
  return () => stop();
}
