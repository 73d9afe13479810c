// The new-tab page's latest stories from the user's RSS and Atom feeds, which
// the shell fetches straight from the publishers.
import { useEffect, useState } from 'react';
import { browserStore } from '../state/browserStore/index.js';
import { newsStore, useNewsStore } from '../state/news-store.js';
import { uiStore } from '../state/ui-store.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { newsLayout } from '../lib/news.js';
import { relativeAge } from '../lib/page-format.js';
import { goTo } from './SpeedDial.jsx';
import { PageItem } from './PageFurniture.jsx';

const isMac = () => /Mac/i.test(globalThis.navigator?.platform ?? '');

// A click goes to the story; a middle press or a press with Ctrl (Cmd on a
// Mac) opens it in a background tab.
function storyHandlers(url) {
  const inBackground = (e) => e.button === 1 || (e.button === 0 && (isMac() ? e.metaKey : e.ctrlKey));
  return {
    onMouseDown: (e) => {
      if (!inBackground(e)) return;
      e.preventDefault();
      browserStore.getState().openTab({ url, activate: false });
    },
    onClick: (e) => {
      if (isMac() ? e.metaKey : e.ctrlKey) return;
      goTo(url);
    },
  };
}

function Meta({ item }) {
  return (
    <div className="font-mono text-[11px]" style={{ color: 'var(--t3)' }}>
      {item.source}
      {' · '}
      {relativeAge(item.published)}
    </div>
  );
}

function LeadStory({ item }) {
  const [imageFailed, setImageFailed] = useState(false);
  return (
    <article
      data-role="news-lead"
      className="col-span-12 cursor-pointer overflow-hidden rounded-[14px] xl:col-span-8"
      style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}
      {...storyHandlers(item.url)}
    >
      {item.image && !imageFailed && (
        <img src={item.image} alt="" className="h-[240px] w-full object-cover" onError={() => setImageFailed(true)} />
      )}
      <div className="flex flex-col gap-[8px] p-[20px]">
        <Meta item={item} />
        <h2 className="font-display text-[28px] leading-tight" style={{ color: 'var(--t1)', letterSpacing: '-0.5px' }}>
          {item.title}
        </h2>
        <p className="line-clamp-3 text-[13px]" style={{ color: 'var(--t2)' }}>
          {item.summary}
        </p>
      </div>
    </article>
  );
}

function StoryCard({ item, className = '' }) {
  return (
    <article
      data-role="news-story"
      className={`flex cursor-pointer flex-col gap-[6px] rounded-[14px] p-[16px] ${className}`}
      style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}
      {...storyHandlers(item.url)}
    >
      <Meta item={item} />
      <h3 className="line-clamp-2 text-[16.5px] font-medium leading-snug" style={{ color: 'var(--t1)' }}>
        {item.title}
      </h3>
    </article>
  );
}

function RefreshIcon({ spinning }) {
  return (
    <svg
      width="14"
      height="14"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      aria-hidden="true"
      className={spinning ? 'animate-spin' : undefined}
    >
      <path d="M20 12a8 8 0 1 1-2.34-5.66M20 4v4h-4" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export default function NewsSection() {
  const items = useNewsStore((s) => s.items);
  const loading = useNewsStore((s) => s.loading);
  const error = useNewsStore((s) => s.error);
  const lastFetched = useNewsStore((s) => s.lastFetched);

  useEffect(() => {
    newsStore.getState().init().catch(() => {});
  }, []);

  if (!isDesktopShell())
    return (
      <PageItem data-role="news" className="text-[12px]" style={{ color: 'var(--t4)' }}>
        News is available in the desktop app.
      </PageItem>
    );

  const { lead, side, half } = newsLayout(items);
  const refreshLabel = loading ? 'Refreshing feeds' : 'Refresh feeds';
  return (
    <PageItem data-role="news" className="flex flex-col gap-[12px]">
      <div className="flex items-center justify-between">
        <span className="text-[12px] uppercase tracking-[0.16em]" style={{ color: 'var(--t3)' }}>
          Today
        </span>
        <div className="flex items-center gap-[10px] text-[11px]" style={{ color: 'var(--t4)' }}>
          {lastFetched !== null && <span data-role="news-updated">Updated {relativeAge(lastFetched)}</span>}
          <button
            type="button"
            aria-label={refreshLabel}
            title={refreshLabel}
            data-role="news-refresh"
            className="rounded-[6px] p-[4px] hover:bg-[var(--b3)]"
            style={{ color: 'var(--t3)' }}
            onClick={() => newsStore.getState().refresh(true)}
          >
            <RefreshIcon spinning={loading} />
          </button>
          <button type="button" className="hover:underline" style={{ color: 'var(--acc)' }} onClick={() => uiStore.getState().setSettingsOpen(true)}>
            Manage feeds
          </button>
        </div>
      </div>
      {lead === null ? (
        loading ? (
          <div className="text-[12px]" style={{ color: 'var(--t4)' }}>
            Loading your feeds...
          </div>
        ) : (
          <div data-role="news-empty" className="rounded-[14px] border border-dashed p-[20px] text-[12px]" style={{ borderColor: 'var(--bd)', color: 'var(--t3)' }}>
            <div>{error ? 'Could not load feeds right now.' : 'No news yet.'}</div>
            <div style={{ color: 'var(--t4)' }}>
              Add RSS or Atom feeds in Settings. They are fetched straight from the publisher, never through a server.
            </div>
          </div>
        )
      ) : (
        <div className="grid grid-cols-12 gap-[12px]">
          <LeadStory item={lead} />
          {side.length > 0 && (
            <div className="col-span-12 flex flex-col gap-[12px] xl:col-span-4">
              {side.map((item, i) => (
                <StoryCard key={`${item.url}:${i}`} item={item} />
              ))}
            </div>
          )}
          {half.map((item, i) => (
            <StoryCard key={`${item.url}:${i}`} item={item} className="col-span-12 sm:col-span-6" />
          ))}
        </div>
      )}
    </PageItem>
  );
}
