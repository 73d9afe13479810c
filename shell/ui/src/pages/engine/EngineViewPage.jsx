// A tab painted by the browser's own engine: the live engine session's band
// of the page placed at its offset in a spacer as tall as the page, scrolled
// natively, with pointer, key and selection input sent in page coordinates.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { browserStore } from '../../state/browserStore/index.js';
import { engineViewUrl, hostOf, parseEngineViewUrl } from '../../lib/address.js';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { decodeDataUrl } from '../../lib/engine-view.js';
import { showToast } from '../../lib/toast.js';
import { storageCommands } from '../../lib/storage.js';
import ContextMenu from '../../components/menus/ContextMenu.jsx';
import { HIGHLIGHT_SAVED_EVENT } from '../SavedHighlights.jsx';
import {
  AUTO_FAILED_TOAST,
  BAND_SETTLE_MS,
  EMPTY_SHOWN,
  ENGINE_BAND_FACTOR,
  PUMP_MS,
  REOPENED_TOAST,
  RESIZE_QUIET_MS,
  applyFrame,
  bandRequest,
  bandUrgency,
  clearEngineSessionUrl,
  engineSessionUrl,
  isWebHref,
  latestOnly,
  linkAt,
  pagePoint,
  rememberScroll,
  rememberedScroll,
  reopenInStandardRenderer,
  sendSessionPointer,
  setEngineSessionUrl,
  startPoll,
  startVideoTicker,
} from './engine-view-model.js';

const STANDARD_TITLE =
  'This page looks wrong in the engine? Reopen it in the standard renderer. The site stays there and the miss is logged.';
const DRAG_START_PX = 5;
const errorText = (e) => String(e?.message ?? e);

function useLatest(value) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

export default function EngineViewPage({ tab }) {
  const route = parseEngineViewUrl(tab?.url);
  const url = route?.url ?? null;
  const auto = !!route?.auto;
  const tabId = tab?.id ?? null;
  const reloadNonce = tab?.reloadNonce ?? 0;

  const viewRef = useRef(null);
  const imgRef = useRef(null);
  const [shown, setShown] = useState(EMPTY_SHOWN);
  const [loadCount, setLoadCount] = useState(0);
  const [loading, setLoading] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState(null);
  const [hoverHref, setHoverHref] = useState(null);
  const [drag, setDrag] = useState(null);
  const [selection, setSelection] = useState(null);
  const [menu, setMenu] = useState(null);
  const shownRef = useLatest(shown);
  const live = useRef({ mounted: true, generation: 0, lastNonce: reloadNonce, restore: null, swallowClick: false });
  const tabRef = useLatest(tab);

  const holds = useCallback(() => url !== null && engineSessionUrl() === url, [url]);
  const apply = useCallback((frame) => {
    if (live.current.mounted && frame) setShown((s) => applyFrame(s, frame));
  }, []);

  const reopen = useCallback(
    (reason, silent) => {
      const done = reopenInStandardRenderer(url, reason, (target) =>
        browserStore.getState().navigateTab(tabId, target, { noEngineRewrite: true }),
      );
      if (done && !silent) showToast(REOPENED_TOAST, 'info');
    },
    [url, tabId],
  );

  // Band requests: one in flight, the latest offset kept for afterwards.
  const requestBand = useRef(null);
  const requestHover = useRef(null);
  useEffect(() => {
    requestBand.current = latestOnly(
      (y) => invoke('engine_session_scroll', bandRequest(y, Math.max(1, Math.round(viewRef.current?.clientHeight ?? 0)))),
      apply,
    );
    requestHover.current = latestOnly((p) => invoke('engine_session_hover', p), apply);
  }, [apply]);

  // Load: on a new route or a new reload.
  useEffect(() => {
    live.current.mounted = true;
    if (url === null) return undefined;
    if (!isDesktopShell()) {
      setError('The Ombrix engine renders in the desktop app.');
      return undefined;
    }
    const generation = ++live.current.generation;
    const current = () => live.current.mounted && live.current.generation === generation;
    const view = viewRef.current;
    const width = Math.max(1, view?.clientWidth ? Math.round(view.clientWidth) : 900);
    const vh = Math.max(1, view?.clientHeight ? Math.round(view.clientHeight) : 700);
    if (reloadNonce !== live.current.lastNonce) {
      live.current.lastNonce = reloadNonce;
      clearEngineSessionUrl();
    }
    setError(null);
    const finish = () => {
      if (!current()) return;
      setLoading(false);
      setRefreshing(false);
      if (tabRef.current?.loading) browserStore.getState().patchTab(tabId, { loading: false });
    };
    if (engineSessionUrl() === url) {
      const remembered = rememberedScroll(tabId);
      const offset = remembered ?? view?.scrollTop ?? 0;
      live.current.restore = remembered ?? null;
      invoke('engine_session_scroll', bandRequest(offset, vh))
        .then((frame) => current() && apply(frame))
        .catch(() => {})
        .finally(finish);
      return undefined;
    }
    if (shownRef.current.band) setRefreshing(true);
    else {
      setLoading(true);
      setShown(EMPTY_SHOWN);
    }
    // A data: page is the engine's to decode here: the typed page is loaded
    // whole, as the playground's sources are.
    const isData = /^data:/i.test(url);
    const html = isData ? decodeDataUrl(url) : null;
    const load =
      isData && html === null
        ? Promise.reject(new Error('unreadable data URL'))
        : isData
          ? invoke('engine_session_load', { html, css: '', width })
          : invoke('engine_session_load_url', { url, width, viewportH: vh * ENGINE_BAND_FACTOR });
    load
      .then((frame) => {
        if (!current()) return;
        setEngineSessionUrl(url);
        apply(frame);
        setLoadCount((n) => n + 1);
        live.current.restore = null;
        if (viewRef.current) viewRef.current.scrollTop = 0;
        rememberScroll(tabId, 0);
      })
      .catch((e) => {
        if (!current()) return;
        if (auto) {
          reopen(`engine render failed: ${errorText(e)}`, true);
          showToast(AUTO_FAILED_TOAST, 'info');
        } else setError(errorText(e));
      })
      .finally(finish);
    return () => {
      // A newer route, reload or unmounting supersedes this load.
      live.current.generation += 1;
    };
  }, [url, reloadNonce]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(
    () => () => {
      live.current.mounted = false;
    },
    [],
  );

  // Scroll restore once the page has a height.
  useLayoutEffect(() => {
    if (shown.pageHeight > 0 && live.current.restore !== null && viewRef.current) {
      viewRef.current.scrollTop = live.current.restore;
      live.current.restore = null;
    }
  }, [shown.pageHeight]);

  // Scrolling: a band at once past the safe zone, else after the scrolling settles.
  const settleTimer = useRef(null);
  const onScroll = () => {
    const view = viewRef.current;
    if (!view) return;
    rememberScroll(tabId, view.scrollTop);
    setMenu(null);
    const s = shownRef.current;
    if (!s.band) return;
    const vh = view.clientHeight;
    const top = view.scrollTop;
    const ask = (y) => {
      if (isDesktopShell() && holds()) requestBand.current?.(y);
    };
    clearTimeout(settleTimer.current);
    if (bandUrgency(s.band, top, vh, s.pageHeight) === 'now') ask(top);
    else settleTimer.current = setTimeout(() => ask(viewRef.current?.scrollTop ?? top), BAND_SETTLE_MS);
  };
  useEffect(() => () => clearTimeout(settleTimer.current), []);

  // Resizing: a width change sends one resize after 150 ms of quiet.
  useEffect(() => {
    const view = viewRef.current;
    if (!view || url === null || typeof ResizeObserver === 'undefined') return undefined;
    let recorded = 0;
    let timer = null;
    const observer = new ResizeObserver(() => {
      const width = Math.round(view.clientWidth);
      const height = Math.round(view.clientHeight);
      if (width < 1 || width === recorded) return;
      clearTimeout(timer);
      timer = setTimeout(() => {
        recorded = width;
        if (!isDesktopShell() || !holds()) return;
        invoke('engine_session_resize', { width, height, bandH: height * ENGINE_BAND_FACTOR })
          .then(apply)
          .catch(() => {});
      }, RESIZE_QUIET_MS);
    });
    observer.observe(view);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, [url, holds, apply]);

  // Pump: the page's timers, loads and script work, twice a second.
  useEffect(() => {
    if (url === null || !isDesktopShell()) return undefined;
    return startPoll(PUMP_MS, () => invoke('engine_session_pump', {}), apply, holds);
  }, [url, holds, apply]);

  // Video: one run of the playhead from 0 to the video's length after each load.
  const videoMs = shown.videoMs;
  useEffect(() => {
    if (!(videoMs > 0) || url === null || !isDesktopShell()) return undefined;
    return startVideoTicker(invoke, videoMs, apply, holds);
  }, [videoMs, loadCount, url, holds, apply]);

  const toPage = (cx, cy) => {
    const img = imgRef.current;
    const band = shownRef.current.band;
    if (!img || !band) return null;
    return pagePoint(img.getBoundingClientRect(), img.naturalWidth || img.getBoundingClientRect().width, band, cx, cy);
  };

  const onMouseMove = (e) => {
    const p = toPage(e.clientX, e.clientY);
    if (!p) return;
    setHoverHref(linkAt(shownRef.current.links, p.x, p.y)?.href ?? null);
    if (isDesktopShell() && holds()) requestHover.current?.({ x: p.x, y: p.y });
  };

  const onClick = (e) => {
    if (live.current.swallowClick) {
      live.current.swallowClick = false;
      return;
    }
    if (!shownRef.current.band || !holds()) return;
    const p = toPage(e.clientX, e.clientY);
    if (!p) return;
    const sent = sendSessionPointer(invoke, p, e.shiftKey);
    if (!sent) return;
    sent
      .then((frame) => {
        if (!live.current.mounted) return;
        if (isWebHref(frame?.navHref)) {
          browserStore.getState().navigateTab(tabId, engineViewUrl(frame.navHref, auto), { noEngineRewrite: true });
          return;
        }
        apply(frame);
      })
      .catch((err) => live.current.mounted && setError(errorText(err)));
  };

  const onMouseDown = (e) => {
    if (e.button !== 0) return;
    const start = toPage(e.clientX, e.clientY);
    if (!start) return;
    viewRef.current?.focus();
    setSelection(null);
    const sx = e.clientX;
    const sy = e.clientY;
    let dragging = false;
    let endPoint = start;
    const move = (m) => {
      if (!dragging && Math.hypot(m.clientX - sx, m.clientY - sy) <= DRAG_START_PX) return;
      dragging = true;
      endPoint = toPage(m.clientX, m.clientY) ?? endPoint;
      setDrag({
        x: Math.min(start.x, endPoint.x),
        y: Math.min(start.y, endPoint.y),
        w: Math.abs(endPoint.x - start.x),
        h: Math.abs(endPoint.y - start.y),
      });
    };
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
      setDrag(null);
      if (!dragging) return;
      live.current.swallowClick = true;
      if (!holds()) return;
      invoke('engine_session_select', { x0: start.x, y0: start.y, x1: endPoint.x, y1: endPoint.y })
        .then((reply) => {
          const rects = Array.isArray(reply?.rects) ? reply.rects : [];
          if (!live.current.mounted || typeof reply?.text !== 'string' || reply.text.trim() === '' || rects.length === 0)
            return;
          setSelection({
            rects,
            text: reply.text,
            context: reply.context ?? '',
            anchorX: Math.min(...rects.map((r) => r[0])),
            anchorY: Math.max(...rects.map((r) => r[1] + r[3])),
            saving: false,
          });
        })
        .catch(() => {});
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  };

  const copySelection = () => {
    const text = selection?.text;
    if (!text) return;
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(text))
      .then(
        () => showToast('Copied', 'success'),
        () => showToast('Could not copy', 'error'),
      );
  };

  const saveHighlight = () => {
    const sel = selection;
    if (!sel || sel.saving) return;
    setSelection({ ...sel, saving: true });
    const t = tabRef.current;
    storageCommands
      .highlightSave({ url, title: t?.title || hostOf(url), text: sel.text, context: sel.context, favicon: t?.favicon ?? null })
      .then(() => {
        showToast('Highlight saved to your reading memory', 'success');
        window.dispatchEvent(new Event(HIGHLIGHT_SAVED_EVENT));
        if (live.current.mounted) setSelection(null);
      })
      .catch((e) => {
        showToast(`Could not save highlight: ${errorText(e)}`, 'error');
        if (live.current.mounted) setSelection((s) => (s ? { ...s, saving: false } : s));
      });
  };

  const writeClipboard = (text, toast) =>
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(text))
      .then(
        () => showToast(toast, 'success'),
        () => showToast('Could not copy', 'error'),
      );

  const onKeyDown = (e) => {
    if (!holds()) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'c' || e.key === 'C')) {
      copySelection();
      e.preventDefault();
      return;
    }
    if (e.key === 'Escape') {
      if (selection || menu) {
        setSelection(null);
        setMenu(null);
        e.preventDefault();
      }
      return;
    }
    const typed = (e.key.length === 1 && !ctrl) || e.key === 'Backspace' || e.key === 'Enter' || e.key === 'Delete';
    if (!typed) return;
    e.preventDefault();
    invoke('engine_session_key', { key: e.key }).then(apply).catch(() => {});
  };

  const onContextMenu = (e) => {
    e.preventDefault();
    setMenu({ x: e.clientX, y: e.clientY, href: hoverHref });
  };

  const menuItems = () => {
    const items = [];
    if (menu?.href) {
      const href = menu.href;
      items.push(
        {
          label: 'Open link in new tab',
          onSelect: () => browserStore.getState().openTab({ url: engineViewUrl(href, auto), activate: true }),
        },
        { label: 'Copy link address', onSelect: () => writeClipboard(href, 'Link copied') },
      );
    }
    if (selection?.text) items.push({ label: 'Copy', onSelect: copySelection }, { label: 'Save highlight', onSelect: saveHighlight });
    items.push(
      { label: 'Reload page', onSelect: () => browserStore.getState().reloadTab(tabId) },
      { label: 'Copy page address', onSelect: () => writeClipboard(url, 'Address copied') },
      { label: 'Open in standard renderer', onSelect: () => reopen('user chose the standard renderer from the menu', false) },
    );
    return items;
  };

  if (url === null)
    return (
      <div data-role="engine-view-empty" className="absolute inset-0 flex items-center justify-center text-sm" style={{ background: 'var(--b0)' }}>
        No page to render.
      </div>
    );

  if (error !== null)
    return (
      <div data-role="engine-view-error" className="absolute inset-0 flex items-center justify-center p-6" style={{ background: 'var(--b0)' }}>
        <div className="max-w-[520px] rounded-[14px] p-6" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
          <h2 className="mb-2 text-[16px] font-semibold">The engine could not render this page</h2>
          <p data-role="engine-view-error-text" className="mb-4 text-[13px]" style={{ color: 'var(--red)' }}>
            {error}
          </p>
          <button
            type="button"
            data-role="engine-view-standard"
            className="rounded-[10px] px-3 py-2 text-[13px] text-white"
            style={{ background: 'var(--accent)' }}
            onClick={() => reopen('engine render failed; user reopened in the standard renderer', false)}
          >
            Open in standard renderer
          </button>
        </div>
      </div>
    );

  const band = shown.band;
  return (
    <div className="absolute inset-0">
      {/* The scroll bar's room is kept from the start, so the width the page
          was painted at stays the view's width once the page is tall. */}
      <div
        ref={viewRef}
        data-role="engine-view"
        tabIndex={0}
        className="absolute inset-0 overflow-y-scroll overflow-x-hidden outline-none"
        style={{ background: '#ffffff' }}
        onScroll={onScroll}
        onKeyDown={onKeyDown}
        onContextMenu={onContextMenu}
        onClickCapture={() => setMenu(null)}
      >
        <div
          data-role="engine-view-spacer"
          className="relative w-full"
          style={{ height: shown.pageHeight > 0 ? `${shown.pageHeight}px` : '100%' }}
        >
          {band && (
            <img
              ref={imgRef}
              data-role="engine-view-band"
              data-band-y={band.y}
              alt=""
              draggable={false}
              src={band.url}
              className="absolute left-0 block w-full select-none"
              style={{
                top: `${band.y}px`,
                height: `${band.h}px`,
                maxWidth: 'none',
                cursor: hoverHref ? 'pointer' : 'text',
                opacity: refreshing ? 0.45 : 1,
                transition: 'opacity 0.15s',
                userSelect: 'none',
              }}
              onMouseMove={onMouseMove}
              onMouseDown={onMouseDown}
              onClick={onClick}
            />
          )}
          {selection?.rects.map((r, i) => (
            <div
              key={i}
              data-role="engine-view-selection-rect"
              className="pointer-events-none absolute"
              style={{
                left: r[0],
                top: r[1],
                width: r[2],
                height: r[3],
                borderRadius: 2,
                background: 'color-mix(in srgb, var(--accent) 28%, transparent)',
              }}
            />
          ))}
          {drag && (
            <div
              data-role="engine-view-drag"
              className="pointer-events-none absolute"
              style={{
                left: drag.x,
                top: drag.y,
                width: drag.w,
                height: drag.h,
                background: 'color-mix(in srgb, var(--accent) 18%, transparent)',
                border: '1px solid var(--accent)',
              }}
            />
          )}
          {selection && (
            <div
              data-role="engine-view-selection-bar"
              className="absolute z-10 flex items-center gap-2 px-3 py-2 text-[12.5px]"
              style={{
                left: Math.max(4, selection.anchorX),
                top: selection.anchorY + 6,
                borderRadius: 10,
                background: 'var(--b2)',
                border: '1px solid var(--bd)',
                boxShadow: '0 6px 18px rgba(0,0,0,0.14)',
              }}
            >
              <span className="truncate" style={{ maxWidth: 260 }} title={selection.text}>
                {selection.text}
              </span>
              <button
                type="button"
                data-role="engine-view-save-highlight"
                disabled={selection.saving}
                className="rounded-[8px] px-2 py-1 text-white"
                style={{ background: 'var(--accent)' }}
                onClick={saveHighlight}
              >
                {selection.saving ? 'Saving' : 'Save highlight'}
              </button>
              <button type="button" title="Dismiss" aria-label="Dismiss" className="px-1" onClick={() => setSelection(null)}>
                ×
              </button>
            </div>
          )}
        </div>
      </div>
      {refreshing && (
        <div
          data-role="engine-view-refreshing"
          className="pointer-events-none absolute left-0 right-0 top-0 h-[3px] animate-pulse"
          style={{ background: 'var(--accent)' }}
        />
      )}
      {loading && (
        <div
          data-role="engine-view-loading"
          className="absolute inset-0 flex flex-col items-center justify-center gap-3 text-[13px]"
          style={{ background: 'var(--b0)' }}
        >
          <span className="h-6 w-6 animate-spin rounded-full border-2" style={{ borderColor: 'var(--accent)', borderTopColor: 'transparent' }} />
          Rendering with the Ombrix engine
        </div>
      )}
      {!loading && band && (
        <button
          type="button"
          data-role="engine-view-pill"
          title={STANDARD_TITLE}
          className="absolute bottom-4 right-5 rounded-full px-3 py-[6px] text-[12px]"
          style={{ background: 'var(--b2)', border: '1px solid var(--bd)', boxShadow: '0 4px 14px rgba(0,0,0,0.12)' }}
          onClick={() => reopen('user chose the standard renderer', false)}
        >
          Standard renderer
        </button>
      )}
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menuItems()} onClose={() => setMenu(null)} />}
    </div>
  );
}
