import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createUiStore, initTheme } from '../src/state/ui-store.js';
import { ACCENTS, applyTheme } from '../src/lib/theme.js';
import { installFakeShell } from './fake-shell.js';

const themeClasses = () => [...document.documentElement.classList].filter((c) => c === 'dark' || c.startsWith('accent-'));

let systemDark = false;
let schemeListeners = [];
beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
  systemDark = false;
  schemeListeners = [];
  window.matchMedia = (q) => ({
    media: q,
    get matches() {
      return q.includes('dark') && systemDark;
    },
    addEventListener: (_t, fn) => schemeListeners.push(fn),
    removeEventListener: (_t, fn) => (schemeListeners = schemeListeners.filter((f) => f !== fn)),
  });
});
afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

describe('overlay count', () => {
  it('never falls below 0 and ignores an extra close', () => {
    const s = createUiStore();
    s.getState().popOverlay();
    expect(s.getState().overlayCount).toBe(0);
    s.getState().pushOverlay();
    s.getState().setSettingsOpen(true);
    s.getState().setSettingsOpen(true);
    expect(s.getState().overlayCount).toBe(2);
    s.getState().setSettingsOpen(false);
    s.getState().setSettingsOpen(false);
    s.getState().setAboutOpen(false);
    expect(s.getState().overlayCount).toBe(1);
    s.getState().popOverlay();
    s.getState().popOverlay();
    expect(s.getState().overlayCount).toBe(0);
    s.getState().setAboutOpen(true);
    expect(s.getState()).toMatchObject({ aboutOpen: true, overlayCount: 1 });
  });
});

describe('theme', () => {
  it('leaves "dark" plus exactly one accent class', () => {
    applyTheme(true, 'sky');
    applyTheme(true, 'rose');
    expect(themeClasses().sort()).toEqual(['accent-rose', 'dark']);
    applyTheme(false, 'no-such-accent');
    expect(themeClasses()).toEqual(['accent-indigo']);
    for (const a of ACCENTS) {
      applyTheme(a === 'amber', a);
      const cls = themeClasses();
      expect(cls.filter((c) => c.startsWith('accent-'))).toEqual([`accent-${a}`]);
      expect(cls.includes('dark')).toBe(a === 'amber');
    }
  });

  it('starts from local storage, stores choices and tells the shell', () => {
    localStorage.setItem('ombrix-browser-theme', 'dark');
    localStorage.setItem('ombrix-browser-accent', 'violet');
    const calls = installFakeShell();
    const s = createUiStore();
    initTheme(s);
    expect(themeClasses().sort()).toEqual(['accent-violet', 'dark']);
    expect(calls).toEqual([
      { cmd: 'set_accent_icon', args: { accent: 'violet', dark: true } },
      { cmd: 'plugin:window|set_theme', args: { value: 'dark' } },
    ]);
    s.getState().setAccent('emerald');
    expect(localStorage.getItem('ombrix-browser-accent')).toBe('emerald');
    expect(themeClasses().sort()).toEqual(['accent-emerald', 'dark']);
  });

  it('cross-fades a mode change and follows the system only in "system" mode', () => {
    vi.useFakeTimers();
    const s = createUiStore();
    initTheme(s);
    expect(s.getState()).toMatchObject({ themeMode: 'system', isDark: false });
    systemDark = true;
    schemeListeners.forEach((f) => f());
    expect(s.getState().isDark).toBe(true);
    expect(themeClasses()).toContain('dark');

    s.getState().setThemeMode('light');
    expect(document.documentElement.classList.contains('theme-transitioning')).toBe(true);
    expect(localStorage.getItem('ombrix-browser-theme')).toBe('light');
    expect(themeClasses()).not.toContain('dark');
    vi.advanceTimersByTime(549);
    expect(document.documentElement.classList.contains('theme-transitioning')).toBe(true);
    vi.advanceTimersByTime(1);
    expect(document.documentElement.classList.contains('theme-transitioning')).toBe(false);

    systemDark = false;
    schemeListeners.forEach((f) => f());
    systemDark = true;
    schemeListeners.forEach((f) => f());
    expect(s.getState().isDark).toBe(false);
    expect(themeClasses()).not.toContain('dark');
  });

  it('keeps the sidebar and tab orientation per installation', () => {
    const s = createUiStore();
    s.getState().toggleBookmarksSidebar();
    s.getState().setVerticalTabs(true);
    const again = createUiStore();
    expect(again.getState()).toMatchObject({ bookmarksSidebarOpen: true, verticalTabs: true });
  });
});
