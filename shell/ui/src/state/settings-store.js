// The user's browser settings: loaded once per chrome page from the shell's
// store (setting "browser-settings", a JSON object), written back whole on every
// change, and forwarded where the shell or the tab pages must know them.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { invoke, isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { reportOnce, withFallback } from '../lib/fallback.js';
import { browserStore } from './browserStore/index.js';

export const SETTINGS_KEY = 'browser-settings';
export const DEFAULT_DOH_RESOLVER = 'https://dns.quad9.net/dns-query';

export const DEFAULT_SETTINGS = Object.freeze({
  restoreSession: true,
  searchEngine: 'brave',
  suspendThresholdMin: 10,
  suspendPinned: false,
  fluidTabs: true,
  memoryCeilingMb: 1500,
  httpsOnly: true,
  blockTrackers: true,
  fingerprintResistance: true,
  dohResolver: DEFAULT_DOH_RESOLVER,
  closeToTray: false,
  launchAtStartup: false,
  customSearchUrl: '',
  searchKeywords: Object.freeze({}),
  homepageUrl: '',
  startShowSpeedDial: true,
  startShowNews: true,
  shareStats: false,
  engineFirstHosts: Object.freeze([]),
  readingGradeEngine: false,
  developerMode: false,
});

const SETTING_FIELDS = Object.keys(DEFAULT_SETTINGS);
const PRIVACY_FIELDS = new Set(['blockTrackers', 'fingerprintResistance', 'httpsOnly']);

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// The stored text's members this version does not know, kept so that an older
// chrome never drops what a newer one wrote.
function unknownMembers(stored) {
  const out = {};
  for (const [k, v] of Object.entries(stored)) if (!(k in DEFAULT_SETTINGS)) out[k] = v;
  return out;
}

// The text written to the shell: the unknown members first as they were read,
// then every data field.
export function settingsText(state) {
  const out = { ...state.unknownSettings };
  for (const k of SETTING_FIELDS) out[k] = state[k];
  return JSON.stringify(out);
}

export function createSettingsStore() {
  return createStore((set, get) => ({
    ...DEFAULT_SETTINGS,
    unknownSettings: {},
    loaded: false,

    load: async () => {
      if (!isDesktopShell()) {
        set({ loaded: true });
        return;
      }
      let resolver;
      try {
        const text = await storageCommands.settingGet(SETTINGS_KEY);
        if (typeof text === 'string') {
          const stored = JSON.parse(text);
          if (!isPlainObject(stored)) throw new Error('stored settings are not an object');
          const known = {};
          for (const k of SETTING_FIELDS) if (Object.hasOwn(stored, k)) known[k] = stored[k];
          set({ ...DEFAULT_SETTINGS, ...known, unknownSettings: unknownMembers(stored), loaded: true });
        } else {
          set({ loaded: true });
        }
        resolver = get().dohResolver;
      } catch (e) {
        reportOnce('settings load failed', e);
        set({ ...DEFAULT_SETTINGS, unknownSettings: {}, loaded: true });
        return;
      }
      withFallback(invoke('set_doh_resolver', { url: resolver }), null, 'set_doh_resolver failed');
    },

    update: (key, value) => {
      if (!(key in DEFAULT_SETTINGS)) return;
      set({ [key]: value });
      if (!isDesktopShell()) {
        if (PRIVACY_FIELDS.has(key)) browserStore.getState().refreshPrivacy?.();
        return;
      }
      storageCommands.settingSet(SETTINGS_KEY, settingsText(get())).catch((e) => reportOnce('settings save failed', e));
      if (PRIVACY_FIELDS.has(key)) browserStore.getState().refreshPrivacy?.();
      if (key === 'blockTrackers')
        withFallback(invoke('shields_set_enabled', { on: !!value }), null, 'shields_set_enabled failed');
      if (key === 'dohResolver') withFallback(invoke('set_doh_resolver', { url: value }), null, 'set_doh_resolver failed');
      if (key === 'launchAtStartup')
        invoke(value ? 'plugin:autostart|enable' : 'plugin:autostart|disable', {}).catch((e) =>
          reportOnce('autostart toggle failed', e),
        );
    },
  }));
}

export const settingsStore = createSettingsStore();

export function useSettingsStore(selector) {
  return useStore(settingsStore, selector);
}
