// ombrix://newtab: the date and a greeting, the day's counters, a search box
// with suggestions from the user's own reading, tabs, bookmarks and history,
// then the speed dial and the news when the settings show them.
import { useEffect, useRef, useState } from 'react';
import { browserStore, useBrowserStore } from '../state/browserStore/index.js';
import { bookmarksStore } from '../state/bookmarks-store.js';
import { settingsStore, useSettingsStore } from '../state/settings-store.js';
import { invoke, isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { hostOf, resolveOmniboxInput } from '../lib/address.js';
import { dateLine, greetingLine } from '../lib/greeting.js';
import {
  MB_PER_SUSPENDED_TAB,
  SUGGEST_DEBOUNCE_MS,
  SUGGEST_MIN_CHARS,
  bookmarkSuggestions,
  startCounters,
  suspendedCount,
  tabSuggestions,
} from '../lib/new-tab.js';
import { Favicon, PageContainer, PageItem } from './PageFurniture.jsx';
import SpeedDial, { goTo } from './SpeedDial.jsx';
import NewsSection from './NewsSection.jsx';

const NO_GROUPS = { rewind: [], tabs: [], bookmarks: [], history: [] };
const REWIND_LIMIT = 3;
const HISTORY_LIMIT = 4;

// The day's counters, loaded again whenever the number of suspended tabs changes.
function useStartStats() {
  const suspended = useBrowserStore((s) => suspendedCount(s.tabs, s.tabOrder));
  const [stats, setStats] = useState(null);
  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    let live = true;
    Promise.all([storageCommands.historyStats(), invoke('blocked_tracker_count', {}).catch(() => 0)])
      .then(([h, blocked]) => {
        if (!live) return;
        setStats({
          visitsToday: Number(h?.visitsToday) || 0,
          trackersBlocked: Number(blocked) || 0,
          memorySavedMb: suspended * MB_PER_SUSPENDED_TAB,
        });
      })
      .catch(() => {
        if (live) setStats(null);
      });
    return () => {
      live = false;
    };
  }, [suspended]);
  return stats;
}

function SuggestionRow({ title, sub, favicon, onPick, kind }) {
  return (
    <button
      type="button"
      data-role="ntp-suggestion"
      data-kind={kind}
      className="flex w-full items-center gap-[10px] px-[16px] py-[7px] text-left hover:bg-[var(--b3)]"
      onMouseDown={(e) => e.preventDefault()}
      onClick={onPick}
    >
      <Favicon src={favicon} />
      <span className="min-w-0 flex-1">
        <span data-role="ntp-suggestion-title" className="block truncate text-[13.5px]" style={{ color: 'var(--t1)' }}>
          {title}
        </span>
        <span className="block truncate text-[12px]" style={{ color: 'var(--t3)' }}>
          {sub}
        </span>
      </span>
    </button>
  );
}

function Group({ label, children }) {
  return (
    <div className="py-[4px]">
      <div className="px-[16px] py-[4px] font-mono text-[10px] uppercase tracking-[0.2em]" style={{ color: 'var(--t4)' }}>
        {label}
      </div>
      {children}
    </div>
  );
}

export default function NewTabPage() {
  const [text, setText] = useState('');
  const [groups, setGroups] = useState(NO_GROUPS);
  const request = useRef(0);
  const stats = useStartStats();
  const showSpeedDial = useSettingsStore((s) => s.startShowSpeedDial);
  const showNews = useSettingsStore((s) => s.startShowNews);
  const now = new Date();

  useEffect(() => {
    const q = text.trim();
    if (q.length < SUGGEST_MIN_CHARS) {
      request.current += 1;
      setGroups(NO_GROUPS);
      return undefined;
    }
    const n = ++request.current;
    const timer = setTimeout(async () => {
      const lower = q.toLowerCase();
      const s = browserStore.getState();
      const tabs = tabSuggestions(s.tabs, s.tabOrder, lower);
      if (!bookmarksStore.getState().loaded) await bookmarksStore.getState().load().catch(() => {});
      const bookmarks = bookmarkSuggestions(bookmarksStore.getState().items, lower);
      let rewind = [];
      let history = [];
      if (isDesktopShell()) {
        [rewind, history] = await Promise.all([
          storageCommands.rewindSearch(q, REWIND_LIMIT).catch(() => []),
          storageCommands.historySearch(q, HISTORY_LIMIT).catch(() => []),
        ]);
      }
      if (n !== request.current) return;
      setGroups({
        rewind: Array.isArray(rewind) ? rewind.slice(0, REWIND_LIMIT) : [],
        tabs,
        bookmarks,
        history: Array.isArray(history) ? history.slice(0, HISTORY_LIMIT) : [],
      });
    }, SUGGEST_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  useEffect(
    () => () => {
      request.current += 1;
    },
    [],
  );

  const submit = () => {
    const t = text.trim();
    const s = browserStore.getState();
    if (t === '' || !s.activeTabId || !s.tabs[s.activeTabId]) return;
    const settings = settingsStore.getState();
    const r = resolveOmniboxInput(t, settings.searchEngine, settings.httpsOnly, settings.customSearchUrl, settings.searchKeywords);
    s.navigateTab(s.activeTabId, r.url);
    if (!r.isSearch && isDesktopShell()) storageCommands.historyMarkTyped(r.url).catch(() => {});
  };

  const shown = groups.rewind.length + groups.tabs.length + groups.bookmarks.length + groups.history.length > 0;
  const counters = startCounters(stats);

  return (
    <div className="h-full overflow-y-auto" style={{ background: 'var(--b0)' }} data-role="newtab-page">
      <PageContainer className="mx-auto max-w-[1280px] px-[32px] pb-[64px] pt-[56px] lg:px-[48px] 2xl:max-w-[1680px]">
        <PageItem className="flex flex-wrap items-end justify-between gap-[24px]">
          <div>
            <div data-role="ntp-date" className="font-mono text-[11px] uppercase tracking-[0.24em]" style={{ color: 'var(--t3)' }}>
              {dateLine(now)}
            </div>
            <h1
              data-role="ntp-greeting"
              className="font-display font-medium"
              style={{ fontSize: 'clamp(2rem, 3.6vw, 3.2rem)', lineHeight: 1.05, letterSpacing: '-0.02em', color: 'var(--t1)' }}
            >
              {greetingLine(now)}
            </h1>
          </div>
          {counters.length > 0 && (
            <div className="flex gap-[28px]" data-role="ntp-counters">
              {counters.map((c) => (
                <div key={c.label} data-role="ntp-counter">
                  <div className="font-display text-[22px]" style={{ color: 'var(--t1)' }}>
                    {c.value}
                  </div>
                  <div className="font-mono text-[10px] uppercase" style={{ color: 'var(--t4)' }}>
                    {c.label}
                  </div>
                </div>
              ))}
            </div>
          )}
        </PageItem>
        <PageItem className="relative mt-[32px] max-w-[880px]">
          <svg
            className="pointer-events-none absolute left-[18px] top-[19px]"
            width="18"
            height="18"
            viewBox="0 0 24 24"
            fill="none"
            stroke="var(--t3)"
            strokeWidth="1.8"
            aria-hidden="true"
          >
            <circle cx="11" cy="11" r="7" />
            <path d="M20 20l-3.5-3.5" strokeLinecap="round" />
          </svg>
          <input
            data-role="ntp-search"
            value={text}
            placeholder="Search the web, or your memory of it"
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            className="h-[56px] w-full pl-[48px] pr-[20px] text-[17px] outline-none"
            style={{
              background: 'var(--b1)',
              borderWidth: 1,
              borderStyle: 'solid',
              borderColor: shown ? 'var(--bd) var(--bd) var(--bd2)' : 'var(--bd)',
              borderRadius: shown ? '14px 14px 0 0' : 14,
              color: 'var(--t1)',
            }}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') submit();
              else if (e.key === 'Escape') setText('');
            }}
          />
          {shown && (
            <div
              data-role="ntp-suggestions"
              className="absolute left-0 right-0 z-10 overflow-hidden"
              style={{ background: 'var(--b1)', border: '1px solid var(--bd)', borderTop: 'none', borderRadius: '0 0 14px 14px' }}
            >
              {groups.rewind.length > 0 && (
                <Group label="From pages you read">
                  {groups.rewind.map((h, i) => (
                    <SuggestionRow key={`r${i}`} kind="rewind" title={h.title || hostOf(h.url)} sub={h.snippet} favicon={h.favicon} onPick={() => goTo(h.url)} />
                  ))}
                </Group>
              )}
              {groups.tabs.length > 0 && (
                <Group label="Open tabs">
                  {groups.tabs.map((t) => (
                    <SuggestionRow key={t.id} kind="tab" title={t.title} sub={hostOf(t.url)} favicon={t.favicon} onPick={() => browserStore.getState().activateTab(t.id)} />
                  ))}
                </Group>
              )}
              {groups.bookmarks.length > 0 && (
                <Group label="Bookmarks">
                  {groups.bookmarks.map((b, i) => (
                    <SuggestionRow key={`b${i}`} kind="bookmark" title={b.title} sub={hostOf(b.url)} favicon={b.favicon} onPick={() => goTo(b.url)} />
                  ))}
                </Group>
              )}
              {groups.history.length > 0 && (
                <Group label="History">
                  {groups.history.map((h, i) => (
                    <SuggestionRow key={`h${i}`} kind="history" title={h.title || hostOf(h.url)} sub={hostOf(h.url)} favicon={h.favicon} onPick={() => goTo(h.url)} />
                  ))}
                </Group>
              )}
              <button
                type="button"
                data-role="ntp-search-web"
                className="w-full px-[16px] py-[9px] text-left text-[13px] hover:bg-[var(--b3)]"
                style={{ borderTop: '1px solid var(--bd2)', color: 'var(--t2)' }}
                onMouseDown={(e) => e.preventDefault()}
                onClick={submit}
              >
                Search the web for “{text.trim()}” ↵
              </button>
            </div>
          )}
        </PageItem>
        {showSpeedDial && (
          <div className="mt-[48px]">
            <SpeedDial />
          </div>
        )}
        {showNews && (
          <div className="mt-[48px]">
            <NewsSection />
          </div>
        )}
      </PageContainer>
    </div>
  );
}
