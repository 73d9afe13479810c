import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SplashScreen from '../src/components/welcome/SplashScreen.jsx';
import Onboarding from '../src/components/welcome/Onboarding.jsx';
import {
  ONBOARDED_KEY,
  SPLASH_TAGLINES,
  isOnboarded,
  randomTagline,
  startScreens,
} from '../src/components/welcome/first-run.js';
import { uiStore } from '../src/state/ui-store.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
MotionGlobalConfig.skipAnimations = true;

let root;
let container;
beforeEach(() => {
  localStorage.clear();
  delete window.__ombrixLaunch;
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  vi.useRealTimers();
});
const overlays = () => uiStore.getState().overlayCount;

describe('the start screens', () => {
  it.each([
    ['main', false, true, { splash: true, onboarding: true }],
    [null, false, true, { splash: true, onboarding: true }],
    ['win-3', false, true, { splash: false, onboarding: true }],
    ['main', true, true, { splash: false, onboarding: false }],
    ['main', false, false, { splash: false, onboarding: false }],
  ])('window %j, onboarded %j, first-run screens allowed %j: %j', (label, onboarded, allowed, want) => {
    if (onboarded) localStorage.setItem(ONBOARDED_KEY, 'true');
    if (!allowed) window.__ombrixLaunch = Object.freeze({ firstRunScreens: false });
    expect(startScreens(label)).toEqual(want);
  });

  it('takes the marker only as the text "true"', () => {
    localStorage.setItem(ONBOARDED_KEY, '1');
    expect(isOnboarded()).toBe(false);
    expect(startScreens('main').onboarding).toBe(true);
  });

  it('draws each of the ten taglines from the random number', () => {
    expect(SPLASH_TAGLINES).toHaveLength(10);
    expect(randomTagline(() => 0)).toBe('We render pages, not profiles');
    expect(randomTagline(() => 0.9999999)).toBe('Fast pages, zero profiles');
  });
});

describe('SplashScreen', () => {
  it('fades from 3.5 s and calls back exactly once at 4 s, holding one overlay meanwhile', async () => {
    vi.useFakeTimers();
    const done = vi.fn();
    const before = overlays();
    await act(async () => root.render(<SplashScreen onDone={done} />));
    expect(overlays()).toBe(before + 1);
    const splash = () => container.querySelector('[data-role="splash"]');
    expect(SPLASH_TAGLINES).toContain(container.querySelector('[data-role="splash-tagline"]').textContent);
    await act(async () => vi.advanceTimersByTime(3499));
    expect(splash().classList.contains('om-leaving')).toBe(false);
    await act(async () => vi.advanceTimersByTime(1));
    expect(splash().classList.contains('om-leaving')).toBe(true);
    await act(async () => vi.advanceTimersByTime(499));
    expect(done).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(done).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(done).toHaveBeenCalledTimes(1);
    await act(async () => root.render(null));
    expect(overlays()).toBe(before);
  });

  it('unmounted early, never calls back and gives the overlay back', async () => {
    vi.useFakeTimers();
    const done = vi.fn();
    const before = overlays();
    await act(async () => root.render(<SplashScreen onDone={done} />));
    await act(async () => vi.advanceTimersByTime(2000));
    await act(async () => root.render(null));
    expect(overlays()).toBe(before);
    await act(async () => vi.advanceTimersByTime(5000));
    expect(done).not.toHaveBeenCalled();
  });
});

describe('Onboarding', () => {
  it('Skip on the first slide stores the marker and ends it', async () => {
    const done = vi.fn();
    const before = overlays();
    await act(async () => root.render(<Onboarding onDone={done} />));
    expect(overlays()).toBe(before + 1);
    expect(container.querySelector('[data-role="onboarding-counter"]').textContent).toBe('1 / 3');
    expect(container.querySelector('[data-role="onboarding-accents"]')).toBeNull();
    await act(async () => container.querySelector('[data-role="onboarding-skip"]').click());
    expect(localStorage.getItem(ONBOARDED_KEY)).toBe('true');
    expect(done).toHaveBeenCalledTimes(1);
    await act(async () => root.render(null));
    expect(overlays()).toBe(before);
    expect(startScreens('main')).toEqual({ splash: false, onboarding: false });
  });
});
