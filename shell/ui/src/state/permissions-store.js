// The user's per-site decisions for four page capabilities, kept in the
// shell's store under "site-permissions" as one JSON object keyed by page
// origin. Every tab web view receives the decisions that are not "ask" with
// its privacy configuration; the privacy script enforces "block" in the page.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { reportOnce } from '../lib/fallback.js';
import { browserStore } from './browserStore/index.js';

export const PERMISSIONS_KEY = 'site-permissions';

export const PERMISSION_KEYS = ['camera', 'mic', 'geo', 'notif'];
export const PERMISSION_LABELS = { camera: 'Camera', mic: 'Microphone', geo: 'Location', notif: 'Notifications' };
export const PERMISSION_VALUES = ['ask', 'grant', 'block'];

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The decision stored for a key; "ask" when absent or not one of the three.
export function permissionValue(byOrigin, origin, key) {
  const site = isMap(byOrigin) && own(byOrigin, origin) ? byOrigin[origin] : null;
  const v = isMap(site) && own(site, key) ? site[key] : undefined;
  return PERMISSION_VALUES.includes(v) ? v : 'ask';
}

// The next value of the settings page's cycle: ask → grant → block → ask.
export function nextPermissionValue(value) {
  const i = PERMISSION_VALUES.indexOf(value);
  return PERMISSION_VALUES[(i + 1) % PERMISSION_VALUES.length];
}

// Origin → {key: "grant" | "block"}: "ask" and unknown values are left out,
// and an origin left without entries is omitted.
export function injectionPolicy(byOrigin) {
  const out = {};
  if (!isMap(byOrigin)) return out;
  for (const [origin, site] of Object.entries(byOrigin)) {
    if (!isMap(site)) continue;
    const kept = {};
    for (const [key, value] of Object.entries(site)) if (value === 'grant' || value === 'block') kept[key] = value;
    if (Object.keys(kept).length > 0) out[origin] = kept;
  }
  return out;
}

// Every open tab web view gets the new configuration, after the current
// action has returned (the browser store reads this store while it builds it).
function refreshTabs() {
  queueMicrotask(() => browserStore.getState().refreshPrivacy?.());
}

export const permissionsStore = createStore((set, get) => {
  const persist = (byOrigin) => {
    if (!isDesktopShell()) return;
    storageCommands.settingSet(PERMISSIONS_KEY, JSON.stringify(byOrigin)).catch(() => {});
  };
  const take = (byOrigin) => {
    set({ byOrigin });
    persist(byOrigin);
    refreshTabs();
  };

  return {
    loaded: false,
    byOrigin: {},

    async load() {
      if (!isDesktopShell()) {
        set({ loaded: true });
        return;
      }
      try {
        const text = await storageCommands.settingGet(PERMISSIONS_KEY);
        if (typeof text !== 'string') {
          set({ byOrigin: {}, loaded: true });
          return;
        }
        const parsed = JSON.parse(text);
        if (!isMap(parsed)) throw new Error('stored permissions are not an object');
        set({ byOrigin: parsed, loaded: true });
      } catch (e) {
        reportOnce('permissions load failed', e);
        set({ loaded: true });
      }
    },

    set(origin, key, value) {
      const current = get().byOrigin;
      const site = isMap(current[origin]) ? current[origin] : {};
      take({ ...current, [origin]: { ...site, [key]: value } });
    },

    clearOrigin(origin) {
      const next = { ...get().byOrigin };
      delete next[origin];
      take(next);
    },

    policyForInjection() {
      return injectionPolicy(get().byOrigin);
    },
  };
});

export function usePermissionsStore(selector) {
  return useStore(permissionsStore, selector);
}
