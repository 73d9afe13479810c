// The new-tab page's shortcut tiles: bookmark folders, top-level bookmarks
// and the most visited sites up to twelve tiles, and a tile that adds a
// shortcut.
import { useEffect, useMemo, useRef, useState } from 'react';
import { browserStore } from '../state/browserStore/index.js';
import { bookmarksStore, useBookmarksStore } from '../state/bookmarks-store.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { hostOf } from '../lib/address.js';
import { HISTORY_TOP_LIMIT, folderBookmarks, shortcutInitial, shortcutUrl, speedDialTiles } from '../lib/speed-dial.js';
import { PageItem } from './PageFurniture.jsx';

// The active tab goes to the URL; without one a new tab opens on it.
export function goTo(url) {
  const s = browserStore.getState();
  if (s.activeTabId && s.tabs[s.activeTabId]) s.navigateTab(s.activeTabId, url);
  else s.openTab({ url });
}

const TILE =
  'group flex aspect-[11/9] flex-col items-center justify-center gap-[8px] rounded-[12px] p-[10px] transition-transform hover:-translate-y-[2px]';

function ShortcutIcon({ tile }) {
  const [failed, setFailed] = useState(false);
  if (tile.favicon && !failed)
    return <img src={tile.favicon} alt="" width={32} height={32} className="rounded-[6px]" onError={() => setFailed(true)} />;
  return (
    <span
      className="flex h-[32px] w-[32px] items-center justify-center rounded-[6px] font-display text-[16px] font-bold italic"
      style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}
    >
      {shortcutInitial(tile.title)}
    </span>
  );
}

function SiteTile({ tile }) {
  return (
    <button
      type="button"
      data-role="dial-tile"
      data-url={tile.url}
      className={`${TILE} border border-[var(--bd)] hover:border-[var(--acc)]`}
      style={{ background: 'var(--b1)' }}
      onClick={() => goTo(tile.url)}
    >
      <ShortcutIcon tile={tile} />
      <span className="w-full truncate text-center text-[13px]" style={{ color: 'var(--t2)' }} title={tile.title}>
        {tile.title}
      </span>
    </button>
  );
}

function FolderTile({ folder, contents, open, onToggle }) {
  return (
    <button
      type="button"
      data-role="dial-folder"
      aria-expanded={open}
      className={`${TILE} border hover:border-[var(--acc)] ${open ? 'border-[var(--acc)]' : 'border-[var(--bd)]'}`}
      style={{ background: 'var(--b1)' }}
      onClick={onToggle}
    >
      {contents.length > 0 ? (
        <span className="grid h-[32px] w-[32px] grid-cols-2 gap-[3px]">
          {contents.slice(0, 4).map((b) => (
            <span key={b.id} className="rounded-[3px]" style={{ background: 'var(--acc-light)' }} />
          ))}
        </span>
      ) : (
        <svg width="32" height="32" viewBox="0 0 24 24" fill="none" stroke="var(--acc)" strokeWidth="1.5" aria-hidden="true">
          <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
        </svg>
      )}
      <span className="w-full truncate text-center text-[13px]" style={{ color: 'var(--t2)' }} title={folder.title}>
        {folder.title}
      </span>
    </button>
  );
}

function AddForm({ onDone }) {
  const [url, setUrl] = useState('');
  const [name, setName] = useState('');
  const first = useRef(null);
  useEffect(() => first.current?.focus(), []);
  const submit = () => {
    const target = shortcutUrl(url);
    if (target !== null) bookmarksStore.getState().addBookmark(target, name.trim() || hostOf(target)).catch(() => {});
    onDone();
  };
  const onKey = (e) => {
    if (e.key === 'Enter') submit();
    else if (e.key === 'Escape') onDone();
  };
  const field = 'h-[26px] w-full rounded-[6px] px-[8px] text-[12px] outline-none';
  const style = { background: 'var(--b2)', border: '1px solid var(--bd)', color: 'var(--t1)' };
  return (
    <div
      data-role="dial-add-form"
      className="flex aspect-[11/9] flex-col justify-center gap-[6px] rounded-[12px] border border-dashed p-[10px]"
      style={{ borderColor: 'var(--bd)' }}
    >
      <input ref={first} data-role="dial-add-url" placeholder="URL" className={field} style={style} value={url} onChange={(e) => setUrl(e.target.value)} onKeyDown={onKey} />
      <input data-role="dial-add-name" placeholder="Name (optional)" className={field} style={style} value={name} onChange={(e) => setName(e.target.value)} onKeyDown={onKey} />
    </div>
  );
}

const GRID = { display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(150px, 1fr))', gap: 16 };

export default function SpeedDial() {
  const items = useBookmarksStore((s) => s.items);
  const loaded = useBookmarksStore((s) => s.loaded);
  const [topSites, setTopSites] = useState([]);
  const [openFolder, setOpenFolder] = useState(null);
  const [adding, setAdding] = useState(false);

  useEffect(() => {
    if (!loaded) bookmarksStore.getState().load().catch(() => {});
  }, [loaded]);

  useEffect(() => {
    let live = true;
    if (isDesktopShell())
      storageCommands
        .historyTop(HISTORY_TOP_LIMIT)
        .then((rows) => {
          if (live && Array.isArray(rows)) setTopSites(rows);
        })
        .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  const tiles = useMemo(() => speedDialTiles(items, topSites), [items, topSites]);
  const folderContent = openFolder === null ? [] : folderBookmarks(items, openFolder);

  return (
    <PageItem data-role="speed-dial">
      <div style={GRID}>
        {tiles.folders.map((f) => (
          <FolderTile
            key={f.id}
            folder={f}
            contents={folderBookmarks(items, f.id)}
            open={openFolder === f.id}
            onToggle={() => setOpenFolder((cur) => (cur === f.id ? null : f.id))}
          />
        ))}
        {[...tiles.bookmarks, ...tiles.frequent].map((t) => (
          <SiteTile key={t.id} tile={t} />
        ))}
        {adding ? (
          <AddForm onDone={() => setAdding(false)} />
        ) : (
          <button
            type="button"
            aria-label="Add shortcut"
            data-role="dial-add"
            className={`${TILE} border border-dashed border-[var(--bd)] text-[var(--t4)] hover:border-[var(--acc)] hover:text-[var(--acc)]`}
            onClick={() => setAdding(true)}
          >
            <svg width="22" height="22" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
              <path d="M12 5v14M5 12h14" strokeLinecap="round" />
            </svg>
          </button>
        )}
      </div>
      {openFolder !== null && (
        <div
          data-role="dial-folder-panel"
          className="mt-[12px] rounded-[12px] p-[12px]"
          style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}
        >
          <div style={GRID}>
            {folderContent.length === 0 ? (
              <div className="col-span-full text-center text-[12px]" style={{ color: 'var(--t4)' }}>
                This folder is empty.
              </div>
            ) : (
              folderContent.map((b) => <SiteTile key={b.id} tile={{ url: b.url, title: b.title, favicon: b.favicon }} />)
            )}
          </div>
        </div>
      )}
    </PageItem>
  );
}
