// ombrix://downloads: the downloads with their state; a finished file opens
// or shows in its folder through the shell's opener.
import { useEffect } from 'react';
import { downloadsStore, useDownloadsStore } from '../state/downloads-store.js';
import { invoke, isDesktopShell } from '../lib/shell-bridge.js';
import { downloadFileName, downloadStartLabel, downloadState, downloadSubline } from '../lib/downloads-view.js';
import { PageButton, PageCard, PageItem } from './PageFurniture.jsx';
import { ListPageFrame } from './BookmarksPage.jsx';

// Failures of the opener are not reported: nothing opens.
export const openDownload = (path) => invoke('plugin:opener|open_path', { path }).catch(() => {});
export const revealDownload = (path) => invoke('plugin:opener|reveal_item_in_dir', { paths: [path] }).catch(() => {});

function StateIcon({ state }) {
  if (state === 'progress')
    return (
      <span
        data-role="download-state"
        data-state={state}
        className="inline-block h-[16px] w-[16px] shrink-0 animate-spin rounded-full"
        style={{ border: '2px solid var(--acc-mid)', borderTopColor: 'var(--acc)' }}
      />
    );
  const done = state === 'done';
  return (
    <svg data-role="download-state" data-state={state} width="16" height="16" viewBox="0 0 16 16" fill="none" stroke={done ? 'var(--green)' : 'var(--red)'} strokeWidth="1.8" className="shrink-0" aria-hidden="true">
      {done ? <path d="M3 8.5l3.2 3L13 4.5" strokeLinecap="round" strokeLinejoin="round" /> : <path d="M4 4l8 8M12 4l-8 8" strokeLinecap="round" />}
    </svg>
  );
}

function DownloadRow({ entry, now }) {
  const state = downloadState(entry);
  return (
    <div data-role="download-row" data-id={entry.id} className="group flex items-center gap-[12px] px-[16px] py-[10px]">
      <StateIcon state={state} />
      <div className="min-w-0 flex-1">
        <div data-role="download-name" className="truncate text-[13px]" style={{ color: 'var(--t1)' }}>
          {downloadFileName(entry.path)}
        </div>
        <div data-role="download-sub" className="truncate text-[11px]" style={{ color: 'var(--t3)' }}>
          {downloadSubline(entry)}
        </div>
      </div>
      {state === 'done' && isDesktopShell() && (
        <div className="flex shrink-0 gap-[6px] opacity-0 group-hover:opacity-100 focus-within:opacity-100">
          <PageButton tone="accent" data-role="download-open" onClick={() => openDownload(entry.path)}>
            Open
          </PageButton>
          <PageButton data-role="download-reveal" onClick={() => revealDownload(entry.path)}>
            Show in folder
          </PageButton>
        </div>
      )}
      <span className="shrink-0 text-[11px]" style={{ color: 'var(--t4)' }}>
        {downloadStartLabel(entry.startedAt, now)}
      </span>
    </div>
  );
}

export default function DownloadsPage() {
  const entries = useDownloadsStore((s) => s.entries);
  const loaded = useDownloadsStore((s) => s.loaded);
  const now = Date.now();

  useEffect(() => {
    if (!loaded) downloadsStore.getState().load().catch(() => {});
  }, [loaded]);

  return (
    <ListPageFrame
      title="Downloads"
      role="downloads-page"
      actions={
        <PageButton data-role="downloads-clear" onClick={() => downloadsStore.getState().clearFinished().catch(() => {})}>
          Clear list
        </PageButton>
      }
    >
      {entries.length === 0 ? (
        <PageCard className="p-[20px] text-[13px]" data-role="downloads-empty">
          <span style={{ color: 'var(--t3)' }}>Files you download will appear here.</span>
        </PageCard>
      ) : (
        <PageItem>
          <div className="overflow-hidden rounded-[14px] py-[4px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
            {entries.map((e) => (
              <DownloadRow key={e.id} entry={e} now={now} />
            ))}
          </div>
        </PageItem>
      )}
    </ListPageFrame>
  );
}
