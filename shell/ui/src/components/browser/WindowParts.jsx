// The window's parts as they stand: the address field and the content area
// where tab web views are placed.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { browserStore, isEngineViewUrl, isInternalUrl, useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { rectOf } from '../../lib/layout.js';

const THEME_CHOICES = [
  ['light', 'Light'],
  ['dark', 'Dark'],
  ['system', 'System'],
];

// The toolbar's menu, for now the colour theme.
function ToolbarMenu() {
  const [open, setOpen] = useState(false);
  const mode = useUiStore((s) => s.themeMode);
  const close = useCallback(() => setOpen(false), []);
  useEscapeToClose(open, close);
  useEffect(() => {
    if (!open) return undefined;
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, [open]);
  return (
    <div className="relative ml-2">
      <button
        data-role="menu-button"
        aria-label="Menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="h-[30px] w-[30px] rounded-md text-base leading-none"
        style={{ color: 'var(--t2)', background: open ? 'var(--b3)' : 'transparent' }}
      >
        ⋯
      </button>
      {open && (
        <div
          data-role="menu"
          role="menu"
          className="card absolute right-0 top-[36px] z-[300] min-w-[160px] p-1 shadow-lg"
          style={{ animation: 'modalIn .12s cubic-bezier(.2,0,0,1)' }}
        >
          <div className="px-3 py-1 text-[11px] uppercase tracking-wider" style={{ color: 'var(--t3)' }}>
            Theme
          </div>
          {THEME_CHOICES.map(([value, label]) => (
            <button
              key={value}
              role="menuitemradio"
              aria-checked={mode === value}
              data-theme-choice={value}
              onClick={() => {
                uiStore.getState().setThemeMode(value);
                setOpen(false);
              }}
              className="flex w-full items-center justify-between rounded-lg px-3 py-1.5 text-left text-sm"
              style={{ color: 'var(--t1)' }}
            >
              {label}
              {mode === value && <span style={{ color: 'var(--acc)' }}>•</span>}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function NavigationToolbar() {
  const input = useRef(null);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  // Internal pages other than the engine view show an empty address.
  const url = useBrowserStore((s) => {
    const u = s.tabs[s.activeTabId]?.url ?? '';
    return isInternalUrl(u) && !isEngineViewUrl(u) ? '' : u;
  });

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
    <div
      className="flex h-[44px] shrink-0 items-center px-3"
      style={{ background: 'var(--b1)', borderBottom: '1px solid var(--bd)' }}
      data-role="toolbar"
    >
      <input
        ref={input}
        data-role="address"
        className="h-[30px] w-full"
        placeholder="Enter an address"
        spellCheck={false}
        onKeyDown={onKeyDown}
      />
      <ToolbarMenu />
    </div>
  );
}

function EngineView({ tab }) {
  if (tab.engineError)
    return (
      <p className="p-4 text-sm" style={{ color: 'var(--red)' }}>
        {tab.engineError}
      </p>
    );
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

export function ContentArea() {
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
    <div ref={area} className="relative min-h-0 flex-1 overflow-auto" data-role="content">
      {tab && !tab.hasWebview && <EngineView tab={tab} />}
    </div>
  );
}
