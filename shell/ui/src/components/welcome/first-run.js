// What the start screens share: the marker of a finished onboarding in local
// storage, the splash's timeline and taglines, and whether this launch shows
// the first-run screens at all (the shell's `--no-first-run` turns them off).
import { readLocal, writeLocal } from '../../lib/local-store.js';

export const ONBOARDED_KEY = 'ombrix-browser-onboarded';
export const SPLASH_MS = 4000;
export const SPLASH_FADE_AT_MS = 3500;

export const SPLASH_TAGLINES = Object.freeze([
  'We render pages, not profiles',
  'The only thing we track is your tabs',
  'Browse like nobody is watching',
  'Your history stays history',
  'No cookies for the road',
  'Tabs open, lips sealed',
  'The web, minus the middlemen',
  'Every pixel ours, none of your data',
  'Built from scratch, watching nothing',
  'Fast pages, zero profiles',
]);

export function isOnboarded() {
  return readLocal(ONBOARDED_KEY) === 'true';
}

export function markOnboarded() {
  writeLocal(ONBOARDED_KEY, 'true');
}

// False when the shell started this launch without the first-run screens.
export function firstRunScreensAllowed() {
  return globalThis.window?.__ombrixLaunch?.firstRunScreens !== false;
}

// The screens a window starts with: the splash in the main window (or when the
// window is unknown) and the onboarding, both only until it was finished once.
export function startScreens(windowLabel) {
  if (!firstRunScreensAllowed() || isOnboarded()) return { splash: false, onboarding: false };
  return { splash: windowLabel === null || windowLabel === 'main', onboarding: true };
}

export function randomTagline(random = Math.random) {
  const i = Math.min(SPLASH_TAGLINES.length - 1, Math.floor(random() * SPLASH_TAGLINES.length));
  return SPLASH_TAGLINES[i];
}
