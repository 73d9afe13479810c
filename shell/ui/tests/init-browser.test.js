import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  window.__ombrixMetadata = { windowLabel: 'main' };
});
afterEach(() => {
  delete window.webkit;
  delete window.__ombrixMetadata;
  vi.restoreAllMocks();
});

describe('initBrowser', () => {
  it('stops at a refused event registration, keeping none of the listeners', async () => {
    const calls = installFakeShell({
      'plugin:event|listen': (a) => (a.event === 'open-url' ? Promise.reject(new Error('not allowed')) : null),
    });
    const { initBrowser } = await import('../src/main/init-browser.js');
    await expect(initBrowser()).rejects.toThrow('not allowed');
    expect(calls.map((c) => c.cmd).filter((c) => c !== 'plugin:event|listen')).toEqual([]);
    const { browserStore } = await import('../src/state/browserStore/index.js');
    window.__ombrixBridge.dispatch('new-tab', null);
    expect(browserStore.getState().tabOrder).toEqual([]);
  });

  it('runs once per page load, and a window other than main waits for a moved tab', async () => {
    vi.useFakeTimers();
    window.__ombrixMetadata = { windowLabel: 'win-17' };
    const calls = installFakeShell({ session_claim_orphan: null, setting_get: null });
    const { initBrowser } = await import('../src/main/init-browser.js');
    const { browserStore } = await import('../src/state/browserStore/index.js');
    await Promise.all([initBrowser(), initBrowser()]);
    expect(calls.filter((c) => c.cmd === 'plugin:event|emit')).toEqual([
      { cmd: 'plugin:event|emit', args: { event: 'chrome-ready', payload: { window: 'win-17' } } },
    ]);
    expect(calls.filter((c) => c.cmd === 'session_claim_orphan')).toEqual([
      { cmd: 'session_claim_orphan', args: { winLabel: 'win-17' } },
    ]);
    window.__ombrixBridge.dispatch('tab-adopted', { tabId: 'tab-m', meta: { id: 'tab-m', url: '', title: 'Moved' } });
    await vi.advanceTimersByTimeAsync(2000);
    expect(browserStore.getState().tabOrder).toEqual(['tab-m']);
    vi.useRealTimers();
  });

  it('in a window without a moved tab opens one new tab after 2 s', async () => {
    vi.useFakeTimers();
    window.__ombrixMetadata = { windowLabel: 'win-18' };
    installFakeShell({ session_claim_orphan: null, setting_get: null });
    const { initBrowser } = await import('../src/main/init-browser.js');
    const { browserStore } = await import('../src/state/browserStore/index.js');
    await initBrowser();
    await vi.advanceTimersByTimeAsync(1999);
    expect(browserStore.getState().tabOrder).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(browserStore.getState().tabOrder).toHaveLength(1);
    vi.useRealTimers();
  });

  it.each([
    [false, 'plugin:window|destroy'],
    [true, 'hide_to_tray'],
  ])('on a close request with closeToTray %s saves the session at once, then sends %s', async (toTray, cmd) => {
    const stored = JSON.stringify({ closeToTray: toTray });
    const calls = installFakeShell({ setting_get: (a) => (a.key === 'browser-settings' ? stored : null) });
    const { initBrowser } = await import('../src/main/init-browser.js');
    const { browserStore } = await import('../src/state/browserStore/index.js');
    await initBrowser();
    browserStore.getState().openTab();
    calls.length = 0;
    window.__ombrixBridge.dispatch('close-requested', null);
    const cmds = calls.map((c) => c.cmd);
    expect(cmds.filter((c) => c === 'session_save' || c === cmd)).toEqual(['session_save', cmd]);
    expect(cmds).not.toContain(toTray ? 'plugin:window|destroy' : 'hide_to_tray');
  });
});
