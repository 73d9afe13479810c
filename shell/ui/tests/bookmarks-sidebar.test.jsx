import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import BookmarksSidebar from '../src/components/bookmarks/BookmarksSidebar.jsx';
import { bookmarkActivePage, bookmarkTree, openBookmark } from '../src/components/bookmarks/bookmark-tree.js';
import { bookmarksStore } from '../src/state/bookmarks-store.js';
import { uiStore } from '../src/state/ui-store.js';
import { isInternalUrl } from '../src/state/browserStore/internal-pages.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
MotionGlobalConfig.skipAnimations = true;

const bm = (id, parentId, idx, url, title = id) => ({ id, parentId, idx, url, title, favicon: null, createdAt: 1 });

describe('the bookmark tree', () => {
  it('orders siblings by index, keeping store order on a tie, and hangs children under their folder', () => {
    const tree = bookmarkTree([bm('b', null, 1, 'https://b/'), bm('f', null, 0, null), bm('a', null, 0, 'https://a/'), bm('c', 'f', 0, 'https://c/'), bm('lost', 'gone', 2, 'https://l/')]);
    expect(tree.top.map((b) => b.id)).toEqual(['f', 'a', 'b', 'lost']);
    expect(tree.childrenOf('f').map((b) => b.id)).toEqual(['c']);
    expect(tree.childrenOf('a')).toEqual([]);
  });

  it('opens in the active web tab, else a new tab, and in the background on request', () => {
    const log = [];
    const browser = (url) => ({
      tabs: url ? { t: { id: 't', url } } : {},
      activeTabId: url ? 't' : null,
      openTab: (o) => log.push(['open', o]),
      navigateTab: (id, u) => log.push(['navigate', id, u]),
    });
    openBookmark(browser('https://x/'), 'https://b/', false, isInternalUrl);
    openBookmark(browser('ombrix://newtab'), 'https://b/', false, isInternalUrl);
    openBookmark(browser(null), 'https://b/', false, isInternalUrl);
    openBookmark(browser('https://x/'), 'https://b/', true, isInternalUrl);
    expect(log).toEqual([
      ['navigate', 't', 'https://b/'],
      ['open', { url: 'https://b/' }],
      ['open', { url: 'https://b/' }],
      ['open', { url: 'https://b/', activate: false }],
    ]);
    const added = [];
    const bookmarks = { addBookmark: (...a) => added.push(a) };
    bookmarkActivePage(browser('ombrix://newtab'), bookmarks, isInternalUrl);
    bookmarkActivePage(browser(null), bookmarks, isInternalUrl);
    expect(added).toEqual([]);
    bookmarkActivePage({ ...browser('https://x/'), tabs: { t: { id: 't', url: 'https://x/', title: 'X', favicon: 'https://x/i.png' } } }, bookmarks, isInternalUrl);
    expect(added).toEqual([['https://x/', 'X', 'https://x/i.png']]);
  });
});

describe('BookmarksSidebar', () => {
  let root;
  let container;
  let calls;
  beforeEach(() => {
    calls = installFakeShell({
      bookmarks_all: [bm('f', null, 0, null, 'Reading'), bm('n', 'f', 0, 'https://deep.test/page', ''), bm('t', null, 1, 'https://top.test/', 'Top')],
    });
    bookmarksStore.setState({ loaded: false, items: [], byUrl: {} });
    uiStore.setState({ bookmarksSidebarOpen: false });
    container = document.createElement('div');
    document.body.appendChild(container);
    root = createRoot(container);
  });
  afterEach(async () => {
    await act(async () => root.unmount());
    container.remove();
    delete window.webkit;
  });
  const rows = () => [...container.querySelectorAll('[data-role="bookmark-row"], [data-role="bookmark-folder"]')];

  it('loads once on the first opening, shows folders expanded and the host of a title-less bookmark', async () => {
    await act(async () => root.render(<BookmarksSidebar />));
    expect(container.querySelector('[data-role="bookmarks-sidebar"]')).toBeNull();
    await act(async () => uiStore.getState().toggleBookmarksSidebar());
    expect(rows().map((r) => [r.dataset.role, r.textContent, r.style.paddingLeft])).toEqual([
      ['bookmark-folder', 'Reading', '8px'],
      ['bookmark-row', 'deep.test', '20px'],
      ['bookmark-row', 'Top', '8px'],
    ]);
    expect(rows()[1].title).toBe('https://deep.test/page');
    await act(async () => rows()[0].click());
    expect(rows().map((r) => r.textContent)).toEqual(['Reading', 'Top']);
    await act(async () => uiStore.getState().toggleBookmarksSidebar());
    await act(async () => uiStore.getState().toggleBookmarksSidebar());
    expect(calls.filter((c) => c.cmd === 'bookmarks_all').length).toBe(1);
  });

  it('keeps the grandchildren of a deleted folder visible at the top level', async () => {
    calls = installFakeShell({
      bookmarks_all: [bm('f', null, 0, null, 'Outer'), bm('g', 'f', 0, null, 'Inner'), bm('x', 'g', 0, 'https://x.test/', 'X'), bm('y', null, 1, 'https://y.test/', 'Y')],
    });
    uiStore.setState({ bookmarksSidebarOpen: true });
    await act(async () => root.render(<BookmarksSidebar />));
    expect(rows().map((r) => r.textContent)).toEqual(['Outer', 'Inner', 'X', 'Y']);
    await act(async () => bookmarksStore.getState().removeBookmark('f'));
    expect(rows().map((r) => [r.textContent, r.style.paddingLeft])).toEqual([
      ['X', '8px'],
      ['Y', '8px'],
    ]);
  });

  it('reads "No bookmarks yet." without top-level entries', async () => {
    calls = installFakeShell({ bookmarks_all: [] });
    uiStore.setState({ bookmarksSidebarOpen: true });
    await act(async () => root.render(<BookmarksSidebar />));
    expect(container.querySelector('[data-role="bookmarks-empty"]').textContent).toBe(
      'No bookmarks yet.Click the + above to bookmark the current page.',
    );
    expect(container.querySelector('[data-role="bookmark-add"]').getAttribute('aria-label')).toBe('Bookmark this page');
  });
});
