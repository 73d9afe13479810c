// ombrix://bookmarks: the top-level bookmarks, then one section per folder,
// with a filter, renaming, deleting and a button for a new folder.
import { useEffect, useMemo, useRef, useState } from 'react';
import { browserStore } from '../state/browserStore/index.js';
import { bookmarksStore, useBookmarksStore } from '../state/bookmarks-store.js';
import { hostOf } from '../lib/address.js';
import { bookmarkSections, renamedTitle } from '../lib/bookmarks-view.js';
import { Favicon, PageButton, PageCard, PageContainer, PageHeader, PageItem } from './PageFurniture.jsx';

// The frame the bookmarks and downloads pages share.
export function ListPageFrame({ title, actions, role, children }) {
  return (
    <div className="min-h-full p-[24px] lg:p-[32px]" style={{ background: 'var(--b0)' }} data-role={role}>
      <PageContainer className="mx-auto max-w-[768px] xl:max-w-[1024px] 2xl:max-w-[1152px]">
        <PageHeader title={title} actions={actions} />
        {children}
      </PageContainer>
    </div>
  );
}

const store = () => bookmarksStore.getState();
const ignore = () => {};

function RenameField({ initial, onDone }) {
  const [text, setText] = useState(initial);
  const ref = useRef(null);
  const cancelled = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  return (
    <input
      ref={ref}
      data-role="rename-field"
      value={text}
      className="min-w-0 flex-1 rounded-[6px] px-[6px] text-[13px] outline-none"
      style={{ background: 'var(--b2)', border: '1px solid var(--acc)', color: 'var(--t1)' }}
      onClick={(e) => e.stopPropagation()}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') e.currentTarget.blur();
        else if (e.key === 'Escape') {
          cancelled.current = true;
          onDone(null);
        }
      }}
      onBlur={() => {
        if (!cancelled.current) onDone(text);
      }}
    />
  );
}

function IconButton({ label, onClick, children }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      className="rounded-[6px] p-[4px] hover:bg-[var(--b3)]"
      style={{ color: 'var(--t3)' }}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
    >
      {children}
    </button>
  );
}

const PencilIcon = () => (
  <svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
    <path d="M4 20h4L19 9l-4-4L4 16z" strokeLinejoin="round" />
  </svg>
);
const TrashIcon = () => (
  <svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
    <path d="M5 7h14M10 7V4h4v3M7 7l1 13h8l1-13" strokeLinejoin="round" />
  </svg>
);

function BookmarkRow({ bookmark, editing, onEdit, onRenamed }) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-role="bookmark-row"
      data-id={bookmark.id}
      className="group flex cursor-pointer items-center gap-[10px] px-[14px] py-[8px] hover:bg-[var(--b3)]"
      onClick={() => browserStore.getState().openTab({ url: bookmark.url })}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
        e.preventDefault();
        browserStore.getState().openTab({ url: bookmark.url });
      }}
    >
      <Favicon src={bookmark.favicon} />
      {editing ? (
        <RenameField initial={bookmark.title} onDone={onRenamed} />
      ) : (
        <>
          <span data-role="bookmark-title" className="max-w-[50%] truncate text-[13px]" style={{ color: 'var(--t1)' }}>
            {bookmark.title}
          </span>
          <span className="min-w-0 flex-1 truncate text-[12px]" style={{ color: 'var(--t3)' }}>
            {hostOf(bookmark.url)}
          </span>
          <span className="flex shrink-0 gap-[2px] opacity-0 group-hover:opacity-100 focus-within:opacity-100">
            <IconButton label="Rename bookmark" onClick={onEdit}>
              <PencilIcon />
            </IconButton>
            <IconButton label="Delete bookmark" onClick={() => store().removeBookmark(bookmark.id).catch(ignore)}>
              <TrashIcon />
            </IconButton>
          </span>
        </>
      )}
    </div>
  );
}

export default function BookmarksPage() {
  const items = useBookmarksStore((s) => s.items);
  const loaded = useBookmarksStore((s) => s.loaded);
  const [filter, setFilter] = useState('');
  const [editing, setEditing] = useState(null);

  useEffect(() => {
    if (!loaded) store().load().catch(ignore);
  }, [loaded]);

  const { topLevel, folders } = useMemo(() => bookmarkSections(items, filter), [items, filter]);

  // Ends renaming; null (Escape) keeps the title.
  const finishRename = (entry) => (text) => {
    setEditing(null);
    if (text !== null) store().rename(entry.id, renamedTitle(text, entry.title)).catch(ignore);
  };

  const rows = (list) =>
    list.map((b) => (
      <BookmarkRow key={b.id} bookmark={b} editing={editing === b.id} onEdit={() => setEditing(b.id)} onRenamed={finishRename(b)} />
    ));

  return (
    <ListPageFrame
      title="Bookmarks"
      role="bookmarks-page"
      actions={
        <PageButton tone="accent" data-role="new-folder" onClick={() => store().addFolder('New folder').catch(ignore)}>
          New folder
        </PageButton>
      }
    >
      <PageItem className="mb-[16px]">
        <input
          data-role="bookmarks-filter"
          type="search"
          value={filter}
          placeholder="Search bookmarks"
          className="h-[36px] w-full rounded-[10px] px-[12px] text-[13px] outline-none"
          style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
          onChange={(e) => setFilter(e.target.value)}
        />
      </PageItem>
      {topLevel.length === 0 && folders.length === 0 && (
        <PageCard className="p-[20px] text-[13px]" data-role="bookmarks-empty">
          <span style={{ color: 'var(--t3)' }}>Nothing bookmarked yet. Hit the star in the address bar to save a page.</span>
        </PageCard>
      )}
      {topLevel.length > 0 && (
        <PageCard className="mb-[16px] overflow-hidden py-[4px]" data-role="bookmarks-top">
          {rows(topLevel)}
        </PageCard>
      )}
      {folders.map(({ folder, bookmarks }) => (
        <PageItem key={folder.id} className="mb-[16px]" data-role="bookmark-folder" data-id={folder.id}>
          <div className="mb-[6px] flex items-center gap-[8px]">
            <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="var(--acc)" strokeWidth="1.8" aria-hidden="true">
              <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
            </svg>
            {editing === folder.id ? (
              <RenameField initial={folder.title} onDone={finishRename(folder)} />
            ) : (
              <span
                data-role="folder-title"
                className="text-[12px] font-medium"
                style={{ color: 'var(--t2)' }}
                onDoubleClick={() => setEditing(folder.id)}
              >
                {folder.title}
              </span>
            )}
            <IconButton label="Delete folder" onClick={() => store().removeBookmark(folder.id).catch(ignore)}>
              <TrashIcon />
            </IconButton>
          </div>
          {bookmarks.length === 0 ? (
            <div className="pl-[22px] text-[12px]" style={{ color: 'var(--t4)' }} data-role="folder-empty">
              Empty folder
            </div>
          ) : (
            <div className="overflow-hidden rounded-[14px] py-[4px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
              {rows(bookmarks)}
            </div>
          )}
        </PageItem>
      ))}
    </ListPageFrame>
  );
}
