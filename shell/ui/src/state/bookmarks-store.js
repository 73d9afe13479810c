// The bookmark tree as the shell's store keeps it, mirrored for the chrome
// page: items in creation order (folders have no URL) and a URL index.
// Outside the desktop shell the tree lives in memory only.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { newId } from './browserStore/tab-actions.js';

// URL → id; a later item with the same URL wins.
function indexByUrl(items) {
  const byUrl = {};
  for (const b of items) if (typeof b.url === 'string') byUrl[b.url] = b.id;
  return byUrl;
}

export function createBookmarksStore() {
  return createStore((set, get) => {
    // Appends an item at the end of its siblings and stores it in the shell.
    const add = async (url, title, favicon, parentId) => {
      const items = get().items;
      const item = {
        id: newId('bm'),
        parentId: parentId ?? null,
        idx: items.filter((b) => b.parentId === (parentId ?? null)).length,
        url,
        title: title || url || '',
        favicon: favicon ?? null,
        createdAt: Date.now(),
      };
      const next = [...items, item];
      set({ items: next, byUrl: indexByUrl(next) });
      if (isDesktopShell()) await storageCommands.bookmarkPut(item);
      return item.id;
    };

    return {
      loaded: false,
      items: [],
      byUrl: {},

      load: async () => {
        if (!isDesktopShell()) {
          set({ loaded: true });
          return;
        }
        const rows = await storageCommands.bookmarksAll();
        const items = Array.isArray(rows) ? rows.filter((b) => b && typeof b.id === 'string') : [];
        set({ items, byUrl: indexByUrl(items), loaded: true });
      },

      addBookmark: (url, title, favicon, parentId = null) => add(url, title, favicon, parentId),
      addFolder: (title, parentId = null) => add(null, title, null, parentId),

      removeBookmark: async (id) => {
        const items = get().items.filter((b) => b.id !== id && b.parentId !== id);
        set({ items, byUrl: indexByUrl(items) });
        if (isDesktopShell()) await storageCommands.bookmarkDelete(id);
      },

      removeByUrl: async (url) => {
        const id = get().byUrl[url];
        if (id !== undefined) await get().removeBookmark(id);
      },

      rename: async (id, title) => {
        const item = get().items.find((b) => b.id === id);
        if (!item) return;
        const renamed = { ...item, title };
        set({ items: get().items.map((b) => (b.id === id ? renamed : b)) });
        if (isDesktopShell()) await storageCommands.bookmarkPut(renamed);
      },

      isBookmarked: (url) => Object.hasOwn(get().byUrl, url),
    };
  });
}

export const bookmarksStore = createBookmarksStore();

export function useBookmarksStore(selector) {
  return useStore(bookmarksStore, selector);
}
