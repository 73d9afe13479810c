// The update notice's state: a check at most once a day, the version the user
// dismissed, and the install flow through the shell's updater, which falls
// back to the version's download page. The start-up sequence asks it to check
// once per page load; the toolbar's notice and the about panel are its views.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { invoke, isDesktopShell, listen } from '../lib/shell-bridge.js';
import { APP_VERSION, isNewerVersion } from '../lib/version.js';
import { browserStore } from './browserStore/index.js';

export const UPDATE_LAST_CHECK_KEY = 'ombrix-update-last-check';
export const UPDATE_DISMISSED_KEY = 'ombrix-update-dismissed';
export const UPDATE_CHECK_INTERVAL_MS = 86_400_000;

function readStorage(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage full or refused: the next start-up checks again
  }
}

// The download page is taken from the unsigned version document, so only an
// https address is ever opened.
export function isSafeDownloadPage(url) {
  try {
    return new URL(String(url ?? '')).protocol === 'https:';
  } catch {
    return false;
  }
}

// One event of the updater's download: the progress fields that change.
export function applyDownloadEvent(progress, event) {
  const { total, received } = progress;
  switch (event?.event) {
    case 'Started': {
      const t = Number(event.data?.contentLength) || 0;
      return { total: t, received, phase: 'downloading', progress: t > 0 ? 0 : null };
    }
    case 'Progress': {
      const r = received + (Number(event.data?.chunkLength) || 0);
      return { total, received: r, phase: 'downloading', progress: total > 0 ? Math.min(r / total, 1) : null };
    }
    case 'Finished':
      return { total, received, phase: 'installing', progress: 1 };
    default:
      return { total, received, phase: 'downloading', progress: progress.progress ?? null };
  }
}

export const initialUpdateState = {
  available: null,
  checking: false,
  checked: false,
  phase: 'idle',
  progress: null,
  error: null,
};

export const updateStore = createStore((set, get) => ({
  ...initialUpdateState,

  check: async (force = false, now = Date.now()) => {
    if (!isDesktopShell() || get().checking) return;
    if (!force && now - (Number(readStorage(UPDATE_LAST_CHECK_KEY)) || 0) < UPDATE_CHECK_INTERVAL_MS) return;
    set({ checking: true });
    try {
      const info = await invoke('check_browser_update', {});
      writeStorage(UPDATE_LAST_CHECK_KEY, String(now));
      const dismissed = readStorage(UPDATE_DISMISSED_KEY);
      const offer = info && isNewerVersion(info.version, APP_VERSION) && (force || info.version !== dismissed);
      set({ available: offer ? { version: info.version, notes: info.notes ?? '', url: info.url ?? '' } : null, checked: true });
    } catch (e) {
      console.warn('update check failed', e);
    } finally {
      set({ checking: false });
    }
  },

  install: async () => {
    const { available, phase } = get();
    if (!isDesktopShell() || !available || phase === 'downloading' || phase === 'installing') return;
    const fallback = () => {
      if (isSafeDownloadPage(available.url)) browserStore.getState().openTab({ url: available.url });
    };
    set({ phase: 'checking', error: null, progress: null });
    try {
      const handle = await invoke('plugin:updater|check', {});
      if (!handle) {
        set({ phase: 'idle' });
        fallback();
        return;
      }
      set({ phase: 'downloading', progress: null });
      let p = { total: 0, received: 0, progress: null };
      const onEvent = (event) => {
        p = { ...p, ...applyDownloadEvent(p, event) };
        set({ phase: p.phase, progress: p.progress });
      };
      // The shell sends the download's events to this view while it runs.
      const stop = await listen('updater-progress', onEvent).catch(() => null);
      try {
        await invoke('plugin:updater|download_and_install', { version: handle.version });
      } finally {
        stop?.();
      }
      await invoke('plugin:process|restart', {});
    } catch (e) {
      console.warn('self-update failed, falling back to download page', e);
      set({ phase: 'error', error: String(e?.message ?? e) });
      fallback();
    }
  },

  dismiss: () => {
    const { available } = get();
    if (available) writeStorage(UPDATE_DISMISSED_KEY, available.version);
    set({ available: null, phase: 'idle', progress: null, error: null });
  },
}));

export function useUpdateStore(selector) {
  return useStore(updateStore, selector);
}

// What the notice shows for a state: its text, the fill (0..1 or null for
// none), whether it is busy, and whether it offers the install button.
export function noticeView({ available, phase, progress }) {
  const busy = phase === 'checking' || phase === 'downloading' || phase === 'installing';
  let text = `Update ${available?.version ?? ''}`;
  let fill = null;
  if (phase === 'checking') text = 'Preparing update';
  else if (phase === 'downloading') {
    text = progress == null ? 'Downloading' : `Downloading ${Math.round(progress * 100)}%`;
    fill = progress == null ? 1 : progress;
  } else if (phase === 'installing') {
    text = 'Installing, relaunching';
    fill = 1;
  }
  const tooltip = busy ? text : `Install Ombrix Browser ${available?.version ?? ''}: ${available?.notes ?? ''}`;
  return { busy, text, fill, tooltip, installable: isSafeDownloadPage(available?.url) };
}
