// The colour theme on the document element: the class "dark" selects the dark
// palette and one "accent-NAME" class the accent (the tokens themselves are
// custom properties in index.css). The shell is told so it can match its icons.
import { invoke, isDesktopShell } from './shell-bridge.js';
import { withFallback } from './fallback.js';

export const ACCENTS = ['indigo', 'sky', 'emerald', 'rose', 'amber', 'violet'];
// Each accent as one fixed colour, for what carries an accent's name outside
// the theme: tab groups and research projects.
export const ACCENT_COLORS = {
  indigo: '#5b5bf6',
  sky: '#0891b2',
  emerald: '#059669',
  rose: '#e11d48',
  amber: '#d97706',
  violet: '#7c3aed',
};
export const THEME_MODES = ['system', 'light', 'dark'];
export const THEME_KEY = 'ombrix-browser-theme';
export const ACCENT_KEY = 'ombrix-browser-accent';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function systemPrefersDark() {
  return globalThis.window?.matchMedia?.(DARK_QUERY).matches === true;
}

// A change of the system's colour scheme calls `fn`; returns the function that stops it.
export function onSystemSchemeChange(fn) {
  const mq = globalThis.window?.matchMedia?.(DARK_QUERY);
  if (!mq?.addEventListener) return () => {};
  const handler = () => fn();
  mq.addEventListener('change', handler);
  return () => mq.removeEventListener('change', handler);
}

export function isAccent(name) {
  return ACCENTS.includes(name);
}

export function applyTheme(dark, accent) {
  const cl = document.documentElement.classList;
  cl.toggle('dark', !!dark);
  for (const a of ACCENTS) cl.remove(`accent-${a}`);
  cl.add(`accent-${isAccent(accent) ? accent : 'indigo'}`);
  if (isDesktopShell()) withFallback(invoke('set_accent_icon', { accent, dark: !!dark }), null, 'set_accent_icon failed');
}

// The window's own theme: none follows the system; "light" or "dark" fix it.
export function setWindowTheme(mode) {
  if (!isDesktopShell()) return;
  const theme = mode === 'light' || mode === 'dark' ? mode : null;
  withFallback(invoke('plugin:window|set_theme', { value: theme }), null, 'set_theme failed');
}
