// Site permission decisions, kept in the shell's store under "site-permissions"
// as a JSON object keyed by page origin.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { reportOnce } from '../lib/fallback.js';

export const PERMISSIONS_KEY = 'site-permissions';

export const permissionsStore = createStore((set) => ({
  sites: {},
  loaded: false,
  load: async () => {
    if (!isDesktopShell()) {
      set({ loaded: true });
      return;
    }
    try {
      const text = await storageCommands.settingGet(PERMISSIONS_KEY);
      const parsed = typeof text === 'string' ? JSON.parse(text) : null;
      const sites = parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : {};
      set({ sites, loaded: true });
    } catch (e) {
      reportOnce('permissions load failed', e);
      set({ loaded: true });
    }
  },
}));

export function usePermissionsStore(selector) {
  return useStore(permissionsStore, selector);
}
