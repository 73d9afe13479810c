// The bookmarks column at the left of the content row: the bookmark tree and
// a button that bookmarks the current page. Its open flag lives in the UI
// store; the bookmarks load the first time it opens.
import { useEffect, useMemo, useState } from 'react';
import { AnimatePresence, motion } from 'motion/react';
import { useUiStore } from '../../state/ui-store.js';
import { bookmarksStore, useBookmarksStore } from '../../state/bookmarks-store.js';
import { browserStore } from '../../state/browserStore/index.js';
import { isInternalUrl } from '../../state/browserStore/internal-pages.js';
import { hostOf } from '../../lib/address.js';
import { GlobeIcon } from '../tabs/TabGlyphs.jsx';
import { bookmarkActivePage, bookmarkTree, openBookmark } from './bookmark-tree.js';

export const SIDEBAR_WIDTH = 236;
const SPRING = { type: 'spring', stiffness: 520, damping: 44 };

export function BookmarkFavicon({ favicon }) {
  const [failed, setFailed] = useState(false);
  if (!favicon) return <GlobeIcon size={16} color="var(--t4)" />;
  return (
    <img
      src={favicon}
      alt=""
      width={16}
      height={16}
      className="shrink-0"
      style={{ visibility: failed ? 'hidden' : 'visible' }}
      onError={() => setFailed(true)}
    />
  );
}

function Chevron({ expanded }) {
  return (
    <svg
      width="10"
      height="10"
      viewBox="0 0 10 10"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
      aria-hidden="true"
      style={{ transform: expanded ? 'rotate(90deg)' : 'none', transition: 'transform 0.15s' }}
    >
      <path d="M3.5 2l3 3-3 3" />
    </svg>
  );
}

const rowClass = 'flex w-full items-center gap-[8px] rounded-[8px] py-[5px] pr-[8px] text-left hover:bg-[var(--b3)]';

export function BookmarkTreeItem({ item, depth, tree }) {
  const [expanded, setExpanded] = useState(true);
  const inset = 8 + 12 * depth;
  if (item.url === null || item.url === undefined) {
    return (
      <>
        <button
          type="button"
          data-role="bookmark-folder"
          data-id={item.id}
          aria-expanded={expanded}
          className={rowClass}
          style={{ paddingLeft: inset, color: 'var(--t2)' }}
          onClick={() => setExpanded((e) => !e)}
        >
          <Chevron expanded={expanded} />
          <span className="truncate text-[12.5px] font-medium">{item.title}</span>
        </button>
        {expanded && tree.childrenOf(item.id).map((c) => <BookmarkTreeItem key={c.id} item={c} depth={depth + 1} tree={tree} />)}
      </>
    );
  }
  const open = (background) => openBookmark(browserStore.getState(), item.url, background, isInternalUrl);
  return (
    <button
      type="button"
      data-role="bookmark-row"
      data-id={item.id}
      title={item.url || item.title}
      className={rowClass}
      style={{ paddingLeft: inset, color: 'var(--t1)' }}
      onClick={() => open(false)}
      onAuxClick={(e) => {
        if (e.button !== 1) return;
        e.preventDefault();
        open(true);
      }}
      onMouseDown={(e) => {
        // No autoscroll on a middle press.
        if (e.button === 1) e.preventDefault();
      }}
    >
      <BookmarkFavicon favicon={item.favicon} />
      <span className="truncate text-[12.5px]">{item.title || hostOf(item.url)}</span>
    </button>
  );
}

function SidebarContents() {
  const items = useBookmarksStore((s) => s.items);
  const tree = useMemo(() => bookmarkTree(items), [items]);
  const add = () => {
    const r = bookmarkActivePage(browserStore.getState(), bookmarksStore.getState(), isInternalUrl);
    r?.catch?.((e) => console.warn('bookmark not stored', e));
  };
  return (
    <div className="flex h-full flex-col" style={{ width: SIDEBAR_WIDTH }}>
      <div className="flex h-[40px] shrink-0 items-center justify-between px-[12px]">
        <span className="text-[11px] uppercase tracking-widest" style={{ color: 'var(--t3)' }}>
          Bookmarks
        </span>
        <button
          type="button"
          data-role="bookmark-add"
          title="Bookmark this page"
          aria-label="Bookmark this page"
          onClick={add}
          className="flex h-[24px] w-[24px] items-center justify-center rounded-[7px] text-[16px] hover:bg-[var(--b3)]"
          style={{ color: 'var(--t2)' }}
        >
          +
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-[6px] pb-[8px]" data-role="bookmark-tree">
        {tree.top.length === 0 ? (
          <div className="px-[10px] pt-[12px]" data-role="bookmarks-empty">
            <p className="text-[12.5px]" style={{ color: 'var(--t2)' }}>
              No bookmarks yet.
            </p>
            <p className="mt-[4px] text-[11px]" style={{ color: 'var(--t4)' }}>
              Click the + above to bookmark the current page.
            </p>
          </div>
        ) : (
          tree.top.map((b) => <BookmarkTreeItem key={b.id} item={b} depth={0} tree={tree} />)
        )}
      </div>
    </div>
  );
}

export default function BookmarksSidebar() {
  const open = useUiStore((s) => s.bookmarksSidebarOpen);
  const loaded = useBookmarksStore((s) => s.loaded);
  useEffect(() => {
    if (open && !loaded) bookmarksStore.getState().load().catch((e) => console.warn('bookmarks not loaded', e));
  }, [open, loaded]);
  return (
    <AnimatePresence initial={false}>
      {open && (
        <motion.aside
          key="bookmarks-sidebar"
          data-role="bookmarks-sidebar"
          className="h-full shrink-0 overflow-hidden"
          style={{ background: 'var(--b1)', borderRight: '1px solid var(--bd)' }}
          initial={{ width: 0, opacity: 0 }}
          animate={{ width: SIDEBAR_WIDTH, opacity: 1 }}
          exit={{ width: 0, opacity: 0 }}
          transition={SPRING}
        >
          <SidebarContents />
        </motion.aside>
      )}
    </AnimatePresence>
  );
}
