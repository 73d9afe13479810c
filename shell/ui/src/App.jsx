import { useEffect, useLayoutEffect, useRef } from 'react';
import { motion } from 'motion/react';
import { browserStore, useBrowserStore } from './lib/browser-store.js';
import { emit, listen, isDesktopShell } from './lib/shell-bridge.js';
import { rectOf } from './lib/layout.js';
import { APP_VERSION } from './lib/version.js';

function TabStrip() {
  const tabOrder = useBrowserStore((s) => s.tabOrder);
  const tabs = useBrowserStore((s) => s.tabs);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  return (
    <div className="flex h-[38px] shrink-0 items-end gap-1 bg-strip px-2 pt-[6px]" data-role="tab-strip">
      <span className="mr-2 self-center font-display text-lg italic text-white/80 select-none" title={`Ombrix Browser ${APP_VERSION}`}>
        o
      </span>
      {tabOrder.map((id) => {
        const tab = tabs[id];
        const active = id === activeTabId;
        return (
          <button
            key={id}
            onClick={() => browserStore.getState().activate(id)}
            className={`relative h-[32px] max-w-[220px] truncate rounded-t-md px-3 text-left text-sm ${
              active ? 'bg-bar text-white' : 'text-white/60 hover:text-white/90'
            }`}
            title={tab.title}
          >
            {tab.loading ? '… ' : ''}
            {tab.title}
            {active && (
              <motion.span layoutId="active-tab" className="absolute inset-x-2 bottom-0 h-[2px] bg-accent" />
            )}
          </button>
        );
      })}
      <button
        onClick={() => browserStore.getState().newTab()}
        className="mb-[4px] h-[24px] w-[24px] rounded text-white/70 hover:bg-white/10"
        aria-label="New Tab"
      >
        +
      </button>
    </div>
  );
}

function AddressBar() {
  const input = useRef(null);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  const url = useBrowserStore((s) => s.tabs[s.activeTabId]?.url ?? '');

  useEffect(() => {
    if (input.current) input.current.value = url;
  }, [url, activeTabId]);

  useEffect(() => {
    const onKey = (e) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === 'l') {
        e.preventDefault();
        input.current?.focus();
        input.current?.select();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const onKeyDown = (e) => {
    if (e.key !== 'Enter') return;
    const text = e.currentTarget.value.trim();
    if (text !== '') browserStore.getState().openUrl(text);
    e.currentTarget.blur();
  };

  return (
    <div className="flex h-[44px] shrink-0 items-center bg-bar px-3">
      <input
        ref={input}
        data-role="address"
        className="h-[30px] w-full rounded-md bg-black/30 px-3 font-mono text-sm text-white outline-none focus:ring-2 focus:ring-accent"
        placeholder="Enter an address"
        spellCheck={false}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}

function EngineView({ tab }) {
  if (tab.engineError) return <p className="p-4 text-sm text-red-700">{tab.engineError}</p>;
  if (!tab.engineFrame) return null;
  const f = tab.engineFrame;
  // One image pixel per CSS pixel: the frame is painted at the content width.
  return (
    <img
      alt=""
      draggable={false}
      src={`data:image/png;base64,${f.pngBase64}`}
      width={f.width}
      height={f.height}
      style={{ display: 'block', width: `${f.width}px`, height: `${f.height}px`, maxWidth: 'none' }}
    />
  );
}

function Content() {
  const area = useRef(null);
  const tab = useBrowserStore((s) => s.tabs[s.activeTabId] ?? null);

  useLayoutEffect(() => {
    const el = area.current;
    const report = () => browserStore.getState().setContentRect(rectOf(el));
    report();
    const observer = new ResizeObserver(report);
    observer.observe(el);
    window.addEventListener('resize', report);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', report);
    };
  }, []);

  return (
    <div ref={area} className="relative min-h-0 flex-1 overflow-auto bg-white" data-role="content">
      {tab && !tab.hasWebview && <EngineView tab={tab} />}
    </div>
  );
}

export default function App() {
  useEffect(() => {
    const stop = listen('open-url', (url) => {
      if (typeof url === 'string' && url !== '') browserStore.getState().openUrl(url);
    });
    if (browserStore.getState().tabOrder.length === 0) browserStore.getState().newTab();
    if (isDesktopShell()) emit('chrome-ready', null).catch(() => {});
    return stop;
  }, []);

  return (
    <div className="flex h-full flex-col">
      <TabStrip />
      <AddressBar />
      <Content />
    </div>
  );
}
