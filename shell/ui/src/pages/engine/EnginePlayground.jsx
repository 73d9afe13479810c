// ombrix://engine: the browser's own engine driven from the chrome. Typed HTML
// and CSS as a box tree or painted pixels, live renders of sites with their
// history and links, the page or the typed sources as the interactive live
// engine session, and script run on the engine's script machine.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { motion } from 'motion/react';
import { useSettingsStore } from '../../state/settings-store.js';
import { uiStore } from '../../state/ui-store.js';
import { browserStore } from '../../state/browserStore/index.js';
import { markEngineEscape } from '../../lib/engine-escape.js';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { showToast } from '../../lib/toast.js';
import { InfoPopover, pageContainerVariants, pageItemVariants } from '../PageFurniture.jsx';
import DevToolsPanel from '../../devtools/DevToolsPanel.jsx';
import {
  PUMP_MS,
  REOPENED_TOAST,
  clearEngineSessionUrl,
  isWebHref,
  sendSessionPointer,
  startPoll,
  startVideoTicker,
} from './engine-view-model.js';
import {
  EDIT_DEBOUNCE_MS,
  EMPTY_HISTORY,
  EXAMPLE_SITE,
  IMAGE_HTML_WIDTH,
  IMAGE_SITE_WIDTH,
  PLAYGROUND_CSS,
  PLAYGROUND_HTML,
  PLAYGROUND_SCRIPT,
  SCROLL_RELEASE_MS,
  SESSION_RESIZE_MS,
  canGoBack,
  canGoForward,
  drawBoxTree,
  framePoint,
  isSessionKey,
  normaliseAddress,
  percentBox,
  pushHistory,
} from './playground-model.js';

const NOT_IN_SHELL = 'The Ombrix engine playground runs in the desktop app.';
const LIVE_NOT_IN_SHELL = 'Live rendering runs in the desktop app.';
const JS_NOT_IN_SHELL = 'The JavaScript engine runs in the desktop app.';
const STANDARD_TITLE =
  'This page looks wrong in the engine? Reopen it in the standard renderer. The site stays there and the miss is logged.';
const errorText = (e) => String(e?.message ?? e);

const EDITOR_STYLE = {
  fontFamily: '"JetBrains Mono", monospace',
  fontSize: 12.5,
  lineHeight: 1.5,
  background: 'var(--b2)',
  border: '1px solid var(--bd)',
  color: 'var(--t1)',
};

function Editor({ label, value, onChange, height, role }) {
  return (
    <label className="flex min-w-0 flex-1 flex-col gap-[6px]">
      <span className="text-[12px] font-semibold uppercase tracking-[1px]" style={{ color: 'var(--t3)' }}>
        {role === 'js' ? 'JavaScript' : role.toUpperCase()}
      </span>
      <textarea
        data-role={`playground-${role}`}
        aria-label={label}
        spellCheck={false}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="w-full resize-y rounded-[12px] p-[12px] outline-none"
        style={{ ...EDITOR_STYLE, height }}
      />
    </label>
  );
}

function Badge({ children, on, tone = 'accent', ...rest }) {
  const bg = on ? (tone === 'green' ? 'var(--green)' : 'var(--accent)') : 'var(--b3)';
  return (
    <button
      type="button"
      className="rounded-full px-[10px] py-[3px] text-[12px]"
      style={{ background: bg, color: on ? '#ffffff' : 'var(--t2)' }}
      {...rest}
    >
      {children}
    </button>
  );
}

function DeveloperModeCard() {
  return (
    <div data-role="engine-playground-locked" className="flex min-h-full items-center justify-center p-6" style={{ background: 'var(--b0)' }}>
      <div className="max-w-[440px] rounded-[16px] p-[28px] text-center" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
        <div className="font-mono text-[12px] uppercase tracking-[3px]" style={{ color: 'var(--t3)' }}>
          Developer tool
        </div>
        <h1 className="mt-[6px] text-[20px] font-semibold" style={{ color: 'var(--t1)' }}>
          The engine playground needs Developer mode
        </h1>
        <p className="mt-[8px] text-[13px]" style={{ color: 'var(--t3)' }}>
          Turn on Developer mode in Settings to open the from-scratch engine playground and other developer tools.
        </p>
        <button
          type="button"
          data-role="engine-playground-settings"
          className="mt-[16px] rounded-[10px] px-[14px] py-[8px] text-[13px] text-white"
          style={{ background: 'var(--accent)' }}
          onClick={() => uiStore.getState().setSettingsOpen(true)}
        >
          Open Settings
        </button>
      </div>
    </div>
  );
}

export default function EnginePlayground() {
  const developerMode = useSettingsStore((s) => s.developerMode);
  const [html, setHtml] = useState(PLAYGROUND_HTML);
  const [css, setCss] = useState(PLAYGROUND_CSS);
  const [script, setScript] = useState(PLAYGROUND_SCRIPT);
  const [report, setReport] = useState(null);
  const [renderError, setRenderError] = useState(null);
  const [scriptReply, setScriptReply] = useState(null);
  const [image, setImage] = useState(null);
  const [frame, setFrame] = useState(null);
  const [links, setLinks] = useState([]);
  const [busy, setBusy] = useState(false);
  const [address, setAddress] = useState(EXAMPLE_SITE);
  const [liveError, setLiveError] = useState(null);
  const [liveShown, setLiveShown] = useState(false);
  const [history, setHistory] = useState(EMPTY_HISTORY);
  const [interactive, setInteractive] = useState(false);
  const [boxListOpen, setBoxListOpen] = useState(false);
  const [videoMs, setVideoMs] = useState(0);
  const [loadCount, setLoadCount] = useState(0);
  const [devtoolsOn, setDevtoolsOn] = useState(false);
  const [highlight, setHighlight] = useState(null);

  const canvasRef = useRef(null);
  const areaRef = useRef(null);
  const imgRef = useRef(null);
  const mounted = useRef(true);
  const widthSent = useRef(0);
  const state = useRef({});
  state.current = { html, css, address, image, liveShown };
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // The layout width: the box view canvas's while it is on screen.
  const layoutWidth = (whileImage) => {
    const c = canvasRef.current;
    if (!state.current.image && c?.clientWidth) return Math.round(c.clientWidth);
    return whileImage;
  };

  const showFrame = useCallback((reply, { keepLinks = false } = {}) => {
    if (!mounted.current || !reply) return;
    setImage(`data:image/png;base64,${reply.pngBase64 ?? ''}`);
    setFrame({ width: Number(reply.width) || 0, height: Number(reply.height) || 0 });
    if (!keepLinks) setLinks([]);
  }, []);

  // The typed sources painted once ("Paint pixels"), or loaded as the live
  // session ("Interactive"), which replaces the page an engine view held.
  const showSources = useCallback(
    (live) => {
      if (!isDesktopShell()) {
        setRenderError(NOT_IN_SHELL);
        return;
      }
      setBusy(true);
      if (live) clearEngineSessionUrl();
      const args = { html: state.current.html, css: state.current.css, width: layoutWidth(IMAGE_HTML_WIDTH) };
      invoke(live ? 'engine_session_load' : 'engine_paint', args)
        .then((reply) => {
          showFrame(reply);
          setInteractive(live);
          if (live) setLoadCount((n) => n + 1);
          setRenderError(null);
        })
        .catch((e) => mounted.current && setRenderError(errorText(e)))
        .finally(() => mounted.current && setBusy(false));
    },
    [showFrame],
  );
  const paint = useCallback(() => showSources(false), [showSources]);

  // Box render (and repaint of a shown image) 250 ms after the last edit.
  useEffect(() => {
    const timer = setTimeout(() => {
      if (!isDesktopShell()) {
        setRenderError(NOT_IN_SHELL);
        return;
      }
      invoke('engine_render', { html, css, width: layoutWidth(IMAGE_HTML_WIDTH) })
        .then((r) => {
          if (!mounted.current) return;
          setReport(r);
          setRenderError(null);
        })
        .catch((e) => mounted.current && setRenderError(errorText(e)));
      if (state.current.image) paint();
    }, EDIT_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [html, css]); // eslint-disable-line react-hooks/exhaustive-deps

  // Script run 250 ms after the last edit.
  useEffect(() => {
    const timer = setTimeout(() => {
      if (!isDesktopShell()) {
        setScriptReply({ ok: false, value: null, output: [], error: JS_NOT_IN_SHELL });
        return;
      }
      invoke('engine_eval_js', { source: script })
        .then((r) => mounted.current && setScriptReply(r))
        .catch((e) => mounted.current && setScriptReply({ ok: false, value: null, output: [], error: errorText(e) }));
    }, EDIT_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [script]);

  useLayoutEffect(() => {
    if (!image && canvasRef.current && report?.boxes)
      drawBoxTree(canvasRef.current, report.boxes, window.devicePixelRatio || 1);
  }, [report, image, renderError]);

  const liveRender = (url, addToHistory = true) => {
    if (!isDesktopShell()) {
      setLiveError(LIVE_NOT_IN_SHELL);
      return;
    }
    const target = normaliseAddress(url ?? state.current.address);
    setBusy(true);
    setLiveError(null);
    invoke('engine_paint_url', { url: target, width: layoutWidth(IMAGE_SITE_WIDTH) })
      .then((reply) => {
        if (!mounted.current) return;
        showFrame(reply, { keepLinks: true });
        setLinks(Array.isArray(reply?.links) ? reply.links : []);
        setAddress(target);
        setLiveShown(true);
        setInteractive(false);
        if (addToHistory) setHistory((h) => pushHistory(h, target));
      })
      .catch((e) => mounted.current && setLiveError(errorText(e)))
      .finally(() => mounted.current && setBusy(false));
  };

  const browse = (url) => {
    if (!isDesktopShell()) {
      setLiveError(LIVE_NOT_IN_SHELL);
      return;
    }
    const target = normaliseAddress(url ?? state.current.address);
    setBusy(true);
    setLiveError(null);
    clearEngineSessionUrl();
    invoke('engine_session_load_url', { url: target, width: layoutWidth(IMAGE_SITE_WIDTH) })
      .then((reply) => {
        if (!mounted.current) return;
        showFrame(reply);
        setVideoMs(Number(reply?.videoMs) || 0);
        setLoadCount((n) => n + 1);
        setInteractive(true);
        setAddress(target);
        setLiveShown(true);
        setHistory((h) => pushHistory(h, target));
      })
      .catch((e) => mounted.current && setLiveError(errorText(e)))
      .finally(() => mounted.current && setBusy(false));
  };

  const loadInteractive = () => showSources(true);

  const openInStandardRenderer = () => {
    const url = state.current.address.trim();
    if (!/^https?:\/\//i.test(url)) return;
    markEngineEscape(url, 'user chose the standard renderer');
    const b = browserStore.getState();
    b.navigateTab(b.activeTabId, url, { noEngineRewrite: true });
    showToast(REOPENED_TOAST, 'info');
  };

  // Session input: replies replace the image; failures take the render area.
  const sessionReply = (p) =>
    p.then((reply) => showFrame(reply)).catch((e) => mounted.current && setRenderError(errorText(e)));

  const onImageClick = (e) => {
    if (!interactive || !frame) return;
    areaRef.current?.focus();
    const p = framePoint(imgRef.current.getBoundingClientRect(), frame, e.clientX, e.clientY);
    const sent = sendSessionPointer(invoke, p, e.shiftKey);
    if (!sent) return;
    sent
      .then((reply) => {
        if (isWebHref(reply?.navHref)) browse(reply.navHref);
        else showFrame(reply);
      })
      .catch((err) => mounted.current && setRenderError(errorText(err)));
  };

  const onAreaKeyDown = (e) => {
    if (!interactive || !isSessionKey(e.key)) return;
    e.preventDefault();
    sessionReply(invoke('engine_session_key', { key: e.key }));
  };

  const scrollInFlight = useRef(false);
  const onAreaScroll = () => {
    const area = areaRef.current;
    if (!interactive || !area || !frame || scrollInFlight.current) return;
    scrollInFlight.current = true;
    const release = () => setTimeout(() => (scrollInFlight.current = false), SCROLL_RELEASE_MS);
    invoke('engine_session_scroll', { y: (area.scrollTop * frame.width) / Math.max(1, area.clientWidth) })
      .then((reply) => showFrame(reply))
      .catch((e) => mounted.current && setRenderError(errorText(e)))
      .finally(release);
  };

  // Resize, pump and video ticks while the image is the live page.
  useEffect(() => {
    const area = areaRef.current;
    if (!interactive || !area || typeof ResizeObserver === 'undefined') return undefined;
    let timer = null;
    const observer = new ResizeObserver(() => {
      const width = Math.round(area.clientWidth);
      if (width < 1 || width === widthSent.current) return;
      clearTimeout(timer);
      timer = setTimeout(() => {
        widthSent.current = width;
        sessionReply(invoke('engine_session_resize', { width, height: Math.round(area.clientHeight) }));
      }, SESSION_RESIZE_MS);
    });
    observer.observe(area);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, [interactive]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!interactive) return undefined;
    return startPoll(PUMP_MS, () => invoke('engine_session_pump', {}), showFrame);
  }, [interactive, showFrame]);

  useEffect(() => {
    if (!interactive || !(videoMs > 0)) return undefined;
    return startVideoTicker(invoke, videoMs, showFrame);
  }, [interactive, videoMs, loadCount, showFrame]);

  if (!developerMode) return <DeveloperModeCard />;

  const boxes = report?.boxes ?? [];
  const navButton = (label, title, enabled, go) => (
    <button
      type="button"
      title={title}
      aria-label={title}
      data-role={`playground-${title.toLowerCase()}`}
      disabled={!enabled}
      onClick={go}
      className="h-[36px] w-[36px] rounded-[10px] text-[15px]"
      style={{ background: 'var(--b2)', border: '1px solid var(--bd)', opacity: enabled ? 1 : 0.4 }}
    >
      {label}
    </button>
  );

  return (
    <div data-role="engine-playground" className="min-h-full overflow-y-auto px-[24px] pb-[40px] pt-[24px]" style={{ background: 'var(--b0)' }}>
      <motion.div className="mx-auto flex max-w-[1024px] flex-col gap-[20px]" variants={pageContainerVariants} initial="hidden" animate="visible">
        <motion.div variants={pageItemVariants}>
          <div className="font-mono text-[12px] uppercase tracking-[3px]" style={{ color: 'var(--t3)' }}>
            Ombrix Browser
          </div>
          <div className="mt-[4px] flex items-center gap-[10px]">
            <h1 data-role="page-title" className="font-display text-[1.875rem] font-bold" style={{ color: 'var(--t1)' }}>
              From-scratch engine
            </h1>
            <InfoPopover title="The Ombrix engine">
              The playground runs Ombrix's own web engine: parser, cascade, layout, paint and script machine, written from
              scratch with no other browser engine inside. Render any page with it, run its script and inspect its box tree.
            </InfoPopover>
          </div>
          <p className="mt-[4px] text-[13px]" style={{ color: 'var(--t3)' }}>
            The HTML and CSS typed below are parsed, cascaded and laid out by that engine and drawn here without the system web view.
          </p>
        </motion.div>

        <motion.div variants={pageItemVariants} className="flex flex-col gap-[12px] lg:flex-row">
          <Editor label="HTML source for the engine playground" value={html} onChange={setHtml} height={180} role="html" />
          <Editor label="CSS source for the engine playground" value={css} onChange={setCss} height={180} role="css" />
        </motion.div>

        <motion.div variants={pageItemVariants} className="flex flex-col gap-[8px]">
          <div className="text-[13px] font-semibold" style={{ color: 'var(--t1)' }}>
            Render a live site through the engine
          </div>
          <div className="flex gap-[8px]">
            {navButton('←', 'Back', !busy && canGoBack(history), () => {
              setHistory((h) => ({ ...h, index: h.index - 1 }));
              liveRender(history.list[history.index - 1], false);
            })}
            {navButton('→', 'Forward', !busy && canGoForward(history), () => {
              setHistory((h) => ({ ...h, index: h.index + 1 }));
              liveRender(history.list[history.index + 1], false);
            })}
            <input
              data-role="playground-address"
              value={address}
              placeholder={EXAMPLE_SITE}
              spellCheck={false}
              onChange={(e) => setAddress(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  liveRender();
                }
              }}
              className="h-[36px] min-w-0 flex-1 rounded-[10px] px-[12px] text-[13px] outline-none"
              style={{ background: 'var(--b2)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
            />
            <button
              type="button"
              data-role="playground-render-live"
              disabled={busy}
              onClick={() => liveRender()}
              className="rounded-[10px] px-[14px] text-[13px] text-white"
              style={{ background: 'var(--accent)' }}
            >
              {busy ? 'Fetching…' : 'Render live'}
            </button>
            <button
              type="button"
              data-role="playground-browse"
              disabled={busy}
              title="Fetch and run the site's JavaScript - click links and buttons to browse and interact"
              onClick={() => browse()}
              className="rounded-[10px] px-[14px] text-[13px] text-white"
              style={{ background: 'var(--green)' }}
            >
              Browse
            </button>
          </div>
          {liveError && (
            <p data-role="playground-live-error" className="text-[12.5px]" style={{ color: 'var(--red)' }}>
              {liveError}
            </p>
          )}
          <div className="flex items-center justify-between gap-[12px] text-[12px]" style={{ color: 'var(--t3)' }}>
            <span>
              Pages are fetched over the engine's own HTTP and TLS stack and painted by it; Browse also runs the page's script and follows links.
            </span>
            {liveShown && (
              <button type="button" data-role="playground-standard" title={STANDARD_TITLE} onClick={openInStandardRenderer} className="shrink-0 underline">
                ↗ Open in standard renderer
              </button>
            )}
          </div>
        </motion.div>

        <motion.div variants={pageItemVariants} className="flex flex-col gap-[8px]">
          <div className="flex flex-wrap items-center gap-[8px]">
            <span className="text-[13px] font-semibold" style={{ color: 'var(--t1)' }}>
              Rendered by Ombrix engine
            </span>
            {report && (
              <span data-role="playground-counts" className="text-[12px]" style={{ color: 'var(--t3)' }}>
                {boxes.length} boxes · {report.nodeCount} DOM nodes
              </span>
            )}
            <Badge data-role="playground-paint" disabled={busy} on={false} onClick={() => (image ? (setImage(null), setInteractive(false)) : paint())}>
              {busy ? 'Painting…' : image ? 'Show boxes' : 'Paint pixels'}
            </Badge>
            <Badge
              data-role="playground-interactive"
              tone="green"
              on={interactive}
              title="Load this HTML+CSS+script as a live page - clicks run its JavaScript"
              onClick={loadInteractive}
            >
              {interactive ? 'Interactive (click it)' : 'Interactive'}
            </Badge>
            {interactive && (
              <Badge
                data-role="playground-devtools"
                on={devtoolsOn}
                title="Developer tools over the live page: elements, console, network and the script debugger"
                onClick={() => setDevtoolsOn((o) => !o)}
              >
                DevTools
              </Badge>
            )}
            {report && (
              <Badge
                data-role="playground-inspect"
                on={boxListOpen}
                title="Inspect the engine's box tree - tag, dimensions and computed style of every laid-out box"
                onClick={() => setBoxListOpen((o) => !o)}
              >
                Inspect
              </Badge>
            )}
          </div>
          {renderError !== null ? (
            <div data-role="playground-render-error" className="rounded-[12px] p-[16px] text-[13px]" style={{ background: 'var(--b1)', color: 'var(--red)', border: '1px solid var(--bd)' }}>
              {renderError}
            </div>
          ) : (
            <>
              <div
                ref={areaRef}
                data-role="playground-render-area"
                tabIndex={interactive ? 0 : -1}
                onKeyDown={onAreaKeyDown}
                onScroll={onAreaScroll}
                className="relative rounded-[12px] outline-none"
                style={{
                  background: '#ffffff',
                  border: '1px solid var(--bd)',
                  overflowY: interactive ? 'auto' : 'visible',
                  maxHeight: interactive ? '72vh' : undefined,
                }}
              >
                {image ? (
                  <div className="relative">
                    <img
                      ref={imgRef}
                      data-role="playground-image"
                      src={image}
                      alt="Rendered by the Ombrix engine"
                      draggable={false}
                      title={
                        interactive
                          ? 'Click an element to run its JavaScript or focus a field, then type'
                          : `${frame?.width}x${frame?.height}px, painted by the from-scratch rasterizer`
                      }
                      className="block w-full"
                      style={{ cursor: interactive ? 'pointer' : 'default' }}
                      onClick={onImageClick}
                    />
                    {interactive && devtoolsOn && highlight && frame && (
                      <div
                        data-role="playground-highlight"
                        className="pointer-events-none absolute"
                        style={{
                          ...percentBox({ x: highlight[0], y: highlight[1], width: highlight[2], height: highlight[3] }, frame),
                          background: 'rgba(111,168,220,0.35)',
                          outline: '1px solid rgba(111,168,220,0.9)',
                        }}
                      />
                    )}
                    {!interactive &&
                      frame &&
                      links.map((l, i) => (
                        <a
                          key={i}
                          data-role="playground-link"
                          href={l.href}
                          title={l.href}
                          className="absolute"
                          style={percentBox(l, frame)}
                          onClick={(e) => {
                            e.preventDefault();
                            if (isWebHref(l.href)) liveRender(l.href);
                          }}
                        />
                      ))}
                  </div>
                ) : (
                  <canvas ref={canvasRef} data-role="playground-canvas" className="block w-full" />
                )}
              </div>
              {interactive && devtoolsOn && (
                <DevToolsPanel
                  onHighlight={setHighlight}
                  refreshKey={loadCount}
                  onReplay={() => (state.current.liveShown ? browse(state.current.address) : showSources(true))}
                />
              )}
              {boxListOpen && report && (
                <div data-role="playground-box-list" className="overflow-y-auto rounded-[12px] font-mono text-[12px]" style={{ maxHeight: '40vh', background: 'var(--b1)', border: '1px solid var(--bd)' }}>
                  <div className="sticky top-0 px-[12px] py-[6px] font-semibold" style={{ background: 'var(--b1)' }}>
                    Box tree: {boxes.length} boxes
                  </div>
                  {boxes.map((b, i) => (
                    <div key={i} data-role="playground-box" className="flex items-center gap-[8px] px-[12px] py-[2px]">
                      <span style={{ color: 'var(--accent)' }}>{b.tag || b.kind}</span>
                      <span>
                        {Math.round(b.width)}×{Math.round(b.height)} @ {Math.round(b.x)},{Math.round(b.y)}
                      </span>
                      {b.color && <span className="inline-block h-[10px] w-[10px] rounded-[2px]" style={{ background: b.color }} />}
                      {b.fontSize && <span>{Math.round(b.fontSize)}px</span>}
                      {b.text && <span className="truncate" style={{ maxWidth: 220 }}>“{b.text}”</span>}
                    </div>
                  ))}
                </div>
              )}
            </>
          )}
        </motion.div>

        <motion.div variants={pageItemVariants} className="flex flex-col gap-[8px]">
          <div className="text-[13px] font-semibold" style={{ color: 'var(--t1)' }}>
            From-scratch JavaScript
          </div>
          <p className="text-[12.5px]" style={{ color: 'var(--t3)' }}>
            The engine has its own lexer, parser and bytecode machine; the last expression is the result.
          </p>
          <div className="flex flex-col gap-[12px] lg:flex-row">
            <Editor label="JavaScript source for the engine playground" value={script} onChange={setScript} height={260} role="js" />
            <div className="flex min-w-0 flex-1 flex-col gap-[6px]">
              <div className="flex items-center gap-[8px]">
                <span className="text-[12px] font-semibold uppercase tracking-[1px]" style={{ color: 'var(--t3)' }}>
                  Console &amp; result
                </span>
                {scriptReply && (
                  <span data-role="playground-script-badge" className="rounded-full px-[8px] text-[11px] text-white" style={{ background: scriptReply.ok ? 'var(--accent)' : 'var(--red)' }}>
                    {scriptReply.ok ? 'ran' : 'error'}
                  </span>
                )}
              </div>
              <div data-role="playground-script-result" className="min-h-[120px] rounded-[12px] p-[12px]" style={EDITOR_STYLE}>
                {!scriptReply && 'Running…'}
                {scriptReply &&
                  (Array.isArray(scriptReply.output) ? scriptReply.output : []).map((line, i) => (
                    <div key={i} data-role="playground-console-line">
                      › {line}
                    </div>
                  ))}
                {scriptReply?.ok && (
                  <div data-role="playground-script-value" className="mt-[6px] border-t pt-[6px]" style={{ borderColor: 'var(--bd)', color: 'var(--accent)' }}>
                    = {scriptReply.value}
                  </div>
                )}
                {scriptReply && !scriptReply.ok && (
                  <div data-role="playground-script-error" style={{ color: 'var(--red)' }}>
                    {scriptReply.error}
                  </div>
                )}
              </div>
            </div>
          </div>
        </motion.div>

        <motion.p variants={pageItemVariants} className="text-[12px]" style={{ color: 'var(--t3)' }}>
          Supported today: HTML parsing, the cascade with type, class, id and descendant selectors, block and flex layout, inline
          text layout with word-measured line breaking, the box model, and script functions, control flow, exceptions, arrays,
          objects, JSON and core built-ins. Arbitrary real-world sites are not yet expected to render.
        </motion.p>
      </motion.div>
    </div>
  );
}
