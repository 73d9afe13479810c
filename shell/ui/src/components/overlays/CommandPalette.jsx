// The command palette: a modal search box over the window that finds open
// tabs, actions, internal pages, bookmarks and, from the local store, pages
// read and visited. The window event "ombrix:command-palette" opens it and,
// when open, closes it. While open it counts as an overlay, so the tab web
// views make room.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { browserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { settingsStore } from '../../state/settings-store.js';
import { bookmarksStore } from '../../state/bookmarks-store.js';
import { readerStore } from '../../state/reader-store.js';
import { isDesktopShell } from '../../lib/shell-bridge.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { COMMAND_PALETTE_EVENT } from '../../lib/shortcuts.js';
import { PALETTE_DEBOUNCE_MS, searchPalette } from './palette-entries.js';

const FOCUS_DELAY_MS = 30;

const currentStores = () => ({
  browser: browserStore.getState(),
  ui: uiStore.getState(),
  settings: settingsStore.getState(),
  reader: readerStore.getState(),
});

function Row({ entry, selected, onRun, onHover }) {
  const [iconFailed, setIconFailed] = useState(false);
  return (
    <div
      role="option"
      aria-selected={selected}
      data-role="palette-entry"
      className="flex cursor-default items-center gap-[10px] px-[14px] py-[7px]"
      style={{ background: selected ? 'var(--acc-light)' : undefined }}
      onMouseDown={(e) => {
        e.preventDefault();
        onRun();
      }}
      onMouseEnter={onHover}
    >
      {entry.favicon && !iconFailed ? (
        <img src={entry.favicon} alt="" width={14} height={14} onError={() => setIconFailed(true)} />
      ) : (
        <span
          className="inline-block h-[6px] w-[6px] shrink-0 rounded-full"
          style={{ background: selected ? 'var(--acc)' : 'var(--t4)' }}
        />
      )}
      <span data-role="palette-title" className="min-w-0 flex-1 truncate text-[13px]" style={{ color: 'var(--t1)' }}>
        {entry.title}
      </span>
      {entry.subtitle && (
        <span className="min-w-0 max-w-[45%] truncate text-right font-mono text-[11px]" style={{ color: 'var(--t4)' }}>
          {entry.subtitle}
        </span>
      )}
    </div>
  );
}

export default function CommandPalette() {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [results, setResults] = useState([]);
  const [selected, setSelected] = useState(0);
  const sequence = useRef(0);
  const input = useRef(null);

  const close = useCallback(() => setOpen(false), []);
  useEscapeToClose(open, close);

  useEffect(() => {
    const toggle = () => setOpen((o) => !o);
    window.addEventListener(COMMAND_PALETTE_EVENT, toggle);
    return () => window.removeEventListener(COMMAND_PALETTE_EVENT, toggle);
  }, []);

  useEffect(() => {
    if (!open) return undefined;
    uiStore.getState().pushOverlay();
    setQuery('');
    setSelected(0);
    const t = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    return () => {
      clearTimeout(t);
      uiStore.getState().popOverlay();
    };
  }, [open]);

  useEffect(() => {
    if (!open) return undefined;
    const t = setTimeout(() => {
      sequence.current += 1;
      const mine = sequence.current;
      searchPalette(query, {
        stores: currentStores(),
        bookmarks: bookmarksStore.getState().items,
        desktop: isDesktopShell(),
        isLatest: () => sequence.current === mine,
      }).then((list) => {
        if (list === null || sequence.current !== mine) return;
        setResults(list);
        setSelected(0);
      });
    }, PALETTE_DEBOUNCE_MS);
    return () => clearTimeout(t);
  }, [open, query]);

  const run = (entry) => {
    if (!entry) return;
    setOpen(false);
    entry.run();
  };

  const onKeyDown = (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      run(results[selected]);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      setSelected((i) => Math.min(i + 1, Math.max(results.length - 1, 0)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setSelected((i) => Math.max(i - 1, 0));
    }
  };

  if (!open) return null;
  return createPortal(
    <div
      data-role="command-palette"
      className="fixed inset-0 z-[300]"
      style={{ background: 'rgba(0,0,0,0.25)', animation: 'overlayFadeIn 0.12s ease-out' }}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div
        role="dialog"
        aria-label="Command palette"
        className="mx-auto overflow-hidden"
        style={{
          marginTop: '12vh',
          maxWidth: 'min(36rem, calc(100vw - 2rem))',
          background: 'var(--b2)',
          border: '1px solid var(--bd)',
          borderRadius: 16,
          animation: 'modalIn 0.16s cubic-bezier(.2,0,0,1)',
        }}
      >
        <input
          ref={input}
          data-role="palette-input"
          value={query}
          spellCheck={false}
          placeholder="Search tabs, actions, bookmarks, history..."
          className="w-full bg-transparent px-[18px] py-[14px] text-[14px] outline-none"
          style={{ color: 'var(--t1)', borderBottom: '1px solid var(--bd)' }}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <div role="listbox" className="overflow-y-auto py-[6px]" style={{ maxHeight: '46vh' }}>
          {results.length === 0 ? (
            <div className="px-[14px] py-[10px] text-[12.5px]" style={{ color: 'var(--t4)' }}>
              Nothing matches.
            </div>
          ) : (
            results.map((entry, i) => (
              <div key={entry.id}>
                {(i === 0 || results[i - 1].section !== entry.section) && (
                  <div
                    data-role="palette-section"
                    className="px-[14px] pb-[3px] pt-[8px] text-[10px] uppercase"
                    style={{ color: 'var(--t4)' }}
                  >
                    {entry.section}
                  </div>
                )}
                <Row entry={entry} selected={i === selected} onRun={() => run(entry)} onHover={() => setSelected(i)} />
              </div>
            ))
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
