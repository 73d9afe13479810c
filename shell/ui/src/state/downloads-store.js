// The downloads of this browser: the shell's stored records and the ones this
// chrome page saw start, newest first. Finish events are matched to their
// start by address, oldest first. Outside the desktop shell the list lives in
// memory only.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { withFallback } from '../lib/fallback.js';
import { newId } from './browserStore/tab-actions.js';

// A stored record without its finish time counts as running for this long.
export const STALE_DOWNLOAD_MS = 21_600_000;

export function entryFromRecord(r, now = Date.now()) {
  return { ...r, inProgress: r.finishedAt === null && now - r.startedAt < STALE_DOWNLOAD_MS };
}

export function createDownloadsStore() {
  // Address → ids of its unfinished downloads, oldest first.
  const pending = new Map();
  return createStore((set, get) => ({
    loaded: false,
    entries: [],
    activeCount: 0,

    load: async () => {
      if (!isDesktopShell()) {
        set({ loaded: true });
        return;
      }
      const rows = await storageCommands.downloadsList();
      const now = Date.now();
      const entries = (Array.isArray(rows) ? rows : []).filter((r) => r && typeof r.id === 'string').map((r) => entryFromRecord(r, now));
      set({ entries, loaded: true });
    },

    handleRequested: (url, path) => {
      const id = newId('dl');
      const queue = pending.get(url) ?? [];
      queue.push(id);
      pending.set(url, queue);
      const entry = { id, url, path, startedAt: Date.now(), finishedAt: null, success: null, inProgress: true };
      set((s) => ({ entries: [entry, ...s.entries], activeCount: s.activeCount + 1 }));
      if (isDesktopShell()) withFallback(storageCommands.downloadStarted(id, url, path), null, 'download_started failed');
    },

    handleFinished: (url, path, success) => {
      const queue = pending.get(url);
      if (!queue || queue.length === 0) return;
      const id = queue.shift();
      if (queue.length === 0) pending.delete(url);
      const now = Date.now();
      set((s) => ({
        entries: s.entries.map((e) =>
          e.id === id ? { ...e, finishedAt: now, success: !!success, path: path ?? e.path, inProgress: false } : e,
        ),
        activeCount: Math.max(0, s.activeCount - 1),
      }));
      if (isDesktopShell())
        withFallback(storageCommands.downloadFinished(id, path ?? null, !!success), null, 'download_finished failed');
    },

    clearFinished: async () => {
      set({ entries: get().entries.filter((e) => e.inProgress) });
      if (isDesktopShell()) await storageCommands.downloadsClear();
    },
  }));
}

export const downloadsStore = createDownloadsStore();

export function useDownloadsStore(selector) {
  return useStore(downloadsStore, selector);
}
