// The find-in-page bar at the top right of the content area, in a strip the
// tab's web view leaves free while it is open. It keeps the
// query and the count; the page marks, counts and scrolls (findApi). Opened
// by the window event "ombrix:find" for a tab with a web view.
import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useBrowserStore } from '../../state/browserStore/index.js';
import { isDesktopShell } from '../../lib/shell-bridge.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { FIND_EVENT } from '../../lib/shortcuts.js';
import { findApi, NO_MATCH } from '../../lib/pageTools/index.js';
import ToolbarButton from '../toolbar/ToolbarButton.jsx';
import { FIND_DEBOUNCE_MS, FIND_FOCUS_DELAY_MS, FIND_STRIP_HEIGHT, findCounterText } from './find-bar.js';

export { findCounterText };

function Chevron({ up }) {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
      <path d={up ? 'M2.5 7.5L6 4l3.5 3.5' : 'M2.5 4.5L6 8l3.5-3.5'} />
    </svg>
  );
}

export default function FindBar() {
  const tabId = useBrowserStore((s) => s.activeTabId);
  const hasWebview = useBrowserStore((s) => !!s.tabs[s.activeTabId]?.hasWebview);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [matchCase, setMatchCase] = useState(false);
  const [result, setResult] = useState(NO_MATCH);
  const input = useRef(null);
  const latest = useRef({ tabId, hasWebview });
  latest.current = { tabId, hasWebview };

  useEffect(() => {
    let focusTimer = null;
    const focusInput = () => {
      input.current?.focus();
      input.current?.select();
    };
    const onFind = () => {
      if (!latest.current.hasWebview || !isDesktopShell()) return;
      // The bar is drawn and its input focused in this same task: the shell
      // has already moved the keyboard to the chrome's view, and keys typed
      // right after the shortcut that came before the input had the focus
      // would fall on the document and be lost.
      flushSync(() => setOpen(true));
      focusInput();
      // An opener that moves the focus on after this (the palette closing)
      // gives it back a moment later, unless it is already in the input,
      // where selecting again would swallow what was typed since.
      clearTimeout(focusTimer);
      focusTimer = setTimeout(() => {
        if (document.activeElement !== input.current) focusInput();
      }, FIND_FOCUS_DELAY_MS);
    };
    window.addEventListener(FIND_EVENT, onFind);
    return () => {
      window.removeEventListener(FIND_EVENT, onFind);
      clearTimeout(focusTimer);
    };
  }, []);

  useEffect(() => {
    if (open && tabId !== null) findApi.install(tabId).catch(() => {});
  }, [open, tabId]);

  useEffect(() => {
    if (!open || tabId === null) return undefined;
    const timer = setTimeout(() => {
      findApi.search(tabId, query, matchCase).then(setResult, () => setResult(NO_MATCH));
    }, FIND_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [open, tabId, query, matchCase]);

  const step = useCallback(
    (forward) => {
      if (tabId === null) return;
      (forward ? findApi.next(tabId) : findApi.prev(tabId)).then(setResult, () => {});
    },
    [tabId],
  );

  const close = useCallback(() => {
    if (tabId !== null) findApi.clear(tabId).catch(() => {});
    setOpen(false);
    setQuery('');
    setResult(NO_MATCH);
  }, [tabId]);
  useEscapeToClose(open, close);

  if (!open) return null;
  return (
    <div data-role="find-strip" className="relative shrink-0" style={{ height: FIND_STRIP_HEIGHT, background: 'var(--b1)' }}>
      <div
        data-role="find-bar"
        className="absolute flex items-center gap-[4px] rounded-[10px] p-[5px]"
        style={{
          top: 6,
          right: 14,
          zIndex: 120,
          background: 'var(--b2)',
          border: '1px solid var(--bd)',
          boxShadow: '0 8px 28px rgb(0 0 0 / 16%)',
        }}
      >
        <input
          ref={input}
          data-role="find-input"
          placeholder="Find in page"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              step(!e.shiftKey);
            } else if (e.key === 'Escape') {
              e.preventDefault();
              e.stopPropagation();
              close();
            }
          }}
          className="h-[28px] w-[180px] rounded-[7px] px-[10px] py-[4px] text-[13px] outline-none"
          style={{ userSelect: 'text', WebkitUserSelect: 'text', background: 'var(--b1)', color: 'var(--t1)' }}
        />
        <span
          data-role="find-count"
          className="w-[56px] text-center font-mono text-[11px]"
          style={{ color: 'var(--t3)' }}
        >
          {findCounterText(query, result)}
        </span>
        <button
          type="button"
          data-role="find-case"
          title="Match case"
          aria-label="Match case"
          aria-pressed={matchCase}
          onClick={() => setMatchCase((c) => !c)}
          className="h-[26px] rounded-[7px] px-[7px] text-[12px] font-semibold"
          style={matchCase ? { background: 'var(--acc-light)', color: 'var(--acc)' } : { background: 'transparent', color: 'var(--t3)' }}
        >
          Aa
        </button>
        <ToolbarButton label="Previous match" role="find-prev" onClick={() => step(false)}>
          <Chevron up />
        </ToolbarButton>
        <ToolbarButton label="Next match" role="find-next" onClick={() => step(true)}>
          <Chevron />
        </ToolbarButton>
        <ToolbarButton label="Close find" role="find-close" onClick={close}>
          <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
            <path d="M1 1l8 8M9 1l-8 8" />
          </svg>
        </ToolbarButton>
      </div>
    </div>
  );
}
