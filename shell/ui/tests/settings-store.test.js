import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSettingsStore, DEFAULT_SETTINGS } from '../src/state/settings-store.js';
import { installFakeShell } from './fake-shell.js';

afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

const settled = () => new Promise((r) => setTimeout(r, 0));
const sets = (calls) => calls.filter((c) => c.cmd === 'setting_set');

describe('settings store', () => {
  it('loads stored members over the defaults and writes unknown keys back', async () => {
    const stored = JSON.stringify({ restoreSession: false, futureThing: { a: [1, 2] }, dohResolver: 'https://x.test/dns' });
    const calls = installFakeShell({ setting_get: (a) => (a.key === 'browser-settings' ? stored : null) });
    const store = createSettingsStore();
    await store.getState().load();
    const s = store.getState();
    expect(s.loaded).toBe(true);
    expect(s.restoreSession).toBe(false);
    expect(s.shareStats).toBe(false);
    expect(calls.map((c) => c.cmd)).toEqual(['setting_get', 'set_doh_resolver']);
    expect(calls[1].args).toEqual({ url: 'https://x.test/dns' });

    store.getState().update('developerMode', true);
    const [save] = sets(calls);
    expect(save.args.key).toBe('browser-settings');
    expect(typeof save.args.value).toBe('string');
    const written = JSON.parse(save.args.value);
    expect(written.futureThing).toEqual({ a: [1, 2] });
    expect(written).toEqual({ futureThing: { a: [1, 2] }, ...DEFAULT_SETTINGS, restoreSession: false, dohResolver: 'https://x.test/dns', developerMode: true });
    expect(Object.keys(written)).not.toContain('loaded');
    expect(Object.keys(written)).not.toContain('unknownSettings');

    // A second store reads back what the first wrote.
    const again = installFakeShell({ setting_get: () => save.args.value });
    const second = createSettingsStore();
    await second.getState().load();
    expect(second.getState().developerMode).toBe(true);
    second.getState().update('homepageUrl', 'https://home.test/');
    expect(JSON.parse(sets(again)[0].args.value).futureThing).toEqual({ a: [1, 2] });
  });

  it.each([
    ['unreadable JSON', '{"restoreSession": fals'],
    ['an array', '[1,2]'],
    ['a number', '7'],
    ['null', 'null'],
  ])('keeps the defaults for %s and writes nothing until a change', async (_name, text) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const calls = installFakeShell({ setting_get: () => text });
    const store = createSettingsStore();
    await store.getState().load();
    await settled();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().restoreSession).toBe(true);
    expect(calls.map((c) => c.cmd)).toEqual(['setting_get']);
    store.getState().update('fluidTabs', false);
    expect(JSON.parse(sets(calls)[0].args.value)).toEqual({ ...DEFAULT_SETTINGS, fluidTabs: false });
    expect(warn.mock.calls.length).toBeLessThanOrEqual(1);
  });

  it('sends what the shell must know on each change', async () => {
    const calls = installFakeShell({ setting_get: null });
    const store = createSettingsStore();
    await store.getState().load();
    calls.length = 0;
    store.getState().update('blockTrackers', false);
    store.getState().update('dohResolver', 'https://mullvad.test/dns-query');
    store.getState().update('launchAtStartup', true);
    store.getState().update('launchAtStartup', false);
    expect(calls.filter((c) => c.cmd !== 'setting_set')).toEqual([
      { cmd: 'shields_set_enabled', args: { on: false } },
      { cmd: 'set_doh_resolver', args: { url: 'https://mullvad.test/dns-query' } },
      { cmd: 'plugin:autostart|enable', args: {} },
      { cmd: 'plugin:autostart|disable', args: {} },
    ]);
    expect(sets(calls)).toHaveLength(4);
  });

  it('outside the shell only reports loaded and keeps changes in memory', async () => {
    const store = createSettingsStore();
    await store.getState().load();
    store.getState().update('shareStats', true);
    expect(store.getState()).toMatchObject({ loaded: true, shareStats: true });
  });
});
