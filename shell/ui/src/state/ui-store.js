// The chrome's look and the state of its panels: theme and accent (kept per
// installation in local storage), tab orientation, the bookmarks sidebar, the
// settings modal and About panel, and the count of open overlays that hides
// the tab web views while it is above 0.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { readLocal, writeLocal } from '../lib/local-store.js';
import {
  ACCENT_KEY,
  THEME_KEY,
  THEME_MODES,
  applyTheme,
  isAccent,
  onSystemSchemeChange,
  setWindowTheme,
  systemPrefersDark,
} from '../lib/theme.js';

const VERTICAL_TABS_KEY = 'ombrix-browser-vertical-tabs';
const SIDEBAR_KEY = 'ombrix-browser-bookmarks-sidebar';
export const THEME_FADE_MS = 550;

function storedThemeMode() {
  const v = readLocal(THEME_KEY);
  return THEME_MODES.includes(v) ? v : 'system';
}

function storedAccent() {
  const v = readLocal(ACCENT_KEY);
  return isAccent(v) ? v : 'indigo';
}

function resolveDark(mode) {
  return mode === 'system' ? systemPrefersDark() : mode === 'dark';
}

export function initialUiState() {
  const themeMode = storedThemeMode();
  return {
    themeMode,
    isDark: resolveDark(themeMode),
    accent: storedAccent(),
    verticalTabs: readLocal(VERTICAL_TABS_KEY) === 'true',
    overlayCount: 0,
    settingsOpen: false,
    aboutOpen: false,
    bookmarksSidebarOpen: readLocal(SIDEBAR_KEY) === 'true',
    receiptSeedUrl: null,
  };
}

// Opening a flag adds one overlay and closing removes one, in the same update.
function toggledOverlay(s, key, open) {
  if (s[key] === open) return {};
  return { [key]: open, overlayCount: Math.max(0, s.overlayCount + (open ? 1 : -1)) };
}

export function createUiStore() {
  let fadeTimer = null;
  return createStore((set, get) => ({
    ...initialUiState(),

    pushOverlay: () => set((s) => ({ overlayCount: s.overlayCount + 1 })),
    popOverlay: () => set((s) => ({ overlayCount: Math.max(0, s.overlayCount - 1) })),

    setSettingsOpen: (open) => set((s) => toggledOverlay(s, 'settingsOpen', !!open)),
    setAboutOpen: (open) => set((s) => toggledOverlay(s, 'aboutOpen', !!open)),

    toggleBookmarksSidebar: () => {
      const open = !get().bookmarksSidebarOpen;
      writeLocal(SIDEBAR_KEY, open ? 'true' : 'false');
      set({ bookmarksSidebarOpen: open });
    },
    setVerticalTabs: (vertical) => {
      writeLocal(VERTICAL_TABS_KEY, vertical ? 'true' : 'false');
      set({ verticalTabs: !!vertical });
    },

    setThemeMode: (mode) => {
      if (!THEME_MODES.includes(mode)) return;
      writeLocal(THEME_KEY, mode);
      const isDark = resolveDark(mode);
      const root = document.documentElement;
      root.classList.add('theme-transitioning');
      applyTheme(isDark, get().accent);
      setWindowTheme(mode);
      clearTimeout(fadeTimer);
      fadeTimer = setTimeout(() => root.classList.remove('theme-transitioning'), THEME_FADE_MS);
      set({ themeMode: mode, isDark });
    },
    setAccent: (accent) => {
      if (!isAccent(accent)) return;
      writeLocal(ACCENT_KEY, accent);
      applyTheme(get().isDark, accent);
      set({ accent });
    },
    syncSystemTheme: () => {
      if (get().themeMode !== 'system') return;
      const isDark = systemPrefersDark();
      applyTheme(isDark, get().accent);
      set({ isDark });
    },

    setReceiptSeed: (url) => set({ receiptSeedUrl: url ?? null }),
  }));
}

export const uiStore = createUiStore();

export function useUiStore(selector) {
  return useStore(uiStore, selector);
}

let stopSchemeWatch = null;

// Runs once before the first render: the stored theme and accent on the
// document and the window, then follows the system's colour scheme.
export function initTheme(store = uiStore) {
  const { isDark, accent, themeMode } = store.getState();
  applyTheme(isDark, accent);
  setWindowTheme(themeMode);
  stopSchemeWatch?.();
  stopSchemeWatch = onSystemSchemeChange(() => store.getState().syncSystemTheme());
}
