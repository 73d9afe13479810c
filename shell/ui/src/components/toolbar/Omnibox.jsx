// The address bar: the active tab's address while idle; while focused, the
// typed text with up to eight suggestions (80 ms after the last change, the
// shell's answers matched to the newest request by a generation counter),
// keyboard handling and navigation of the active tab.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { settingsStore } from '../../state/settings-store.js';
import { bookmarksStore, useBookmarksStore } from '../../state/bookmarks-store.js';
import { uiStore } from '../../state/ui-store.js';
import { displayUrl, hostOf, isInternalUrl, parseEngineViewUrl, resolveOmniboxInput } from '../../lib/address.js';
import { IS_MAC } from '../tabs/platform.js';
import { isDesktopShell } from '../../lib/tabs.js';
import { storageCommands } from '../../lib/storage.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { localSuggestions, withShellRows } from './omnibox-suggestions.js';
import { StarIcon, SuggestionIcon, WrenchGlyph } from './ToolbarIcons.jsx';

export const SUGGEST_DELAY_MS = 80;
export const BLUR_GRACE_MS = 120;
import { FOCUS_OMNIBOX_EVENT, TOGGLE_BOOKMARK_EVENT } from '../../lib/shortcuts.js';
const SHORTCUT_KEY = IS_MAC ? '⌘D' : 'Ctrl+D';

const idleText = () => {
  const s = browserStore.getState();
  return displayUrl(s.tabs[s.activeTabId]?.url ?? '');
};

const settingsNow = () => {
  const s = settingsStore.getState();
  return {
    searchEngine: s.searchEngine,
    httpsOnly: s.httpsOnly,
    customSearchUrl: s.customSearchUrl,
    searchKeywords: s.searchKeywords,
  };
};

const noRows = () => [];

// The rows a text gets from what the chrome holds itself: the text's own row
// first, then matching tabs and bookmarks.
function localRows(text) {
  const s = browserStore.getState();
  return localSuggestions({
    text,
    settings: settingsNow(),
    tabs: s.tabs,
    tabOrder: s.tabOrder,
    activeTabId: s.activeTabId,
    bookmarks: bookmarksStore.getState().items,
  });
}

// The star's action: the active page's bookmark added or removed.
export function toggleActiveBookmark() {
  const s = browserStore.getState();
  const tab = s.tabs[s.activeTabId];
  if (!tab || isInternalUrl(tab.url)) return;
  const b = bookmarksStore.getState();
  const done = b.isBookmarked(tab.url) ? b.removeByUrl(tab.url) : b.addBookmark(tab.url, tab.title, tab.favicon);
  done.catch((e) => console.error('bookmark change failed', e));
}

// The shell's rows for a text: history matches, frequent sites and
// remembered pages, each empty when its command fails.
function askShell(text) {
  return Promise.all([
    storageCommands.historySearch(text, 8).catch(noRows),
    storageCommands.historyTop(8).catch(noRows),
    storageCommands.memorySearch(text, 8, null, null).catch(noRows),
  ]).then(([history, top, memory]) => ({ history, top, memory }));
}

function SuggestionRow({ s, index, selected, onPick, onHover }) {
  const [iconFailed, setIconFailed] = useState(false);
  const second = s.kind === 'action-search' ? null : s.kind === 'action-url' ? '' : hostOf(s.url);
  return (
    <div
      id={`omnibox-suggestion-${index}`}
      role="option"
      aria-selected={selected}
      data-role="suggestion"
      data-kind={s.kind}
      className="flex cursor-default items-center gap-[10px] px-[12px] py-[8px]"
      style={{ background: selected ? 'var(--acc-light)' : undefined }}
      onMouseDown={(e) => {
        e.preventDefault();
        onPick(index);
      }}
      onMouseEnter={() => onHover(index)}
    >
      <span className="flex w-[14px] shrink-0 justify-center">
        {s.favicon && !iconFailed ? (
          <img src={s.favicon} alt="" width={14} height={14} onError={() => setIconFailed(true)} />
        ) : (
          <SuggestionIcon kind={s.kind} title={s.title} />
        )}
      </span>
      <span data-role="suggestion-title" className="max-w-[55%] truncate text-[12.5px]" style={{ color: 'var(--t1)' }}>
        {s.title}
      </span>
      {second !== null && (
        <span className="min-w-0 flex-1 truncate font-mono text-[11.5px]" style={{ color: 'var(--t3)' }}>
          {second}
        </span>
      )}
      {s.kind === 'tab' && (
        <span
          className="shrink-0 rounded-[6px] px-[6px] py-[1px] text-[10.5px]"
          style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}
        >
          Switch to tab
        </span>
      )}
    </div>
  );
}

export default function Omnibox() {
  const input = useRef(null);
  const container = useRef(null);
  const generation = useRef(0);
  // The text the shown list was made for.
  const listText = useRef(null);
  const blurTimer = useRef(null);
  const selectOnFocus = useRef(false);
  const [text, setText] = useState(idleText);
  const [focused, setFocused] = useState(false);
  const [suggestions, setSuggestions] = useState([]);
  const [selected, setSelected] = useState(0);
  const [rect, setRect] = useState(null);

  const activeTabId = useBrowserStore((s) => s.activeTabId);
  const activeTab = useBrowserStore((s) => s.tabs[s.activeTabId] ?? null);
  const activeUrl = activeTab?.url ?? '';
  const bookmarks = useBookmarksStore((b) => b.items);
  const bookmarked = useBookmarksStore((b) => Object.hasOwn(b.byUrl, activeUrl));
  const starShown = activeTab !== null && !isInternalUrl(activeUrl);
  const engineBadge = parseEngineViewUrl(activeUrl) !== null && !focused;
  const open = focused && suggestions.length > 0 && rect !== null;

  // The idle text follows the active tab.
  useEffect(() => {
    if (!focused) setText(displayUrl(activeUrl));
  }, [activeTabId, activeUrl, focused]);

  // The suggestions, 80 ms after the last change while focused.
  useEffect(() => {
    if (!focused) return undefined;
    const timer = setTimeout(async () => {
      generation.current += 1;
      const mine = generation.current;
      const { list, final } = localRows(text);
      let next = list;
      if (!final && isDesktopShell()) {
        const rows = await askShell(text.trim());
        if (mine !== generation.current) return;
        next = withShellRows(list, text, rows);
      }
      if (mine !== generation.current) return;
      listText.current = text;
      setSuggestions(next);
      setSelected(0);
    }, SUGGEST_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, focused, activeTabId, activeTab, bookmarks]);

  useEffect(() => {
    if (!bookmarksStore.getState().loaded) bookmarksStore.getState().load().catch((e) => console.error('bookmarks load failed', e));
  }, []);

  // The tab web views are drawn above the chrome: hidden while the list is open.
  useEffect(() => {
    if (!open) return undefined;
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, [open]);

  const focusField = useCallback(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const reset = useCallback(() => {
    generation.current += 1;
    setText(idleText());
    listText.current = null;
    setSuggestions([]);
    input.current?.blur();
  }, []);
  useEscapeToClose(focused, reset);

  useEffect(() => {
    window.addEventListener(FOCUS_OMNIBOX_EVENT, focusField);
    window.addEventListener(TOGGLE_BOOKMARK_EVENT, toggleActiveBookmark);
    return () => {
      window.removeEventListener(FOCUS_OMNIBOX_EVENT, focusField);
      window.removeEventListener(TOGGLE_BOOKMARK_EVENT, toggleActiveBookmark);
      clearTimeout(blurTimer.current);
    };
  }, [focusField]);

  const finish = () => {
    generation.current += 1;
    listText.current = null;
    setSuggestions([]);
    input.current?.blur();
  };

  const markTyped = (url) => {
    if (isDesktopShell()) storageCommands.historyMarkTyped(url).catch(() => {});
  };

  // Enter or a press on a row: the suggestion under the selection, else the text.
  const accept = (suggestion, typed) => {
    const store = browserStore.getState();
    const tabId = store.activeTabId;
    if (tabId === null || !store.tabs[tabId]) return;
    if (suggestion?.kind === 'shortcut') {
      setText(suggestion.fill);
      setTimeout(() => {
        const el = input.current;
        if (el) el.setSelectionRange(el.value.length, el.value.length);
      }, 0);
      return;
    }
    if (suggestion?.kind === 'tab') {
      store.activateTab(suggestion.tabId);
    } else if (suggestion) {
      store.navigateTab(tabId, suggestion.url);
      if (suggestion.kind !== 'action-search') markTyped(suggestion.url);
    } else {
      const t = typed.trim();
      if (t === '') return;
      const s = settingsNow();
      const { url, isSearch } = resolveOmniboxInput(t, s.searchEngine, !!s.httpsOnly, s.customSearchUrl, s.searchKeywords);
      store.navigateTab(tabId, url);
      if (!isSearch) markTyped(url);
    }
    finish();
  };

  // The row Enter (or Tab) takes: the selected one while the list is the one
  // made for the text in the field. The list follows typing 80 ms late, and the
  // shell's rows later still on a busy machine; a list made for an earlier text
  // would send the tab to a prefix of what was typed, so the text's own first
  // row is made on the spot instead, as the list would have it.
  const rowForKey = (typed) => {
    if (listText.current === typed) return suggestions[selected] ?? null;
    return localRows(typed).list[0] ?? null;
  };

  const onKeyDown = (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      accept(rowForKey(e.currentTarget.value), e.currentTarget.value);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      setSelected((i) => Math.min(i + 1, Math.max(0, suggestions.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setSelected((i) => Math.max(i - 1, 0));
    } else if (e.key === 'Tab' && !e.shiftKey) {
      // Tab completes a highlighted "@" or "!" shortcut in place.
      const row = rowForKey(e.currentTarget.value);
      if (row?.kind === 'shortcut') {
        e.preventDefault();
        accept(row, e.currentTarget.value);
      }
    } else if (e.key === 'Escape') {
      e.preventDefault();
      reset();
    }
  };

  const onFocus = (e) => {
    clearTimeout(blurTimer.current);
    const r = container.current?.getBoundingClientRect();
    setRect(r ? { left: r.left, width: r.width, bottom: r.bottom } : null);
    setFocused(true);
    e.currentTarget.select();
    selectOnFocus.current = true;
  };

  // The press that focused the field keeps the whole text selected.
  const onMouseUp = (e) => {
    if (selectOnFocus.current) e.preventDefault();
    selectOnFocus.current = false;
  };

  const onBlur = () => {
    clearTimeout(blurTimer.current);
    blurTimer.current = setTimeout(() => setFocused(false), BLUR_GRACE_MS);
  };

  const headerShown = suggestions[0]?.kind === 'shortcut';

  return (
    <div ref={container} className="relative mx-[4px] min-w-0 flex-1" data-role="omnibox">
      {engineBadge && (
        <span
          data-role="engine-badge"
          title="This page is rendered by Ombrix's own from-scratch engine, not the system browser."
          className="pointer-events-none absolute left-[6px] top-[5px] flex h-[22px] items-center gap-[4px] rounded-[7px] px-[8px] text-[11px] font-semibold"
          style={{ color: 'var(--acc)', background: 'var(--acc-light)', border: '1px solid var(--acc)' }}
        >
          <WrenchGlyph />
          Ombrix engine
        </span>
      )}
      <input
        ref={input}
        data-role="address"
        role="combobox"
        aria-autocomplete="list"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? 'omnibox-suggestions' : undefined}
        aria-activedescendant={open ? `omnibox-suggestion-${selected}` : undefined}
        className={`h-[32px] w-full select-text rounded-[10px] text-[13px] outline-none ${focused ? 'font-mono' : ''}`}
        style={{
          background: 'var(--b3)',
          color: 'var(--t1)',
          paddingLeft: engineBadge ? 116 : 12,
          paddingRight: starShown ? 34 : 12,
        }}
        placeholder="Search or enter address"
        spellCheck={false}
        autoCapitalize="off"
        autoCorrect="off"
        autoComplete="off"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
        onFocus={onFocus}
        onBlur={onBlur}
        onMouseUp={onMouseUp}
        onKeyUp={() => {
          selectOnFocus.current = false;
        }}
      />
      {starShown && (
        <button
          type="button"
          data-role="bookmark-star"
          aria-label={bookmarked ? 'Remove bookmark' : 'Bookmark this page'}
          title={`${bookmarked ? 'Remove bookmark' : 'Bookmark this page'} (${SHORTCUT_KEY})`}
          aria-pressed={bookmarked}
          className="absolute right-[6px] top-[5px] flex h-[24px] w-[24px] items-center justify-center rounded-[7px]"
          style={{ color: bookmarked ? 'var(--acc)' : 'var(--t4)' }}
          onMouseDown={(e) => e.preventDefault()}
          onClick={toggleActiveBookmark}
        >
          <StarIcon filled={bookmarked} />
        </button>
      )}
      {open &&
        createPortal(
          <div
            id="omnibox-suggestions"
            role="listbox"
            aria-label="Address suggestions"
            data-role="suggestions"
            className="fixed z-[9000] py-[6px]"
            style={{
              left: rect.left,
              width: rect.width,
              top: rect.bottom + 6,
              background: 'var(--b2)',
              border: '1px solid var(--bd)',
              borderRadius: 12,
              boxShadow: '0 8px 24px rgba(0,0,0,0.12)',
            }}
          >
            {headerShown && (
              <div className="px-[12px] pb-[4px] pt-[2px] font-mono text-[10px] uppercase tracking-[0.12em]" style={{ color: 'var(--t4)' }}>
                Search shortcuts · enter to fill, then type your query
              </div>
            )}
            {suggestions.map((s, i) => (
              <SuggestionRow
                key={`${i}:${s.kind}:${s.url}`}
                s={s}
                index={i}
                selected={i === selected}
                onPick={(at) => accept(suggestions[at], text)}
                onHover={setSelected}
              />
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
